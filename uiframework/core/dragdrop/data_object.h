#pragma once
// CIDataObject: the data of a drag that starts in this program, handed to
// OLE's drag loop. It owns a copy of every format given to SetData and, at
// the same index, the medium (taken over or copied); GetData hands out
// copies. Created with a count of 0: whoever creates it takes the first
// reference with AddRef; it deletes itself, releasing every medium, when the
// count returns to 0. UI thread only.
#include <windows.h>
#include <ole2.h>

#include "uiframework/core/base/ui_ptr_array.h"

namespace SkinUI {

class CIDropSource;

class CIDataObject final : public IDataObject {
public:
    // The drop source of the same drag; not held.
    explicit CIDataObject(CIDropSource* dropSource);
    CIDataObject(const CIDataObject&) = delete;
    CIDataObject& operator=(const CIDataObject&) = delete;

    CIDropSource* GetDropSource() const { return m_pDropSource; }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IDataObject, in its own order.
    // A copy of the medium of the first stored format with the same clipboard
    // format and aspect and an overlapping medium type; DV_E_FORMATETC when
    // none. A copy of a file medium names the same file, which stays this
    // object's: the copy's release frees only the name.
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* format, STGMEDIUM* medium) override;  // E_NOTIMPL
    // S_OK when GetData would answer; DV_E_DVASPECT, DV_E_TYMED or
    // DV_E_CLIPFORMAT (the verdict on the last stored format) otherwise.
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override;
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC* formatIn, FORMATETC* formatOut) override;
    // Appends the format (without its target device) and the medium: taken
    // over when release is true, else copied.
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
    // DATADIR_GET only: an enumerator over a copy of the formats.
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** enumerator) override;
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) override;
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD connection) override;
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA** enumerator) override;

private:
    ~CIDataObject();

    CIDropSource* m_pDropSource;
    LONG m_cRefCount;
    CUIPtrArray m_aFormats;  // FORMATETC*, owned
    CUIPtrArray m_aMedia;    // STGMEDIUM*, owned, at the index of their format
};

}  // namespace SkinUI
