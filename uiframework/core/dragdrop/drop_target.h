#pragma once
// CIDropTarget: the drop side of OLE drag and drop for one window. A drag
// over the window is accepted when the data offers one of the supported
// formats (the first in the order they were added wins); the drop hands the
// data in that format to OnDrop. The shell's drag-image service draws the
// dragged image when it is available; without it drops work the same. The
// service is made at the first drag that enters, not with the object: most
// windows never see a drag, and making it costs a window's creation a few
// percent.
//
// The object lives inside its owner (the paint manager derives from it):
// Release only counts down and never deletes it. A registered window holds
// references to it, so the owner revokes the registration before the window
// or the object goes. UI thread only: OLE calls back on the thread that
// registered the window.
#include <windows.h>
#include <ole2.h>

#include <vector>

struct IDropTargetHelper;

namespace SkinUI {

class CIDropTarget : public IDropTarget {
public:
    CIDropTarget();
    CIDropTarget(const CIDropTarget&) = delete;
    CIDropTarget& operator=(const CIDropTarget&) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IDropTarget. The effect is in/out: what the source offers, then what
    // this target would do (DROPEFFECT_NONE when it refuses).
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragOver(DWORD keyState, POINTL pt, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragLeave() override;
    // OnDrop runs when the drag was accepted and the data gives its medium;
    // the medium is released when OnDrop returns true. The effect reported
    // back is always DROPEFFECT_NONE.
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) override;

    // Releases the drag-image service and revokes a registration still held.
    virtual ~CIDropTarget();
    // The dropped data in the accepted format; true when the medium may be
    // released.
    virtual bool OnDrop(FORMATETC* format, STGMEDIUM& medium, DWORD* effect) = 0;

    // Fixes the effect from the keys held and the effects the source offers:
    // Ctrl+Shift link, Ctrl copy, Shift move, no modifier the first offered
    // of copy, move, link. An effect not offered, or a refused drag, gives
    // DROPEFFECT_NONE and false.
    bool QueryDrop(DWORD keyState, DWORD* effect);

    void AddSupportedFormat(const FORMATETC& format);
    int GetSupportedFormatCount() const { return static_cast<int>(m_formats.size()); }

    // Makes the window this target's drop window and registers it with OLE,
    // revoking an earlier registration first. A refused registration (the
    // thread has not called OleInitialize, for one) is logged and leaves
    // nothing registered: the window simply gets no drops. True when
    // registered.
    bool RegisterDropWindow(HWND hwnd);
    // Revokes the registration, when there is one; the drop window stays.
    void RevokeDropWindow();
    bool IsDropWindowRegistered() const { return m_bRegistered; }
    HWND GetTargetWnd() const { return m_hTargetWnd; }
    // The drag-image service is at hand (made at the first DragEnter).
    bool HasDragImageHelper() const { return m_pDropTargetHelper != nullptr; }

private:
    // The service made at the first DragEnter, when it could be; the attempt
    // is made once.
    IDropTargetHelper* DragImageHelper();

    HWND m_hTargetWnd;
    LONG m_cRefCount;
    bool m_bAllowDrop;
    bool m_bRegistered;
    bool m_bHelperTried;
    IDropTargetHelper* m_pDropTargetHelper;  // null before the first drag and without the shell's service
    std::vector<FORMATETC> m_formats;        // accepted, in order of preference
    int m_iFoundFormat;                      // the accepted format of this drag, or -1
};

}  // namespace SkinUI
