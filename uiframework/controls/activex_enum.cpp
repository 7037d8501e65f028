#include "uiframework/controls/activex_enum.h"

namespace SkinUI {

CActiveXEnum::CActiveXEnum(IUnknown* object) : m_refs(1), m_pUnk(object), m_iPos(0) {
    if (m_pUnk != nullptr) m_pUnk->AddRef();
}

CActiveXEnum::~CActiveXEnum() {
    if (m_pUnk != nullptr) m_pUnk->Release();
}

HRESULT STDMETHODCALLTYPE CActiveXEnum::QueryInterface(REFIID riid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (riid == IID_IUnknown || riid == IID_IEnumUnknown) {
        *object = static_cast<IEnumUnknown*>(this);
        AddRef();
        return S_OK;
    }
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE CActiveXEnum::AddRef() { return static_cast<ULONG>(::InterlockedIncrement(&m_refs)); }

ULONG STDMETHODCALLTYPE CActiveXEnum::Release() {
    const LONG refs = ::InterlockedDecrement(&m_refs);
    if (refs == 0) delete this;
    return static_cast<ULONG>(refs);
}

HRESULT STDMETHODCALLTYPE CActiveXEnum::Next(ULONG count, IUnknown** items, ULONG* fetched) {
    if (fetched != nullptr) *fetched = 0;
    if (count == 0) return S_OK;
    if (items == nullptr) return E_POINTER;
    items[0] = nullptr;
    if (m_iPos > 0 || m_pUnk == nullptr) return S_FALSE;
    // The receiver releases what it is given.
    m_pUnk->AddRef();
    items[0] = m_pUnk;
    ++m_iPos;
    if (fetched != nullptr) *fetched = 1;
    // Fewer than asked for.
    return count == 1 ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE CActiveXEnum::Skip(ULONG count) {
    // One object at most: the position stops past it (a huge count must not
    // wrap round and hand the object out again), and skipping fewer than
    // asked is S_FALSE.
    const ULONG remaining = m_iPos > 0 || m_pUnk == nullptr ? 0 : 1;
    if (count > remaining) {
        m_iPos += remaining;
        return S_FALSE;
    }
    m_iPos += count;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CActiveXEnum::Reset() {
    m_iPos = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CActiveXEnum::Clone(IEnumUnknown** copy) {
    if (copy != nullptr) *copy = nullptr;
    return E_NOTIMPL;
}

}  // namespace SkinUI
