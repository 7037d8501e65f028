#include "installer/browsers.h"

#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/system/system_programs.h"
#include "services/track/track_records.h"
#include "tests/installer/start/support/launch_world.h"

using starttest::BrowserRegistrations;
using starttest::Recorders;
using starttest::ShellGuard;
using starttest::View;

namespace {

class BrowsersTest : public ::testing::Test {
protected:
    BrowserRegistrations m_registrations;
    Recorders m_recorders;
    ShellGuard m_shell{m_recorders.Folder()};
};

TEST_F(BrowsersTest, PriorityFollowsChromeFirefoxSafariOperaWithTheSixtyFourBitViewAsFallback)
{
    const std::wstring chrome = m_recorders.Install(L"chrome.exe");
    const std::wstring chrome64 = m_recorders.Install(L"chrome64.exe");
    const std::wstring firefox = m_recorders.Install(L"firefox.exe");
    const std::wstring safari = m_recorders.Install(L"Safari.exe");
    const std::wstring opera = m_recorders.Install(L"opera.exe");
    const std::wstring missing = m_recorders.Folder() + L"gone.exe";

    struct Registration {
        const wchar_t* exe;  // nullptr: Opera's open command
        View view;
        std::wstring value;
    };
    struct Case {
        const char* name;
        std::vector<Registration> registrations;
        std::wstring expected;
    };
    const Case cases[] = {
        {"none", {}, L""},
        {"chrome before firefox", {{L"firefox.exe", View::Own, firefox}, {L"chrome.exe", View::Own, chrome}}, chrome},
        {"firefox before safari", {{L"Safari.exe", View::Own, safari}, {L"firefox.exe", View::Own, firefox}}, firefox},
        {"chrome only in the 64-bit view", {{L"chrome.exe", View::Bits64, chrome64}}, chrome64},
        {"own view names a missing file", {{L"chrome.exe", View::Own, missing}, {L"chrome.exe", View::Bits64, chrome64}},
         chrome64},
        {"own view wins when its file exists",
         {{L"chrome.exe", View::Own, chrome}, {L"chrome.exe", View::Bits64, chrome64}}, chrome},
        {"a missing chrome falls through to firefox",
         {{L"chrome.exe", View::Own, missing}, {L"firefox.exe", View::Own, firefox}}, firefox},
        {"opera last, the quoted path of its command",
         {{nullptr, View::Own, L"\"" + opera + L"\" --single-argument %1"}}, opera},
        {"safari before opera", {{nullptr, View::Own, L"\"" + opera + L"\" %1"}, {L"Safari.exe", View::Own, safari}},
         safari},
        {"opera's command naming a missing file", {{nullptr, View::Own, L"\"" + missing + L"\" %1"}}, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BrowserRegistrations registrations;
        for (const Registration& r : c.registrations) {
            if (r.exe)
                registrations.SetAppPath(r.exe, r.view, r.value);
            else
                registrations.SetOperaCommand(r.value);
        }
        EXPECT_EQ(GetPriorityBrowserPath(), c.expected);
    }
}

// The browser gets the address as one quoted argument and is not activated;
// the recorder copy registered as Chrome shows what it was given.
TEST_F(BrowsersTest, OpensTheAddressQuotedInThePreferredBrowserAndTracksTheCall)
{
    const std::wstring chrome = m_recorders.Install(L"chrome.exe");
    m_registrations.SetAppPath(L"chrome.exe", View::Bits64, chrome);
    SetTrackInt("installpageopencode", -7);
    const std::wstring url = L"https://thanks.example.test/done?a=1&b=two words";

    EXPECT_TRUE(OpenUrlInBrowser(url, true));

    const std::vector<std::wstring> lines = m_recorders.WaitForCalls(chrome, 1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(L" \"" + url + L"\""), std::wstring::npos) << lines[0];
    const std::vector<starttest::ShellCall> calls = m_shell.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].verb, L"");
    EXPECT_EQ(calls[0].file, chrome);
    EXPECT_EQ(calls[0].params, L"\"" + url + L"\"");
    EXPECT_EQ(calls[0].directory, SystemFolder()) << "never the installer's own working folder";
    EXPECT_EQ(calls[0].show, SW_SHOWNOACTIVATE);
    EXPECT_GT(std::stoi(GetTrackValue("installpageopencode")), 32) << "the shell's answer for a started program";
    EXPECT_FALSE(GetTrackValue("installpageopentime").empty());
}

TEST_F(BrowsersTest, WithoutABrowserTheShellOpensTheAddressAndUntrackedCallsLeaveTheTrackValues)
{
    SetTrackString("installpageopencode", L"untouched");
    const std::wstring url = L"https://thanks.example.test/done";

    EXPECT_TRUE(OpenUrlInBrowser(url, false));

    const std::vector<starttest::ShellCall> calls = m_shell.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].verb, L"Open");
    EXPECT_EQ(calls[0].file, url);
    EXPECT_EQ(calls[0].params, L"");
    EXPECT_EQ(calls[0].directory, SystemFolder());
    EXPECT_EQ(calls[0].show, SW_SHOWNOACTIVATE);
    EXPECT_EQ(GetTrackValue("installpageopencode"), "untouched");
}

TEST_F(BrowsersTest, ShellFailureIsReportedAsFalse)
{
    ShellGuard failing(m_recorders.Folder(), SE_ERR_NOASSOC);
    EXPECT_FALSE(OpenUrlInBrowser(L"https://thanks.example.test/", true));
    EXPECT_EQ(GetTrackValue("installpageopencode"), std::to_string(SE_ERR_NOASSOC));
}

// Server text reaches the browser as one argument: a quote would end it early
// and let the rest through as further arguments.
TEST_F(BrowsersTest, AddressesWithQuotesOrControlCharactersAreRefused)
{
    const std::wstring chrome = m_recorders.Install(L"chrome.exe");
    m_registrations.SetAppPath(L"chrome.exe", View::Own, chrome);
    const std::wstring refused[] = {
        L"",
        L"https://x.test/\" --load-extension=C:\\evil",
        L"https://x.test/a\nb",
        L"https://x.test/a\tb",
        std::wstring(L"https://x.test/a") + L'\0' + L"b",
        L"https://x.test/a\x7f",
    };
    for (const std::wstring& url : refused) {
        EXPECT_FALSE(OpenUrlInBrowser(url, false));
    }
    EXPECT_TRUE(m_shell.Calls().empty());
}

}  // namespace
