#pragma once
// CWebBrowserExUI: the web browser control of the installer's skins (the
// <WebBrowserEx> element: the banner and the licence page). It offers itself
// to the page as window.external with one method, VQClientFunction, through
// which page script asks the installer to open a web address in the user's
// browser; the request and the reply are the fixed JSON texts of
// bridge_messages.h. The same IDispatch still serves the browser's events.
// UI thread only, like the control it extends.
#include <windows.h>
#include <ole2.h>

#include <string>

#include "uiframework/controls/web_browser.h"

// The names of window.external (compared case-sensitively).
const DISPID kDispidClientFunction = 500;  // "VQClientFunction": text in, text out
const DISPID kDispidClientLabel = 501;     // "VQClientLabel": known, not served

class CWebBrowserExUI : public SkinUI::CWebBrowserUI {
public:
    const wchar_t* GetClass() const override;
    // Itself for "WebBrowserEx" (any case); else as the web browser control.
    void* GetInterface(const wchar_t* name) override;

    // The page's window.external: the control's own IDispatch, only while
    // IsBridgeOpen; otherwise none (E_ACCESSDENIED).
    HRESULT STDMETHODCALLTYPE GetExternal(IDispatch** dispatch) override;
    // The external names; any other name is DISP_E_UNKNOWNNAME with
    // DISPID_UNKNOWN in its slot.
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid,
                                            DISPID* ids) override;
    // VQClientFunction with an argument serves the page's request (only
    // while IsBridgeOpen: else E_ACCESSDENIED and nothing opened); an
    // argument that cannot be read as text is DISP_E_TYPEMISMATCH and opens
    // nothing. Everything else is the browser's event dispatch.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* exception, UINT* argError) override;

    // One of the three fixed replies for the page's request text.
    static std::wstring HandlePageRequest(const std::wstring& request);

    // Whether the documents shown now may use the bridge (bridge_pages.h):
    // the top document and every frame loaded since it are bridge documents.
    bool IsBridgeOpen() const { return m_bridgeOpen; }

private:
    // Follows the browser's navigation events to decide IsBridgeOpen.
    void TrackNavigation(DISPID id, const DISPPARAMS* params);

    bool m_bridgeOpen = false;
};
