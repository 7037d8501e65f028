#include "installer/browsers.h"

#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/system/system_programs.h"
#include "foundation/system/text_convert.h"
#include "installer/shell_execute.h"
#include "services/track/track_records.h"
#include "tests/installer/start/support/launch_world.h"
#include "tests/services/support/web_services.h"
#include "tests/support/open_access.h"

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

// The desktop's shell starts the browser, as the desktop's user: the browser
// gets the address as one quoted argument and is not activated; the recorder
// copy registered as Chrome shows what it was given and whose child it is.
TEST_F(BrowsersTest, TheDesktopShellStartsThePreferredBrowserWithTheQuotedAddressAndTheCallIsTracked)
{
    std::string failure;
    ASSERT_TRUE(starttest::WaitForDesktopShell(&failure)) << "the test prefix's desktop shell never answered, "
                                                          << failure;
    const std::wstring chrome = m_recorders.Install(L"chrome.exe");
    m_registrations.SetAppPath(L"chrome.exe", View::Bits64, chrome);
    SetTrackInt("installpageopencode", -7);
    const std::wstring url = L"https://thanks.example.test/done?a=1&b=two words";

    EXPECT_TRUE(OpenUrlInBrowser(url, true));

    const std::vector<std::wstring> lines = m_recorders.WaitForCalls(chrome, 1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(L" \"" + url + L"\""), std::wstring::npos) << lines[0];
    const std::vector<starttest::RecordedStart> starts = Recorders::Starts(chrome);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_NE(starts[0].parentProcessId, GetCurrentProcessId()) << "started by the installer, elevated";
    const std::vector<starttest::ShellCall> calls = m_shell.Calls();
    ASSERT_EQ(calls.size(), 1u) << "the installer itself starts nothing";
    EXPECT_TRUE(calls[0].desktop);
    EXPECT_EQ(calls[0].file, chrome);
    EXPECT_EQ(calls[0].params, L"\"" + url + L"\"");
    EXPECT_EQ(calls[0].directory, SystemFolder()) << "never the installer's own working folder";
    EXPECT_EQ(calls[0].show, SW_SHOWNOACTIVATE);
    EXPECT_GT(std::stoi(GetTrackValue("installpageopencode")), 32) << "the shell's answer for a started program";
    EXPECT_FALSE(GetTrackValue("installpageopentime").empty());
}

TEST_F(BrowsersTest, WithoutABrowserTheDesktopShellOpensTheAddressAndUntrackedCallsLeaveTheTrackValues)
{
    SetTrackString("installpageopencode", L"untouched");
    const std::wstring url = L"https://thanks.example.test/done";

    EXPECT_TRUE(OpenUrlInBrowser(url, false));

    const std::vector<starttest::ShellCall> calls = m_shell.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].desktop);
    EXPECT_EQ(calls[0].file, url);
    EXPECT_EQ(calls[0].params, L"");
    EXPECT_EQ(calls[0].directory, SystemFolder());
    EXPECT_EQ(calls[0].show, SW_SHOWNOACTIVATE);
    EXPECT_EQ(GetTrackValue("installpageopencode"), "untouched");
}

TEST_F(BrowsersTest, DesktopShellFailureIsReportedAsFalseAndTracked)
{
    const std::wstring chrome = m_recorders.Install(L"chrome.exe");
    for (bool browser : {false, true}) {
        SCOPED_TRACE(browser ? "with a browser" : "without a browser");
        BrowserRegistrations registrations;
        if (browser) registrations.SetAppPath(L"chrome.exe", View::Own, chrome);
        // Nothing is allowed through: the guard answers every call with its failure.
        ShellGuard failing(L"Z:\\nothing-runs\\", SE_ERR_NOASSOC);
        EXPECT_FALSE(OpenUrlInBrowser(L"https://thanks.example.test/", true));
        EXPECT_LE(std::stoi(GetTrackValue("installpageopencode")), 32);
        ASSERT_EQ(failing.Calls().size(), 1u) << "no second road after the desktop's shell failed";
        EXPECT_TRUE(failing.Calls()[0].desktop);
    }
    EXPECT_TRUE(Recorders::Starts(chrome).empty());
}

// Where no desktop shell answers, the installer opens a page itself only
// where nothing the user's unelevated programs can change would run with its
// rights: run elevated, the current user's own folders count as changeable
// (a browser registered under the user's classes, as Opera's command may be,
// lies in the user's own folders), and the handler of a bare address, which
// cannot be judged, is not started at all. The log says who may change a
// refused browser.
TEST_F(BrowsersTest, WithoutADesktopShellAnElevatedRunStartsNoBrowserFromAUserChangeableFolderAndNoHandler)
{
    const std::wstring own = m_recorders.Install(L"chrome.exe");
    Recorders openRecorders;
    const std::wstring open = openRecorders.Install(L"opera.exe");
    ASSERT_TRUE(testsupport::OpenToEveryone(openRecorders.Folder()));
    const std::wstring url = L"https://privacy.example.test/policy";
    enum class Browser { None, OwnChrome, OpenOpera };
    struct Case {
        const char* name;
        bool elevated;
        Browser browser;
        bool installerStarts;  // the installer's own shell call is made
        const char* logged;    // for a refusal
    };
    const char kOwn[] = "is the current user's own, changeable by the user's unelevated programs";
    const char kOther[] = "may be changed by another account";
    const char kHandler[] = "no desktop shell and the installer runs elevated";
    const Case cases[] = {
        {"elevated, browser in the user's own folder", true, Browser::OwnChrome, false, kOwn},
        {"elevated, Opera's command naming a folder open to all", true, Browser::OpenOpera, false, kOther},
        {"elevated, no browser: the address's handler", true, Browser::None, false, kHandler},
        {"not elevated, browser in the user's own folder", false, Browser::OwnChrome, true, ""},
        {"not elevated, Opera's command naming a folder open to all", false, Browser::OpenOpera, false, kOther},
        {"not elevated, no browser: the address's handler", false, Browser::None, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::CapturedLog log;
        starttest::ElevationAs elevation(c.elevated);
        BrowserRegistrations registrations;
        if (c.browser == Browser::OwnChrome) registrations.SetAppPath(L"chrome.exe", View::Own, own);
        if (c.browser == Browser::OpenOpera) registrations.SetOperaCommand(L"\"" + open + L"\" %1");
        ShellGuard shell(m_recorders.Folder());
        shell.WithoutDesktopShell();
        SetTrackInt("installpageopencode", -7);

        EXPECT_EQ(OpenUrlInBrowser(url, true), c.installerStarts);

        const std::vector<starttest::ShellCall> calls = shell.Calls();
        ASSERT_EQ(calls.size(), c.installerStarts ? 2u : 1u);
        EXPECT_TRUE(calls[0].desktop);
        if (c.installerStarts) {
            EXPECT_FALSE(calls[1].desktop);
            EXPECT_FALSE(calls[1].process);
            EXPECT_EQ(calls[1].file, c.browser == Browser::None ? url : own);
            EXPECT_EQ(calls[1].directory, SystemFolder());
        } else {
            EXPECT_EQ(GetTrackValue("installpageopencode"), std::to_string(SE_ERR_ACCESSDENIED));
            EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
        }
    }
    EXPECT_EQ(m_recorders.WaitForCalls(own, 1).size(), 1u);
    ASSERT_EQ(Recorders::Starts(own).size(), 1u) << "only the run that is not elevated starts it";
    EXPECT_EQ(Recorders::Starts(own)[0].parentProcessId, GetCurrentProcessId());
    EXPECT_TRUE(Recorders::Starts(open).empty()) << "a program others may change ran";
}

// A browser that passes the judgement (its folder and the system folder kept
// by administrators alone, as on Windows) is created by an elevated run
// itself when no desktop shell answers, with its quoted path and the quoted
// address as its command line: no association decides what runs.
TEST_F(BrowsersTest, WithoutADesktopShellAnElevatedRunCreatesAJudgedBrowserItself)
{
    const std::wstring chrome = m_recorders.Install(L"chrome.exe");
    m_registrations.SetAppPath(L"chrome.exe", View::Own, chrome);
    starttest::AdministratorsOnlyFolders kept({m_recorders.Folder(), SystemFolder()});
    starttest::ElevationAs elevation(true);
    m_shell.WithoutDesktopShell();
    const std::wstring url = L"https://privacy.example.test/policy?a=1&b=two words";

    EXPECT_TRUE(OpenUrlInBrowser(url, true));

    const std::vector<starttest::ShellCall> calls = m_shell.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[0].desktop);
    EXPECT_TRUE(calls[1].process) << "an elevated run reached the shell's associations";
    EXPECT_EQ(calls[1].file, chrome);
    EXPECT_EQ(calls[1].params, L"\"" + chrome + L"\" \"" + url + L"\"");
    EXPECT_EQ(calls[1].directory, SystemFolder());
    EXPECT_EQ(calls[1].show, SW_SHOWNOACTIVATE);
    EXPECT_EQ(GetTrackValue("installpageopencode"), std::to_string(kStartedByInstaller));
    const std::vector<std::wstring> lines = m_recorders.WaitForCalls(chrome, 1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], L"\"" + chrome + L"\" \"" + url + L"\"");
}

// Opera's command lies in the classes, which Windows shows an elevated
// program merged with the user's own (the user's keys first), and which the
// user's unelevated programs write. An elevated run reads the machine's
// classes alone: a command planted in the user's classes is never read,
// even one naming a program the judgement would pass; a run that is not
// elevated reads the classes view as before.
TEST_F(BrowsersTest, AnElevatedRunReadsOperasCommandFromTheMachinesClassesAlone)
{
    const std::wstring machine = m_recorders.Install(L"opera.exe");
    Recorders planted;
    const std::wstring user = planted.Install(L"opera.exe");
    starttest::AdministratorsOnlyFolders kept({planted.Folder(), m_recorders.Folder(), SystemFolder()});
    starttest::UserClassesFirst merged;
    struct Case {
        const char* name;
        bool elevated;
        bool inMachineClasses;
        bool inUserClasses;
        std::wstring expected;
    };
    const Case cases[] = {
        {"elevated, the user's classes alone", true, false, true, L""},
        {"elevated, both", true, true, true, machine},
        {"elevated, the machine's classes alone", true, true, false, machine},
        {"not elevated, the user's classes", false, false, true, user},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        starttest::ElevationAs elevation(c.elevated);
        BrowserRegistrations registrations;
        if (c.inMachineClasses) registrations.SetOperaCommand(L"\"" + machine + L"\" %1");
        if (c.inUserClasses) registrations.SetUserOperaCommand(L"\"" + user + L"\" %1");
        EXPECT_EQ(GetPriorityBrowserPath(), c.expected);
    }
    // Whole, with no desktop shell: the planted program never runs.
    starttest::ElevationAs elevation(true);
    BrowserRegistrations registrations;
    registrations.SetUserOperaCommand(L"\"" + user + L"\" %1");
    m_shell.WithoutDesktopShell();
    EXPECT_FALSE(OpenUrlInBrowser(L"https://privacy.example.test/policy", false));
    for (const starttest::ShellCall& call : m_shell.Calls()) EXPECT_NE(call.file, user);
    EXPECT_TRUE(Recorders::Starts(user).empty()) << "the user's classes chose what ran";
}

// Server text reaches the browser as one argument: a quote would end it early
// and let the rest through as further arguments. Anything but a web address
// would reach the shell as a file, share or program to open.
TEST_F(BrowsersTest, AddressesWithQuotesOrControlCharactersAndOtherThanWebAddressesAreRefused)
{
    const std::wstring chrome = m_recorders.Install(L"chrome.exe");
    const std::wstring refused[] = {
        L"",
        L"https://x.test/\" --load-extension=C:\\evil",
        L"https://x.test/a\nb",
        L"https://x.test/a\tb",
        std::wstring(L"https://x.test/a") + L'\0' + L"b",
        L"https://x.test/a\x7f",
        L"C:\\Windows\\System32\\calc.exe",
        L"\\\\server\\share\\run.exe",
        L"file:///C:/Windows/win.ini",
        L"vqapplaunch://x",
    };
    for (bool browser : {true, false}) {
        BrowserRegistrations registrations;
        if (browser) registrations.SetAppPath(L"chrome.exe", View::Own, chrome);
        for (const std::wstring& url : refused) {
            EXPECT_FALSE(OpenUrlInBrowser(url, false)) << UnicodeToAnsi(url);
        }
    }
    EXPECT_TRUE(m_shell.Calls().empty());
}

}  // namespace
