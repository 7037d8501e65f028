// The control as the page's document host: every request goes to the event
// handler. Out values are cleared before the handler is asked, so one it
// leaves alone reaches the browser as null.
#include "uiframework/controls/web_browser.h"

namespace SkinUI {

namespace {

// No 3D border around the page, inside or outside.
const DWORD kNoBorderFlags = DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_NO3DOUTERBORDER;

// Deduces T from interface and string out parameters alike: an LPOLESTR* gives OLECHAR, an
// IDispatch** gives IDispatch. A null out is tolerated here, but callers still pass it on, so a
// handler has to check it before writing.
template <typename T>
void ClearOut(T** out) {
    if (out != nullptr) *out = nullptr;
}

}  // namespace

// Without a handler S_FALSE leaves the menu to the browser, which then shows its own. The control
// passes itself as first argument here and in the methods below, so one handler can tell several
// controls apart.
HRESULT STDMETHODCALLTYPE CWebBrowserUI::ShowContextMenu(DWORD id, POINT* point, IUnknown* commandTarget,
                                                         IDispatch* object) {
    if (m_pWebBrowserEventHandler == nullptr) return S_FALSE;
    return m_pWebBrowserEventHandler->ShowContextMenu(this, id, point, commandTarget, object);
}

HRESULT STDMETHODCALLTYPE CWebBrowserUI::GetHostInfo(DOCHOSTUIINFO* info) {
    if (info == nullptr) return E_POINTER;
    // Combined with OR so that flags already in the structure survive. Set before the handler
    // runs, so the handler sees the border flags and can still clear them.
    info->dwFlags |= kNoBorderFlags;
    if (m_pWebBrowserEventHandler == nullptr) return S_OK;
    return m_pWebBrowserEventHandler->GetHostInfo(this, info);
}

// S_OK tells the browser that the host shows its own menus and toolbars, so it adds none. A
// handler that keeps the default ShowUI answers S_FALSE instead, so attaching one changes the
// result.
HRESULT STDMETHODCALLTYPE CWebBrowserUI::ShowUI(DWORD id, IOleInPlaceActiveObject* activeObject,
                                                IOleCommandTarget* commandTarget, IOleInPlaceFrame* frame,
                                                IOleInPlaceUIWindow* doc) {
    if (m_pWebBrowserEventHandler == nullptr) return S_OK;
    return m_pWebBrowserEventHandler->ShowUI(this, id, activeObject, commandTarget, frame, doc);
}

HRESULT STDMETHODCALLTYPE CWebBrowserUI::HideUI() {
    if (m_pWebBrowserEventHandler == nullptr) return S_OK;
    return m_pWebBrowserEventHandler->HideUI(this);
}

HRESULT STDMETHODCALLTYPE CWebBrowserUI::UpdateUI() {
    if (m_pWebBrowserEventHandler == nullptr) return S_OK;
    return m_pWebBrowserEventHandler->UpdateUI(this);
}

HRESULT STDMETHODCALLTYPE CWebBrowserUI::EnableModeless(BOOL enable) {
    if (m_pWebBrowserEventHandler == nullptr) return E_NOTIMPL;
    return m_pWebBrowserEventHandler->EnableModeless(this, enable);
}

HRESULT STDMETHODCALLTYPE CWebBrowserUI::OnDocWindowActivate(BOOL activate) {
    if (m_pWebBrowserEventHandler == nullptr) return E_NOTIMPL;
    return m_pWebBrowserEventHandler->OnDocWindowActivate(this, activate);
}

HRESULT STDMETHODCALLTYPE CWebBrowserUI::OnFrameWindowActivate(BOOL activate) {
    if (m_pWebBrowserEventHandler == nullptr) return E_NOTIMPL;
    return m_pWebBrowserEventHandler->OnFrameWindowActivate(this, activate);
}

HRESULT STDMETHODCALLTYPE CWebBrowserUI::ResizeBorder(LPCRECT border, IOleInPlaceUIWindow* window,
                                                      BOOL frameWindow) {
    if (m_pWebBrowserEventHandler == nullptr) return E_NOTIMPL;
    return m_pWebBrowserEventHandler->ResizeBorder(this, border, window, frameWindow);
}

// S_FALSE means the key was not consumed, and the browser goes on handling it.
HRESULT STDMETHODCALLTYPE CWebBrowserUI::TranslateAccelerator(LPMSG msg, const GUID* group, DWORD command) {
    if (m_pWebBrowserEventHandler == nullptr) return S_FALSE;
    return m_pWebBrowserEventHandler->TranslateAccelerator(this, msg, group, command);
}

HRESULT STDMETHODCALLTYPE CWebBrowserUI::GetOptionKeyPath(LPOLESTR* key, DWORD reserved) {
    // The default handler returns S_OK without writing the key, so without this line the browser
    // would take an indeterminate pointer for a valid path.
    ClearOut(key);
    if (m_pWebBrowserEventHandler == nullptr) return E_NOTIMPL;
    return m_pWebBrowserEventHandler->GetOptionKeyPath(this, key, reserved);
}

HRESULT STDMETHODCALLTYPE CWebBrowserUI::GetDropTarget(IDropTarget* dropTarget, IDropTarget** replacement) {
    ClearOut(replacement);
    if (m_pWebBrowserEventHandler == nullptr) return S_FALSE;
    return m_pWebBrowserEventHandler->GetDropTarget(this, dropTarget, replacement);
}

// S_FALSE passes a SUCCEEDED test, so a caller that checks only for failure depends on the null
// pointer to learn that there is no object.
HRESULT STDMETHODCALLTYPE CWebBrowserUI::GetExternal(IDispatch** dispatch) {
    ClearOut(dispatch);
    if (m_pWebBrowserEventHandler == nullptr) return S_FALSE;
    return m_pWebBrowserEventHandler->GetExternal(this, dispatch);
}

HRESULT STDMETHODCALLTYPE CWebBrowserUI::TranslateUrl(DWORD translate, LPWSTR url, LPWSTR* urlOut) {
    // Needed for the same reason as in GetOptionKeyPath: the default TranslateUrl reports S_OK and
    // leaves the out value alone.
    ClearOut(urlOut);
    if (m_pWebBrowserEventHandler == nullptr) return E_NOTIMPL;
    return m_pWebBrowserEventHandler->TranslateUrl(this, translate, url, urlOut);
}

HRESULT STDMETHODCALLTYPE CWebBrowserUI::FilterDataObject(IDataObject* object, IDataObject** objectOut) {
    // The default FilterDataObject also succeeds without writing, so null stands for "no
    // replacement object".
    ClearOut(objectOut);
    if (m_pWebBrowserEventHandler == nullptr) return E_NOTIMPL;
    return m_pWebBrowserEventHandler->FilterDataObject(this, object, objectOut);
}

}  // namespace SkinUI
