#pragma once
// CWebBrowserEventHandlerEx: the event handler of the licence page. The
// page keeps the browser's own context menu and shows without borders,
// scroll bars or theme. The main window owns it.
#include "uiframework/controls/web_browser_events.h"

class CWebBrowserEventHandlerEx : public SkinUI::CWebBrowserEventHandler {
public:
    // S_FALSE: the browser shows its own menu.
    HRESULT ShowContextMenu(SkinUI::CWebBrowserUI* webBrowser, DWORD id, POINT* point, IUnknown* commandTarget,
                            IDispatch* object) override;
    HRESULT GetHostInfo(SkinUI::CWebBrowserUI* webBrowser, DOCHOSTUIINFO* info) override;
};
