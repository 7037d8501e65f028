#pragma once
// CIDropSource: the drag side's feedback to OLE's drag loop (DoDragDrop):
// Escape cancels, letting go of both mouse buttons drops. Created with a
// count of 0: whoever creates it takes the first reference with AddRef; it
// deletes itself when the count returns to 0. UI thread only.
#include <windows.h>
#include <ole2.h>

namespace SkinUI {

class CIDropSource final : public IDropSource {
public:
    CIDropSource() = default;
    CIDropSource(const CIDropSource&) = delete;
    CIDropSource& operator=(const CIDropSource&) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IDropSource
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escapePressed, DWORD keyState) override;
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD effect) override;

    // Set once the drag loop has been told to drop.
    bool IsDropped() const { return m_bDropped; }

private:
    ~CIDropSource() = default;

    LONG m_cRefCount = 0;
    bool m_bDropped = false;
};

}  // namespace SkinUI
