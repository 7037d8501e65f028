/*
 * Gives each browser event and host request a neutral answer, so that a derived handler overrides
 * only what it cares about. The events do nothing and leave their out arguments as the caller set
 * them. The host requests return fixed codes, which the control passes to the browser unchanged,
 * and none of them writes an out value.
 */
#include "uiframework/controls/web_browser_events.h"

namespace SkinUI {

// The cancel flag is not touched, so the navigation goes on unless the caller had already set it.
void CWebBrowserEventHandler::BeforeNavigate2(CWebBrowserUI*, IDispatch*, VARIANT*, VARIANT*, VARIANT*, VARIANT*,
                                              VARIANT*, VARIANT_BOOL*) {}
void CWebBrowserEventHandler::NavigateError(CWebBrowserUI*, IDispatch*, VARIANT*, VARIANT*, VARIANT*, VARIANT_BOOL*) {}
void CWebBrowserEventHandler::NavigateComplete2(CWebBrowserUI*, IDispatch*, VARIANT*) {}
void CWebBrowserEventHandler::ReservedEvent(CWebBrowserUI*) {}
void CWebBrowserEventHandler::NewWindow3(CWebBrowserUI*, IDispatch**, VARIANT_BOOL*, DWORD, BSTR, BSTR) {}
void CWebBrowserEventHandler::CommandStateChange(CWebBrowserUI*, long, VARIANT_BOOL) {}
void CWebBrowserEventHandler::TitleChange(CWebBrowserUI*, BSTR) {}
void CWebBrowserEventHandler::DocumentComplete(CWebBrowserUI*, IDispatch*, VARIANT*) {}

// No menu of the browser's own.
HRESULT CWebBrowserEventHandler::ShowContextMenu(CWebBrowserUI*, DWORD, POINT*, IUnknown*, IDispatch*) {
    return S_OK;
}
// The border flags the control set beforehand stay in the structure despite the error code.
HRESULT CWebBrowserEventHandler::GetHostInfo(CWebBrowserUI*, DOCHOSTUIINFO*) { return E_NOTIMPL; }
HRESULT CWebBrowserEventHandler::ShowUI(CWebBrowserUI*, DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*,
                                        IOleInPlaceFrame*, IOleInPlaceUIWindow*) {
    // Lets the browser show its own user interface; a control with no handler answers S_OK and
    // suppresses it.
    return S_FALSE;
}
HRESULT CWebBrowserEventHandler::HideUI(CWebBrowserUI*) { return S_OK; }
HRESULT CWebBrowserEventHandler::UpdateUI(CWebBrowserUI*) { return S_OK; }
HRESULT CWebBrowserEventHandler::EnableModeless(CWebBrowserUI*, BOOL) { return S_OK; }
HRESULT CWebBrowserEventHandler::OnDocWindowActivate(CWebBrowserUI*, BOOL) { return S_OK; }
HRESULT CWebBrowserEventHandler::OnFrameWindowActivate(CWebBrowserUI*, BOOL) { return S_OK; }
HRESULT CWebBrowserEventHandler::ResizeBorder(CWebBrowserUI*, LPCRECT, IOleInPlaceUIWindow*, BOOL) { return S_OK; }
// Reports the key as not handled; S_OK here would swallow every accelerator the browser offers.
HRESULT CWebBrowserEventHandler::TranslateAccelerator(CWebBrowserUI*, LPMSG, const GUID*, DWORD) { return S_FALSE; }
HRESULT CWebBrowserEventHandler::GetOptionKeyPath(CWebBrowserUI*, LPOLESTR*, DWORD) { return S_OK; }
HRESULT CWebBrowserEventHandler::GetDropTarget(CWebBrowserUI*, IDropTarget*, IDropTarget**) { return E_NOTIMPL; }
HRESULT CWebBrowserEventHandler::GetExternal(CWebBrowserUI*, IDispatch**) { return E_NOTIMPL; }
HRESULT CWebBrowserEventHandler::TranslateUrl(CWebBrowserUI*, DWORD, OLECHAR*, OLECHAR**) { return S_OK; }
HRESULT CWebBrowserEventHandler::FilterDataObject(CWebBrowserUI*, IDataObject*, IDataObject**) { return S_OK; }
HRESULT CWebBrowserEventHandler::Download(CWebBrowserUI*, IMoniker*, IBindCtx*, DWORD, LONG, BINDINFO*, LPCOLESTR,
                                          LPCOLESTR, UINT) {
    // Reports success without using the moniker, so an owner that wants the data must override
    // this.
    return S_OK;
}

}  // namespace SkinUI
