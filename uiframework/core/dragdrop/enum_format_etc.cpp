/*
 * Serves a fixed list of clipboard and drag formats to OLE callers, one cursor per enumerator.
 * Create builds the list and sets the cursor, Next and Skip move the cursor forward, Reset takes
 * it back to the start, and Clone goes through Create again so that both enumerators walk on
 * independently. The object lives by its reference count alone.
 */
#include "uiframework/core/dragdrop/enum_format_etc.h"

#include <new>

namespace SkinUI {

CEnumFormatEtc* CEnumFormatEtc::Create(const FORMATETC* formats, ULONG count, ULONG index) {
    CEnumFormatEtc* enumerator = new (std::nothrow) CEnumFormatEtc;
    if (!enumerator) return nullptr;
    try {
        enumerator->m_formats.assign(formats, formats + count);
    } catch (const std::bad_alloc&) {
        // No reference has been taken yet, so the object is deleted directly and not through
        // Release.
        delete enumerator;
        return nullptr;
    }
    for (FORMATETC& format : enumerator->m_formats) format.ptd = nullptr;
    enumerator->m_iCur = index;
    return enumerator;
}

HRESULT STDMETHODCALLTYPE CEnumFormatEtc::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IEnumFORMATETC) {
        *object = static_cast<IEnumFORMATETC*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE CEnumFormatEtc::AddRef() { return ++m_cRefCount; }

ULONG STDMETHODCALLTYPE CEnumFormatEtc::Release() {
    // The count is kept in a local because the member is gone after the delete.
    const LONG count = --m_cRefCount;
    if (count == 0) delete this;
    return count;
}

HRESULT STDMETHODCALLTYPE CEnumFormatEtc::Next(ULONG count, FORMATETC* formats, ULONG* fetched) {
    if (fetched) *fetched = 0;
    const ULONG size = static_cast<ULONG>(m_formats.size());
    // Without fetched a caller can't learn of a partial copy, so that is allowed only for a single
    // format, where the result code tells enough.
    if (count == 0 || !formats || m_iCur >= size || (count != 1 && !fetched)) return S_FALSE;
    ULONG copied = 0;
    while (copied < count && m_iCur < size) formats[copied++] = m_formats[m_iCur++];
    if (fetched) *fetched = copied;
    return copied == count ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE CEnumFormatEtc::Skip(ULONG count) {
    const ULONG size = static_cast<ULONG>(m_formats.size());
    // The first test keeps the subtraction from wrapping below zero. With 5 formats and the cursor
    // at 3, Skip(1) moves to 4, while Skip(2) returns S_FALSE.
    if (m_iCur >= size || count >= size - m_iCur) return S_FALSE;
    m_iCur += count;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CEnumFormatEtc::Reset() {
    m_iCur = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CEnumFormatEtc::Clone(IEnumFORMATETC** clone) {
    if (!clone) return E_POINTER;
    CEnumFormatEtc* copy = Create(m_formats.data(), static_cast<ULONG>(m_formats.size()), m_iCur);
    *clone = copy;
    if (!copy) return E_OUTOFMEMORY;
    // Create leaves the count at 0; this is the reference the caller must release.
    copy->AddRef();
    return S_OK;
}

}  // namespace SkinUI
