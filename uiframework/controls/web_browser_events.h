/*
 * Declares the callbacks through which a web browser control consults its owner. Events return
 * nothing and are answered through out arguments such as cancel, while host requests return an
 * HRESULT that goes back to the browser as it is. Each call names the control it comes from, so a
 * single handler can serve several.
 */
#pragma once
// CWebBrowserEventHandler: what a web browser control's owner hears from it,
// the browser's events and the page's document-host requests. Every
// operation has a default; an owner overrides what it decides. Out values a
// handler does not write reach the browser as null.
#include <windows.h>
#include <ole2.h>
#include <docobj.h>
#include <mshtmhst.h>
#include <urlmon.h>

namespace SkinUI {

class CWebBrowserUI;

// Having a handler with no overrides is not the same as having none: the context menu answer
// changes from S_FALSE to S_OK, and the ShowUI answer from S_OK to S_FALSE.
class CWebBrowserEventHandler {
public:
    CWebBrowserEventHandler() {}
    virtual ~CWebBrowserEventHandler() {}

    // The browser's events.
    virtual void BeforeNavigate2(CWebBrowserUI* webBrowser, IDispatch* dispatch, VARIANT* url, VARIANT* flags,
                                 VARIANT* targetFrameName, VARIANT* postData, VARIANT* headers,
                                 VARIANT_BOOL* cancel);
    virtual void NavigateError(CWebBrowserUI* webBrowser, IDispatch* dispatch, VARIANT* url, VARIANT* frame,
                               VARIANT* statusCode, VARIANT_BOOL* cancel);
    virtual void NavigateComplete2(CWebBrowserUI* webBrowser, IDispatch* dispatch, VARIANT* url);
    virtual void ReservedEvent(CWebBrowserUI* webBrowser);
    // An override can put the automation object of another browser in dispatch to receive the new
    // window, or set cancel to stop it. The page that asks comes before the address to open.
    virtual void NewWindow3(CWebBrowserUI* webBrowser, IDispatch** dispatch, VARIANT_BOOL* cancel, DWORD flags,
                            BSTR urlContext, BSTR url);
    virtual void CommandStateChange(CWebBrowserUI* webBrowser, long command, VARIANT_BOOL enable);
    virtual void TitleChange(CWebBrowserUI* webBrowser, BSTR title);
    // Raised for frames as well as for the whole page, so compare dispatch with the control's own
    // browser object to tell when the page is done.
    virtual void DocumentComplete(CWebBrowserUI* webBrowser, IDispatch* dispatch, VARIANT* url);

    // The page's document-host requests.
    virtual HRESULT ShowContextMenu(CWebBrowserUI* webBrowser, DWORD id, POINT* point, IUnknown* commandTarget,
                                    IDispatch* object);
    // The structure arrives with the no-border flags set; add flags with OR, since a plain
    // assignment drops them.
    virtual HRESULT GetHostInfo(CWebBrowserUI* webBrowser, DOCHOSTUIINFO* info);
    virtual HRESULT ShowUI(CWebBrowserUI* webBrowser, DWORD id, IOleInPlaceActiveObject* activeObject,
                           IOleCommandTarget* commandTarget, IOleInPlaceFrame* frame, IOleInPlaceUIWindow* doc);
    virtual HRESULT HideUI(CWebBrowserUI* webBrowser);
    virtual HRESULT UpdateUI(CWebBrowserUI* webBrowser);
    virtual HRESULT EnableModeless(CWebBrowserUI* webBrowser, BOOL enable);
    virtual HRESULT OnDocWindowActivate(CWebBrowserUI* webBrowser, BOOL activate);
    virtual HRESULT OnFrameWindowActivate(CWebBrowserUI* webBrowser, BOOL activate);
    virtual HRESULT ResizeBorder(CWebBrowserUI* webBrowser, LPCRECT border, IOleInPlaceUIWindow* window,
                                 BOOL frameWindow);
    virtual HRESULT TranslateAccelerator(CWebBrowserUI* webBrowser, LPMSG msg, const GUID* group, DWORD command);
    virtual HRESULT GetOptionKeyPath(CWebBrowserUI* webBrowser, LPOLESTR* key, DWORD reserved);
    // By COM rules a replacement returned here carries a reference that the caller releases; the
    // same holds for GetExternal and FilterDataObject.
    virtual HRESULT GetDropTarget(CWebBrowserUI* webBrowser, IDropTarget* dropTarget, IDropTarget** replacement);
    virtual HRESULT GetExternal(CWebBrowserUI* webBrowser, IDispatch** dispatch);
    virtual HRESULT TranslateUrl(CWebBrowserUI* webBrowser, DWORD translate, OLECHAR* url, OLECHAR** urlOut);
    virtual HRESULT FilterDataObject(CWebBrowserUI* webBrowser, IDataObject* object, IDataObject** objectOut);

    // A download the page starts.
    virtual HRESULT Download(CWebBrowserUI* webBrowser, IMoniker* moniker, IBindCtx* bindContext, DWORD bindVerb,
                             LONG bindFlags, BINDINFO* bindInfo, LPCOLESTR headers, LPCOLESTR redirect,
                             UINT codePage);
};

}  // namespace SkinUI
