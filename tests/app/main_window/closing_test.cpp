// How a run ends: every close path of every page ends it once, with the close
// type the user caused in the one track report the substitute receives, the
// installer's desktop shortcut made or removed, and the analytics sent before
// the run is over; the download page only hides to the tray; a success starts
// the product and opens the finish pages.
#include <gtest/gtest.h>

#include <shlobj.h>

#include "foundation/system/text_convert.h"
#include "services/analytics/analytics_mgr.h"
#include "tests/app/main_window/results_fixture.h"
#include "tests/app/startup/self_child.h"
#include "tests/support/local_server.h"

namespace mainwindowtest {
namespace {

const int kProduct = 10482;

// The installer's shortcut on the desktop, named after this program.
std::wstring DesktopShortcut()
{
    wchar_t desktop[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, 0, desktop))) return std::wstring();
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring path = self;
    return std::wstring(desktop) + L"\\" + path.substr(path.rfind(L'\\') + 1) + L".lnk";
}

bool ShortcutExists()
{
    return GetFileAttributesW(DesktopShortcut().c_str()) != INVALID_FILE_ATTRIBUTES;
}

class ClosingTest : public EngineWindowTest {
protected:
    void TearDown() override
    {
        EngineWindowTest::TearDown();
        DeleteFileW(DesktopShortcut().c_str());
    }

    void OpenOnPage(bool failedPage)
    {
        OpenWithEngine();
        if (!failedPage) return;
        StartDownloads();
        engine->CompleteWith(kProduct, "exit=2");
        ASSERT_TRUE(engine->Download(kProduct));
        ASSERT_TRUE(PumpUntil([this] { return Visible(L"lay_failed"); }, 30000));
    }
};

enum class Close { Button, AltF4, TrayExit };

void Request(Close close, HWND window)
{
    switch (close) {
    case Close::Button:
        ClickIn(window, L"btn_close");
        break;
    case Close::AltF4:
        PostAltF4(window);
        break;
    case Close::TrayExit:
        PostMessageW(window, WM_COMMAND, IDM_TRAY_EXIT, 0);
        break;
    }
}

const char* Name(Close close)
{
    return close == Close::Button ? "close button" : close == Close::AltF4 ? "Alt+F4" : "tray exit";
}

TEST_F(ClosingTest, EachClosePathEndsTheRunOnceWithItsCloseType)
{
    struct Case {
        bool failedPage;
        Close close;
        const wchar_t* question;  // the confirmation's text, answered with its grey button
        int closeType;
        bool hidden;
    } const cases[] = {
        {false, Close::Button, L"cancel_download_not_started", CLOSETYPE_START_PAGE, true},
        {false, Close::AltF4, L"tipmsg_close", CLOSETYPE_START_PAGE, true},
        {false, Close::TrayExit, L"tipmsg_close", CLOSETYPE_TRAY_EXIT, false},
        {true, Close::Button, nullptr, CLOSETYPE_FAILED_PAGE_CLOSE, true},
        {true, Close::AltF4, nullptr, CLOSETYPE_SYSTEM_CLOSE_FAILED, true},
        {true, Close::TrayExit, nullptr, CLOSETYPE_TRAY_EXIT, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.failedPage ? "failed page, " : "start page, ") << Name(c.close));
        DeleteFileW(DesktopShortcut().c_str());
        OpenOnPage(c.failedPage);
        {
            BoxAnswer confirm(L"ixo_messagebox", {L"btn_gray"});
            Request(c.close, Hwnd());
            ASSERT_TRUE(PumpUntil([this] { return Window().IsStopping(); }));
            // Whatever else asks to end the run now changes nothing.
            Request(Close::TrayExit, Hwnd());
            Request(Close::AltF4, Hwnd());
            Pump(300);
            if (c.question) {
                EXPECT_EQ(confirm.Texts(), std::vector<std::wstring>{lang->GetString(c.question)});
            } else {
                EXPECT_EQ(confirm.Answered(), 0);
            }
        }
        EXPECT_EQ(IsWindowVisible(Hwnd()) == FALSE, c.hidden);
        EXPECT_TRUE(engine->RemovalsReturned());
        // Every page but the download page leaves the installer on the desktop.
        EXPECT_TRUE(ShortcutExists());
        CloseAndForget();
        const auto reports = TrackReports();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].Value("closetype"), std::to_string(c.closeType));
    }
}

TEST_F(ClosingTest, AConfirmationAnsweredWithItsMainButtonKeepsTheStartPage)
{
    for (const Close close : {Close::AltF4, Close::TrayExit}) {
        SCOPED_TRACE(Name(close));
        OpenOnPage(false);
        BoxAnswer stay(L"ixo_messagebox", {L"btn_ok"});
        Request(close, Hwnd());
        ASSERT_TRUE(PumpUntil([&] { return stay.Answered() == 1; }));
        Pump(300);
        EXPECT_FALSE(Window().IsStopping());
        EXPECT_TRUE(IsWindowVisible(Hwnd()));
        EXPECT_TRUE(Visible(L"lay_before"));
        CloseAndForget();
    }
}

TEST_F(ClosingTest, TheDownloadPageOnlyHidesToTheTray)
{
    ShellCallRecorder shell;
    OpenWithEngine();
    StartDownloads();
    ASSERT_TRUE(testsupport::WriteFileBytes(DesktopShortcut(), "an earlier shortcut"));
    Request(Close::AltF4, Hwnd());
    Pump(300);
    EXPECT_FALSE(IsWindowVisible(Hwnd()));
    EXPECT_EQ(shell.Calls("add").size(), 1u);
    Request(Close::TrayExit, Hwnd());
    Pump(300);
    EXPECT_TRUE(IsWindowVisible(Hwnd()));
    EXPECT_EQ(shell.Calls("delete").size(), 1u);
    EXPECT_FALSE(Window().IsStopping());
    EXPECT_EQ(engine->Commands().size(), mgr->tasks.size()) << "no task was removed";

    // The run ends only with the application, and the shortcut goes then.
    CloseAndForget();
    EXPECT_FALSE(ShortcutExists());
}

TEST_F(ClosingTest, ASuccessStartsTheProductOpensTheFinishPagesAndEndsTheRun)
{
    ShellCallRecorder shell;
    WindowOptions options;
    options.product["Url_Jump"] = "https://ixo-web.test/quillory/welcome";
    OpenWithEngine(options);
    StartDownloads();
    Shell().Clear();
    engine->CompleteWith(kProduct, "exit=0");
    ASSERT_TRUE(engine->Download(kProduct));
    ASSERT_TRUE(PumpUntil([this] { return Window().IsStopping(); }, 30000));

    EXPECT_FALSE(IsWindowVisible(Hwnd()));
    const std::vector<std::wstring> calls = Shell().Calls();
    ASSERT_EQ(calls.size(), 3u) << testing::PrintToString(calls);
    EXPECT_NE(calls[0].find(L"Quillory.exe"), std::wstring::npos) << WideToUtf8(calls[0]);
    EXPECT_NE(calls[1].find(L"https://ixo-web.test/quillory/welcome?client_sign="), std::wstring::npos)
        << WideToUtf8(calls[1]);
    EXPECT_NE(calls[2].find(L"/thank-you?client_sign="), std::wstring::npos) << WideToUtf8(calls[2]);
    const std::vector<ShellCall> taskbar = shell.Calls("taskbar");
    ASSERT_FALSE(taskbar.empty());
    EXPECT_EQ(taskbar.back().state, TBPF_NORMAL);
    EXPECT_EQ(taskbar.back().value, 100);

    CloseAndForget();
    const auto reports = TrackReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].Value("closetype"), std::to_string(CLOSETYPE_INSTALLED));
}

// ---- the analytics of a closing run, in a process of its own ---------------------
//
// The analytics layer starts and stops once per process: the closing test
// runs in a child, whose analytics go to the substitute's collector.

const wchar_t kAnalyticsMode[] = L"closing-analytics";

using ClosingChild = ClosingTest;

TEST_F(ClosingChild, SendsTheClosesAnalyticsBeforeTheRunEnds)
{
    if (startuptest::ChildMode() != kAnalyticsMode) GTEST_SKIP() << "runs as a child of ClosingTest";
    const testsupport::LocalServer& server = testsupport::LocalServer::Get();
    // A collector that answers each batch a second late: the run's last
    // events are still waiting to go when the user leaves.
    const std::string collector = testsupport::UniqueToken("mw-close-analytics");
    AnalyticsMgr::GetInstance()->Init({"https://localhost:" + std::to_string(server.Port("analytics")) + "/x/id=" +
                                       collector + ",stall=1/sa?project=UA_Ixo_Web"},
                                      "main-window-tests", "UA-Ixo-Web", false);
    OpenOnPage(false);
    BoxAnswer leave(L"ixo_messagebox", {L"btn_gray"});
    Request(Close::Button, Hwnd());
    // The closing sequence runs inside this thread's message delivery: once
    // the window stops, it is over, the analytics flush included.
    ASSERT_TRUE(PumpUntil([this] { return Window().IsStopping(); }));
    bool sent = false;
    for (const testsupport::JournalEntry& entry : server.Journal("id=" + collector + ",", "analytics")) {
        for (const std::string& note : entry.notes) {
            sent = sent || (note.find("\"downloader_click\"") != std::string::npos &&
                            note.find("\"stop_downloading_yes\"") != std::string::npos);
        }
    }
    EXPECT_TRUE(sent) << "the leave click was not at the collector when the run ended";
}

TEST_F(ClosingTest, SendsTheClosesAnalyticsBeforeTheRunEnds)
{
    const startuptest::ChildRun run =
        startuptest::RunChild(kAnalyticsMode, L"ClosingChild.*", L"", 120000);
    ASSERT_TRUE(run.started);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exitCode, 0u) << "the child's test failed";
}

}  // namespace
}  // namespace mainwindowtest
