#pragma once
// CEnumFormatEtc: the IEnumFORMATETC that a data object hands out for its
// formats. It keeps its own copy of the list and a cursor. Created with a
// count of 0: whoever creates it takes the first reference with AddRef; it
// deletes itself when the count returns to 0. UI thread only.
#include <windows.h>
#include <ole2.h>

#include <vector>

namespace SkinUI {

class CEnumFormatEtc final : public IEnumFORMATETC {
public:
    // Null when memory runs out. Target devices are not copied: the copies
    // are device-independent (ptd null), so callers of Next never free a
    // device record that someone else owns.
    static CEnumFormatEtc* Create(const FORMATETC* formats, ULONG count, ULONG index = 0);

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IEnumFORMATETC
    // Copies up to count formats from the cursor on and advances it; S_OK when
    // all were copied. S_FALSE, nothing copied, for count 0, a null array, a
    // cursor at the end, or a count other than 1 without fetched.
    HRESULT STDMETHODCALLTYPE Next(ULONG count, FORMATETC* formats, ULONG* fetched) override;
    // S_FALSE, cursor unchanged, when the cursor would reach or pass the end.
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override;
    HRESULT STDMETHODCALLTYPE Reset() override;
    // A new enumerator with the same formats and cursor.
    HRESULT STDMETHODCALLTYPE Clone(IEnumFORMATETC** clone) override;

private:
    CEnumFormatEtc() = default;
    ~CEnumFormatEtc() = default;

    LONG m_cRefCount = 0;
    std::vector<FORMATETC> m_formats;
    ULONG m_iCur = 0;
};

}  // namespace SkinUI
