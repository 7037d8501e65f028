#include "uiframework/core/dragdrop/data_object.h"

#include <cstring>
#include <new>

#include "uiframework/core/dragdrop/enum_format_etc.h"

namespace SkinUI {

namespace {

// The release object of a file medium copied from one whose file its giver
// keeps: releasing such a copy frees its name and leaves the file alone.
class FileKeptElsewhere final : public IUnknown {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        *object = riid == IID_IUnknown ? this : nullptr;
        return *object ? S_OK : E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
};

FileKeptElsewhere g_fileKeptElsewhere;

// Copies the medium into dest (cleared first). Handles are duplicated, and
// the duplicate is wholly the copy's: it gets no release object, so that
// releasing the copy frees it. The file name is copied in task memory, while
// the file itself, a stream or a storage is shared, and so is the original's
// release object; a file copy without one gets fileOwner, so that releasing
// the copy does not delete the file that the original still names.
HRESULT CopyMedium(STGMEDIUM& dest, const STGMEDIUM& src, CLIPFORMAT clipFormat, IUnknown* fileOwner) {
    dest = STGMEDIUM();
    switch (src.tymed) {
    case TYMED_HGLOBAL:
    case TYMED_GDI:
    case TYMED_MFPICT:
    case TYMED_ENHMF:
        // The handle members share one union slot.
        if (src.hGlobal) {
            dest.hGlobal = static_cast<HGLOBAL>(OleDuplicateData(src.hGlobal, clipFormat, 0));
            if (!dest.hGlobal) return E_OUTOFMEMORY;
        }
        break;
    case TYMED_FILE:
        if (src.lpszFileName) {
            const size_t bytes = (wcslen(src.lpszFileName) + 1) * sizeof(wchar_t);
            dest.lpszFileName = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
            if (!dest.lpszFileName) return E_OUTOFMEMORY;
            memcpy(dest.lpszFileName, src.lpszFileName, bytes);
        }
        break;
    case TYMED_ISTREAM:
        dest.pstm = src.pstm;
        if (dest.pstm) dest.pstm->AddRef();
        break;
    case TYMED_ISTORAGE:
        dest.pstg = src.pstg;
        if (dest.pstg) dest.pstg->AddRef();
        break;
    default:
        break;
    }
    dest.tymed = src.tymed;
    if (src.tymed == TYMED_FILE || src.tymed == TYMED_ISTREAM || src.tymed == TYMED_ISTORAGE) {
        dest.pUnkForRelease = src.pUnkForRelease;
        if (!dest.pUnkForRelease && src.tymed == TYMED_FILE) dest.pUnkForRelease = fileOwner;
        if (dest.pUnkForRelease) dest.pUnkForRelease->AddRef();
    }
    return S_OK;
}

}  // namespace

CIDataObject::CIDataObject(CIDropSource* dropSource) : m_pDropSource(dropSource), m_cRefCount(0) {}

CIDataObject::~CIDataObject() {
    for (int i = 0; i < m_aMedia.GetSize(); ++i) {
        STGMEDIUM* medium = static_cast<STGMEDIUM*>(m_aMedia[i]);
        ReleaseStgMedium(medium);
        delete medium;
    }
    for (int i = 0; i < m_aFormats.GetSize(); ++i) delete static_cast<FORMATETC*>(m_aFormats[i]);
}

HRESULT STDMETHODCALLTYPE CIDataObject::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDataObject) {
        *object = static_cast<IDataObject*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE CIDataObject::AddRef() { return ++m_cRefCount; }

ULONG STDMETHODCALLTYPE CIDataObject::Release() {
    const LONG count = --m_cRefCount;
    if (count == 0) delete this;
    return count;
}

HRESULT STDMETHODCALLTYPE CIDataObject::GetData(FORMATETC* format, STGMEDIUM* medium) {
    if (!format || !medium) return E_INVALIDARG;
    *medium = STGMEDIUM();
    for (int i = 0; i < m_aFormats.GetSize(); ++i) {
        const FORMATETC* stored = static_cast<const FORMATETC*>(m_aFormats[i]);
        if ((format->tymed & stored->tymed) && format->dwAspect == stored->dwAspect &&
            format->cfFormat == stored->cfFormat) {
            return CopyMedium(*medium, *static_cast<const STGMEDIUM*>(m_aMedia[i]), stored->cfFormat, this);
        }
    }
    return DV_E_FORMATETC;
}

HRESULT STDMETHODCALLTYPE CIDataObject::GetDataHere(FORMATETC*, STGMEDIUM*) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE CIDataObject::QueryGetData(FORMATETC* format) {
    if (!format) return E_INVALIDARG;
    if (!(format->dwAspect & DVASPECT_CONTENT)) return DV_E_DVASPECT;
    HRESULT verdict = DV_E_TYMED;
    for (int i = 0; i < m_aFormats.GetSize(); ++i) {
        const FORMATETC* stored = static_cast<const FORMATETC*>(m_aFormats[i]);
        if (!(format->tymed & stored->tymed)) {
            verdict = DV_E_TYMED;
        } else if (format->cfFormat == stored->cfFormat) {
            return S_OK;
        } else {
            verdict = DV_E_CLIPFORMAT;
        }
    }
    return verdict;
}

HRESULT STDMETHODCALLTYPE CIDataObject::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* formatOut) {
    if (!formatOut) return E_INVALIDARG;
    formatOut->ptd = nullptr;
    return DATA_S_SAMEFORMATETC;
}

HRESULT STDMETHODCALLTYPE CIDataObject::SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) {
    if (!format || !medium) return E_INVALIDARG;
    FORMATETC* storedFormat = new (std::nothrow) FORMATETC(*format);
    STGMEDIUM* storedMedium = new (std::nothrow) STGMEDIUM();
    HRESULT hr = storedFormat && storedMedium ? S_OK : E_OUTOFMEMORY;
    if (SUCCEEDED(hr)) {
        storedFormat->ptd = nullptr;  // the caller's device record is not ours to keep
        if (release) {
            *storedMedium = *medium;
        } else {
            hr = CopyMedium(*storedMedium, *medium, format->cfFormat, &g_fileKeptElsewhere);
        }
    }
    if (SUCCEEDED(hr) && !m_aFormats.Add(storedFormat)) hr = E_OUTOFMEMORY;
    if (SUCCEEDED(hr) && !m_aMedia.Add(storedMedium)) {
        m_aFormats.Remove(m_aFormats.GetSize() - 1);
        hr = E_OUTOFMEMORY;
    }
    if (FAILED(hr)) {
        // A medium given to keep stays the caller's when it cannot be stored.
        if (storedMedium && !release) ReleaseStgMedium(storedMedium);
        delete storedMedium;
        delete storedFormat;
    }
    return hr;
}

HRESULT STDMETHODCALLTYPE CIDataObject::EnumFormatEtc(DWORD direction, IEnumFORMATETC** enumerator) {
    if (!enumerator) return E_POINTER;
    *enumerator = nullptr;
    if (direction != DATADIR_GET) return E_NOTIMPL;
    const int count = m_aFormats.GetSize();
    FORMATETC* formats = new (std::nothrow) FORMATETC[count > 0 ? count : 1];
    if (!formats) return E_OUTOFMEMORY;
    for (int i = 0; i < count; ++i) formats[i] = *static_cast<const FORMATETC*>(m_aFormats[i]);
    CEnumFormatEtc* created = CEnumFormatEtc::Create(formats, static_cast<ULONG>(count));
    delete[] formats;
    if (!created) return E_OUTOFMEMORY;
    created->AddRef();
    *enumerator = created;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CIDataObject::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) {
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT STDMETHODCALLTYPE CIDataObject::DUnadvise(DWORD) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE CIDataObject::EnumDAdvise(IEnumSTATDATA**) { return OLE_E_ADVISENOTSUPPORTED; }

}  // namespace SkinUI
