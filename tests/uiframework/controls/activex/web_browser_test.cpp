// The web browser control on the real browser object of the system: created
// and hosted windowed, its events reach the owner's handler. Under Wine here
// no page ever loads, so navigation is tried only against a closed port on
// the loopback address, where it must end in NavigateError.
#include "uiframework/controls/web_browser.h"

#include <winsock2.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/uiframework/support/activex_test_environment.h"
#include "tests/uiframework/controls/activex/recording_browser_handler.h"
#include "tests/uiframework/support/control_window.h"
#include "tests/uiframework/support/message_pump.h"

using activextest::RecordingBrowserHandler;
using skinuitest::ControlWindow;
using skinuitest::Watchdog;

namespace {

// A loopback port nothing listens on, checked by a refused connection; 0
// when none is found.
int ClosedLoopbackPort() {
    WSADATA data;
    // Each successful start needs its own WSACleanup, so this early return, where nothing was
    // started, skips it.
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return 0;
    int found = 0;
    for (int attempt = 0; attempt < 5 && found == 0; ++attempt) {
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port; getsockname then writes the chosen number back
        // into the same address, which the connect below reuses.
        address.sin_port = 0;
        SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        int length = sizeof(address);
        const bool bound = bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                           getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0;
        // The probe was bound but never listened; closing it releases the port, so that the
        // connect that follows should find nobody there.
        closesocket(probe);
        if (!bound) continue;
        SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        // The error code is read straight after connect, because closesocket could overwrite it.
        // Any failure other than a refusal does not count, and the next attempt picks a new port.
        const bool refused = connect(client, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 &&
                             WSAGetLastError() == WSAECONNREFUSED;
        closesocket(client);
        if (refused) found = ntohs(address.sin_port);
    }
    WSACleanup();
    return found;
}

}  // namespace

TEST(WebBrowserOnTheSystemBrowser, NavigationToAClosedLoopbackPortEndsInNavigateError) {
    Watchdog watchdog(60000, "navigation to a closed loopback port");
    const int port = ClosedLoopbackPort();
    ASSERT_GT(port, 0) << "no closed loopback port found";
    ControlWindow window(L"<Window><VerticalLayout><WebBrowser name=\"web\" /></VerticalLayout></Window>");
    ASSERT_TRUE(window.IsBuilt());
    auto* web = window.Find<SkinUI::CWebBrowserUI>(L"web");
    ASSERT_NE(nullptr, web);
    ASSERT_NE(nullptr, web->GetWebBrowser2()) << "the browser object was not created";
    ASSERT_NE(nullptr, web->GetHostWindow());
    EXPECT_NE(window.Hwnd(), web->GetHostWindow()) << "the browser is hosted windowed";

    RecordingBrowserHandler handler;
    // The handler is set before navigating so that BeforeNavigate2 is recorded too.
    web->SetWebBrowserEventHandler(&handler);
    const std::wstring url = L"http://127.0.0.1:" + std::to_wstring(port) + L"/page";
    web->Navigate2(url.c_str());
    // The loop has no limit of its own; only the watchdog bounds it. With no handles to wait for,
    // the wait ends on a queued message or after 50 ms, then messages are pumped and the record is
    // checked again.
    while (!handler.Has(L"NavigateError")) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        skinuitest::PumpMessages();
    }
    std::vector<std::wstring> navigation;
    for (const std::wstring& line : handler.lines) {
        // The counts 15 and 13 are the lengths of the two event names, so lines match by prefix
        // whatever URL follows. Other events are dropped, as their number and order are not under
        // test.
        if (line.compare(0, 15, L"BeforeNavigate2") == 0 || line.compare(0, 13, L"NavigateError") == 0) {
            navigation.push_back(line);
        }
    }
    // Comparing whole vectors demands one event of each kind, in this order, both with the exact
    // URL.
    const std::vector<std::wstring> expected = {L"BeforeNavigate2 " + url, L"NavigateError " + url};
    EXPECT_EQ(expected, navigation);
    EXPECT_TRUE(handler.sourcesMatch);
    EXPECT_FALSE(handler.Has(L"DocumentComplete"));
}

TEST(WebBrowserOnTheSystemBrowser, NavigationBeforeTheBrowserExistsDoesNothing) {
    // This control is never put in a window, so no browser object exists and each call below has
    // to return without one.
    SkinUI::CWebBrowserUI web;
    EXPECT_EQ(nullptr, web.GetWebBrowser2());
    web.Navigate2(L"http://127.0.0.1:9/");
    web.Navigate(L"http://127.0.0.1:9/");
    web.Refresh();
    EXPECT_EQ(nullptr, web.GetHtmlWindow());
    EXPECT_EQ(nullptr, web.GetHostWindow());
}
