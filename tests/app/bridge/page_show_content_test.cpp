// The installer's call into the banner page, on the browser stand-in.
#include "app/bridge/page_show_content.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/bridge/bridge_browser_fixture.h"

using bridgetest::BridgeBrowserTest;

// The argument is compared as text, so the order of the JSON members and the absence of blanks
// count too.
TEST_F(BridgeBrowserTest, ShowContentRequestReachesThePageScriptExactly) {
    activextest::StandinScriptWindow* page = m_browser->document->window;
    page->functions = {L"VQAppInvoke"};
    EXPECT_EQ(S_OK, InvokePageShowContent(m_web));
    EXPECT_EQ(std::vector<std::wstring>{L"VQAppInvoke"}, page->called);
    // The outer list holds the calls and the inner one the arguments of each: one call with one
    // string.
    const std::vector<std::vector<std::wstring>> calls = {
        {L"{\"action\":\"VQ_APP_SHOW_CONTENT\",\"mode\":\"app_no_resp\",\"session_id\":\"1234567\","
         L"\"version\":\"1.0\",\"params\":{}}"}};
    EXPECT_EQ(calls, page->calls);
}

// The page's function differs from the wanted one only in case, so the lookup must be
// case-sensitive.
TEST_F(BridgeBrowserTest, PageWithoutTheFunctionFailsWithoutACall) {
    activextest::StandinScriptWindow* page = m_browser->document->window;
    page->functions = {L"vqappinvoke"};
    EXPECT_EQ(E_FAIL, InvokePageShowContent(m_web));
    EXPECT_TRUE(page->calls.empty());
}

// A control that was never placed in a window gives E_FAIL, a null pointer E_INVALIDARG.
TEST(PageShowContent, NoBrowserNoCall) {
    CWebBrowserExUI notCreated;
    EXPECT_EQ(E_FAIL, InvokePageShowContent(&notCreated));
    EXPECT_EQ(E_INVALIDARG, InvokePageShowContent(nullptr));
}
