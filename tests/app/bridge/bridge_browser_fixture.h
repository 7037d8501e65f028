#pragma once
// The bridge's browser control in a window of its own, on the browser
// stand-in: a skin with one <WebBrowserEx> made by the creator callback as
// the main window makes it, and the stand-in browser it hosts. The page has
// loaded (NavigateComplete2 was fired for the configured https banner page),
// so the control is the document's UI handler and the page has the bridge, as
// for a real page.
#include <windows.h>
#include <ole2.h>

#include <gtest/gtest.h>

#include <memory>

#include "app/bridge/bridge_pages.h"
#include "app/bridge/web_browser_ex.h"
#include "tests/app/bridge/shell_recorder.h"
#include "tests/uiframework/support/activex_test_environment.h"
#include "tests/uiframework/support/control_window.h"
#include "tests/uiframework/support/message_pump.h"
#include "tests/uiframework/support/standin_web_browser.h"
#include "uiframework/core/markup/dialog_builder.h"

namespace bridgetest {

class BridgeControlCreator : public SkinUI::IDialogBuilderCallback {
public:
    SkinUI::CControlUI* CreateControl(const wchar_t* className) override {
        return _wcsicmp(className, L"WebBrowserEx") == 0 ? new CWebBrowserExUI() : nullptr;
    }
};

class BridgeBrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetShell();
        ASSERT_HRESULT_SUCCEEDED(m_standin.Result());
        m_window.reset(new skinuitest::ControlWindow(
            L"<Window><VerticalLayout><WebBrowserEx name=\"web_banner\" float=\"true\" pos=\"10,10,210,110\" />"
            L"</VerticalLayout></Window>",
            320, 240, &m_creator));
        ASSERT_TRUE(m_window->IsBuilt());
        m_web = m_window->Find<CWebBrowserExUI>(L"web_banner");
        ASSERT_NE(nullptr, m_web);
        m_browser = m_standin.factory.last;
        ASSERT_NE(nullptr, m_browser);
        ASSERT_EQ(m_browser->Browser(), m_web->GetWebBrowser2());
        // The banner page the program shows: https on its configured host.
        ClearBridgePages();
        AllowBridgePage(kBannerPage);
        ASSERT_EQ(S_OK, m_browser->FirePageEvent(DISPID_NAVIGATECOMPLETE2, kBannerPage));
        ASSERT_NE(nullptr, m_browser->document->uiHandler);
    }
    void TearDown() override {
        m_window.reset();
        ClearBridgePages();
    }

    static constexpr const wchar_t* kBannerPage = L"https://banner.ixo.test/banner";

    skinuitest::Watchdog m_watchdog{30000, "bridge browser test"};
    activextest::StandinRegistration<activextest::StandinWebBrowser> m_standin{activextest::kWebBrowserClsid};
    BridgeControlCreator m_creator;
    std::unique_ptr<skinuitest::ControlWindow> m_window;
    CWebBrowserExUI* m_web = nullptr;
    activextest::StandinWebBrowser* m_browser = nullptr;
};

}  // namespace bridgetest
