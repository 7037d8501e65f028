/*
 * Gives a hosted object the frame that in-place activation requires, while offering it no space or
 * menus. Most calls just report success without doing anything. The only state that changes is the
 * active object, which is held by reference until it is replaced or the frame ends.
 */
#include "uiframework/controls/activex_frame.h"

namespace SkinUI {

CActiveXFrameWnd::CActiveXFrameWnd(HWND frameWindow)
    : m_refs(1), m_hwndFrame(frameWindow), m_pActiveObject(nullptr) {}

CActiveXFrameWnd::~CActiveXFrameWnd() {
    if (m_pActiveObject != nullptr) m_pActiveObject->Release();
}

HRESULT STDMETHODCALLTYPE CActiveXFrameWnd::QueryInterface(REFIID riid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    // The whole interface chain is single inheritance, so one pointer serves all four ids.
    if (riid == IID_IUnknown || riid == IID_IOleWindow || riid == IID_IOleInPlaceUIWindow ||
        riid == IID_IOleInPlaceFrame) {
        *object = static_cast<IOleInPlaceFrame*>(this);
        AddRef();
        return S_OK;
    }
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE CActiveXFrameWnd::AddRef() { return static_cast<ULONG>(::InterlockedIncrement(&m_refs)); }

ULONG STDMETHODCALLTYPE CActiveXFrameWnd::Release() {
    // The result is held in a local, as m_refs is gone after the delete.
    const LONG refs = ::InterlockedDecrement(&m_refs);
    if (refs == 0) delete this;
    return static_cast<ULONG>(refs);
}

HRESULT STDMETHODCALLTYPE CActiveXFrameWnd::GetWindow(HWND* hwnd) {
    if (hwnd == nullptr) return E_POINTER;
    *hwnd = m_hwndFrame;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CActiveXFrameWnd::ContextSensitiveHelp(BOOL) { return S_OK; }

// Tells the object that there is no room for its toolbars. The two border calls below still
// succeed, but their widths are ignored.
HRESULT STDMETHODCALLTYPE CActiveXFrameWnd::GetBorder(LPRECT) { return INPLACE_E_NOTOOLSPACE; }
HRESULT STDMETHODCALLTYPE CActiveXFrameWnd::RequestBorderSpace(LPCBORDERWIDTHS) { return S_OK; }
HRESULT STDMETHODCALLTYPE CActiveXFrameWnd::SetBorderSpace(LPCBORDERWIDTHS) { return S_OK; }

HRESULT STDMETHODCALLTYPE CActiveXFrameWnd::SetActiveObject(IOleInPlaceActiveObject* activeObject, LPCOLESTR) {
    // Referencing the new object before releasing the old one keeps it alive when both are the
    // same. Null clears the field.
    if (activeObject != nullptr) activeObject->AddRef();
    if (m_pActiveObject != nullptr) m_pActiveObject->Release();
    m_pActiveObject = activeObject;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CActiveXFrameWnd::InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) { return S_OK; }
HRESULT STDMETHODCALLTYPE CActiveXFrameWnd::SetMenu(HMENU, HOLEMENU, HWND) { return S_OK; }
HRESULT STDMETHODCALLTYPE CActiveXFrameWnd::RemoveMenus(HMENU) { return S_OK; }
HRESULT STDMETHODCALLTYPE CActiveXFrameWnd::SetStatusText(LPCOLESTR) { return S_OK; }
HRESULT STDMETHODCALLTYPE CActiveXFrameWnd::EnableModeless(BOOL) { return S_OK; }
// S_FALSE means the key was not used here, so the object can go on handling it.
HRESULT STDMETHODCALLTYPE CActiveXFrameWnd::TranslateAccelerator(LPMSG, WORD) { return S_FALSE; }

}  // namespace SkinUI
