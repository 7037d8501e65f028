// The licence page's handler, asked through the control's document host as
// the browser asks it.
#include "app/bridge/web_browser_event_handler_ex.h"

#include <gtest/gtest.h>

#include "app/bridge/web_browser_ex.h"

TEST(LicencePageHandler, HostInfoHasNoBordersScrollBarsOrThemeAndTheBrowsersOwnMenu) {
    CWebBrowserExUI web;
    CWebBrowserEventHandlerEx handler;
    web.SetWebBrowserEventHandler(&handler);
    IDocHostUIHandler* host = static_cast<IDocHostUIHandler*>(&web);

    DOCHOSTUIINFO info = {};
    // A wrong size here and a non-default double-click value below, so that the checks prove both
    // are overwritten.
    info.cbSize = 0;
    info.dwFlags = DOCHOSTUIFLAG_DIALOG;
    info.dwDoubleClick = DOCHOSTUIDBLCLK_SHOWPROPERTIES;
    EXPECT_EQ(S_OK, host->GetHostInfo(&info));
    // The caller's flag must survive next to the added bits: 0x1 | 0x28000C is 0x28000D.
    EXPECT_EQ(static_cast<DWORD>(DOCHOSTUIFLAG_DIALOG | 0x28000C), info.dwFlags);
    EXPECT_EQ(static_cast<ULONG>(sizeof(DOCHOSTUIINFO)), info.cbSize);
    EXPECT_EQ(static_cast<DWORD>(DOCHOSTUIDBLCLK_DEFAULT), info.dwDoubleClick);
#ifndef _WIN64
    // Three four-byte numbers and two four-byte pointers; 64-bit pointers would make it larger.
    EXPECT_EQ(20u, info.cbSize);
#endif
    EXPECT_EQ(E_POINTER, handler.GetHostInfo(&web, nullptr));

    POINT point = {1, 1};
    // S_FALSE tells the browser that the host showed no menu, so it shows its own.
    EXPECT_EQ(S_FALSE, host->ShowContextMenu(0, &point, nullptr, nullptr));
}
