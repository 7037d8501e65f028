// How a run ends: every close path of every page ends it once, with the close
// type the user caused in the one track report the substitute receives, the
// installer's desktop shortcut made or removed, and the analytics sent before
// the run is over; the download page only hides to the tray; a success starts
// the product and opens the finish pages.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <thread>

#include "foundation/system/text_convert.h"
#include "services/analytics/analytics_mgr.h"
#include "services/track/track_records.h"
#include "uiframework/controls/edit.h"
#include "tests/app/main_window/results_fixture.h"
#include "tests/app/startup/self_child.h"
#include "tests/services/support/web_services.h"
#include "tests/support/local_server.h"

namespace mainwindowtest {
namespace {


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

// The close button, Alt+F4, the tray's exit, and another program's close
// request (taskkill without /F sends WM_CLOSE).
enum class Close { Button, AltF4, TrayExit, Message };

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
    case Close::Message:
        PostMessageW(window, WM_CLOSE, 0, 0);
        break;
    }
}

const char* Name(Close close)
{
    return close == Close::Button ? "close button"
           : close == Close::AltF4 ? "Alt+F4"
           : close == Close::TrayExit ? "tray exit"
                                      : "WM_CLOSE";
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
        {false, Close::Message, L"cancel_download_not_started", CLOSETYPE_START_PAGE, true},
        {true, Close::Button, nullptr, CLOSETYPE_FAILED_PAGE_CLOSE, true},
        {true, Close::Message, nullptr, CLOSETYPE_FAILED_PAGE_CLOSE, true},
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
            Request(Close::Message, Hwnd());
            Pump(300);
            if (c.question) {
                EXPECT_EQ(confirm.Texts(), std::vector<std::wstring>{lang->GetString(c.question)});
            } else {
                EXPECT_EQ(confirm.Answered(), 0);
            }
        }
        EXPECT_EQ(IsWindowVisible(Hwnd()) == FALSE, c.hidden);
        // The run ends through its closing sequence, never by a destroyed window.
        EXPECT_TRUE(IsWindow(Hwnd()));
        EXPECT_TRUE(engine->RemovalsReturned());
        // Every page but the download page leaves the installer on the desktop.
        EXPECT_TRUE(ShortcutExists());
        ExpectOneReport(c.closeType);
    }
}

// Two endings of one run, the user's and a worker thread's: the first close
// type stays, and the run's exit is posted once.
TEST_F(ClosingTest, ASecondEndingChangesNeitherTheCloseTypeNorTheExit)
{
    OpenWithEngine();
    Window().EndRun(CLOSETYPE_START_PAGE);
    std::thread([this] { Window().EndRun(CLOSETYPE_TRAY_EXIT); }).join();
    Window().EndRun(CLOSETYPE_FAILED_PAGE_CLOSE);
    EXPECT_EQ(GetTrackValue("closetype"), std::to_string(CLOSETYPE_START_PAGE));
    int exits = 0;
    MSG msg;
    while (PeekMessageW(&msg, Hwnd(), WM_EXIT_APP, WM_EXIT_APP, PM_REMOVE)) ++exits;
    EXPECT_EQ(exits, 1);
    PostMessageW(Hwnd(), WM_EXIT_APP, 0, 0);
    ExpectOneReport(CLOSETYPE_START_PAGE);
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
    // Another program's close request goes the same way.
    Request(Close::Message, Hwnd());
    Pump(300);
    EXPECT_TRUE(IsWindow(Hwnd()));
    EXPECT_FALSE(IsWindowVisible(Hwnd()));
    EXPECT_EQ(shell.Calls("add").size(), 2u);
    Request(Close::TrayExit, Hwnd());
    Pump(300);
    EXPECT_FALSE(Window().IsStopping());
    EXPECT_EQ(engine->Commands().size(), mgr->tasks.size()) << "no task was removed";

    // The run ends only with the application, and the shortcut goes then.
    CloseAndForget();
    EXPECT_FALSE(ShortcutExists());
}

// taskkill without /F sends WM_CLOSE to every top-level window of the
// process, the mask included: the window hides to the tray as before, and
// brought back it shows the mask with its button again.
TEST_F(ClosingTest, AnotherProgramsCloseRequestLeavesTheMaskToComeBackWithTheWindow)
{
    ShellCallRecorder shell;
    OpenWithEngine();
    StartDownloads();
    const HWND mask = FindProcessWindow(L"ixo_mask");
    ASSERT_NE(mask, nullptr) << "no mask over the download page";
    PostMessageW(Hwnd(), WM_CLOSE, 0, 0);
    PostMessageW(mask, WM_CLOSE, 0, 0);
    Pump(300);
    EXPECT_FALSE(IsWindowVisible(Hwnd())) << "the download page hides to the tray";
    ASSERT_TRUE(IsWindow(mask)) << "the close request destroyed the mask";
    EXPECT_FALSE(IsWindowVisible(mask));

    PostMessageW(Hwnd(), WM_COMMAND, IDM_TRAY_OPEN, 0);
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(Hwnd()) && IsWindowVisible(mask); }, 10000))
        << "the window came back without its mask";
    SkinUI::WindowImplBase* maskWindow = WindowObject(mask);
    ASSERT_NE(maskWindow, nullptr);
    SkinUI::CControlUI* minimise = maskWindow->GetPaintManager().FindControl(L"btn_minimal");
    ASSERT_NE(minimise, nullptr);
    EXPECT_TRUE(minimise->IsVisible());
    SaveMaskedPicture(Hwnd(), mask, "main_download_page_restored.png");

    // Its minimise button still hides the window to the tray.
    ClickIn(mask, L"btn_minimal");
    Pump(300);
    EXPECT_FALSE(IsWindowVisible(Hwnd()));
    EXPECT_FALSE(Window().IsStopping());
    EXPECT_EQ(shell.Calls("add").size(), 2u);
    CloseAndForget();
}

TEST_F(ClosingTest, ASuccessStartsTheProductOpensTheFinishPagesAndEndsTheRun)
{
    ShellCallRecorder shell;
    WindowOptions options;
    options.product["Url_Jump"] = "https://ixo-web.test/quillory/welcome";
    OpenWithEngine(options);
    StartDownloads();
    const HWND mask = FindProcessWindow(L"ixo_mask");
    ASSERT_NE(mask, nullptr);
    const std::vector<std::wstring> calls = InstallSucceeds();
    EXPECT_FALSE(IsWindowVisible(mask)) << "the mask stays over the started product";
    // The installed package is deleted.
    EXPECT_FALSE(Task(kProduct).filePath.empty());
    EXPECT_EQ(GetFileAttributesW(Task(kProduct).filePath.c_str()), INVALID_FILE_ATTRIBUTES);
    ASSERT_EQ(calls.size(), 3u) << testing::PrintToString(calls);
    EXPECT_NE(calls[0].find(L"Quillory.exe"), std::wstring::npos) << WideToUtf8(calls[0]);
    EXPECT_NE(calls[1].find(L"https://ixo-web.test/quillory/welcome?client_sign="), std::wstring::npos)
        << WideToUtf8(calls[1]);
    EXPECT_NE(calls[2].find(L"/thank-you?client_sign="), std::wstring::npos) << WideToUtf8(calls[2]);
    const std::vector<ShellCall> taskbar = shell.Calls("taskbar");
    ASSERT_FALSE(taskbar.empty());
    EXPECT_EQ(taskbar.back().state, TBPF_NORMAL);
    EXPECT_EQ(taskbar.back().value, 100);

    ExpectOneReport(CLOSETYPE_INSTALLED);
}

// ---- the member-benefit offer of the start page ---------------------------------

class RedeemTest : public ClosingTest {
protected:
    // The substitute offers free member benefits (type 2) to this window.
    void OpenWithOffer()
    {
        WindowOptions options;
        options.prepareManager = [this](IxoMgr&) { api = std::make_unique<SubstituteApi>(token); };
        OpenWithEngine(options);
        ASSERT_EQ(mgr->redeemClient.GetOfferType(), 2);
    }

    std::unique_ptr<SubstituteApi> api;
};

bool ControlVisible(HWND window, const wchar_t* name)
{
    SkinUI::WindowImplBase* object = WindowObject(window);
    SkinUI::CControlUI* control = object ? object->GetPaintManager().FindControl(name) : nullptr;
    return control && control->IsVisible();
}

TEST_F(RedeemTest, TheBoxShowsItsTextsInItsOwnOrderAndNamesWhatIsWrongWithTheAddress)
{
    OpenWithOffer();
    struct Hint {
        const wchar_t* typed;
        const wchar_t* key;
    } const hints[] = {
        {L"", L"please_input_email"},
        {L"a@b", L"please_input_correct_email"},
        {L"ccccccccccccccccccccccccccccccccccccccccccccc.de", L"email_long_than_50"},  // 51 in all
    };
    std::vector<std::wstring> shown;
    std::wstring tip, greyHint, content, ok, cancel;
    BoxAnswer redeem(L"ixo_redeembox", {L"btn_cancel"}, [&](HWND box) {
        tip = ControlText(box, L"lbl_tip");
        content = ControlText(box, L"lbl_content");
        ok = ControlText(box, L"btn_ok");
        cancel = ControlText(box, L"btn_cancel");
        auto* email = static_cast<SkinUI::CEditUI*>(WindowObject(box)->GetPaintManager().FindControl(L"edit_email"));
        greyHint = email->GetTipValue().GetData();
        for (const Hint& hint : hints) {
            if (*hint.typed) {
                EXPECT_TRUE(TypeIn(box, L"edit_email", hint.typed));
            }
            ClickIn(box, L"btn_ok");
            EXPECT_TRUE(ControlVisible(box, L"lbl_error_tip"));
            EXPECT_FALSE(ControlVisible(box, L"lbl_tip"));
            shown.push_back(ControlText(box, L"lbl_error_tip"));
        }
    });
    Click(L"btn_close");
    ASSERT_TRUE(PumpUntil([this] { return Window().IsStopping(); }));

    EXPECT_EQ(tip, lang->GetString(L"redeem_tip"));
    EXPECT_EQ(greyHint, lang->GetString(L"email_address"));
    EXPECT_EQ(content, mgr->GetRedeemContent());
    EXPECT_EQ(ok, lang->GetString(L"continue_to_install"));
    EXPECT_EQ(cancel, lang->GetString(L"give_up"));
    ASSERT_EQ(shown.size(), 3u);
    for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], lang->GetString(hints[i].key)) << i;

    // Giving the offer up leaves the start page.
    ExpectOneReport(CLOSETYPE_START_PAGE);
}

TEST_F(RedeemTest, GoingOnStartsTheInstallAndTheClaimsAnswerShowsInTheMask)
{
    struct Case {
        int code;
        const wchar_t* tip;  // null: none
    } const cases[] = {
        {0, nullptr},
        {366001, L"redeem_tip_not_again"},
        {10022, L"redeem_tip_fail"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "the claim answers " << c.code);
        OpenWithOffer();
        if (c.code != 0) {
            ASSERT_TRUE(testsupport::ScriptReply(token, "/v1/product/downloader/recovery/9007199254740993/apply",
                                                 "{\"code\":" + std::to_string(c.code) + ",\"msg\":\"no\"}"));
        }
        {
            // Without the agreement ticked, the privacy box asks for it first.
            BoxAnswer consent(L"ixo_privacybox", {L"btn_agree_install"});
            BoxAnswer redeem(L"ixo_redeembox", {L"btn_ok"},
                             [](HWND box) { EXPECT_TRUE(TypeIn(box, L"edit_email", L"user@example.com")); });
            Click(L"btn_close");
            ASSERT_TRUE(PumpUntil([&] { return consent.Answered() == 1; }));
        }
        ASSERT_TRUE(PumpUntil([this] { return engine->Adds(kProduct) == 1; })) << "the install did not start";
        EXPECT_TRUE(Visible(L"lay_download"));
        EXPECT_FALSE(Window().IsStopping());
        const std::string finished = "[INFO] WM_APPLY_FINISH nErr = " + std::to_string(c.code);
        ASSERT_TRUE(PumpUntil([&] { return LogSince().find(finished) != std::string::npos; }));
        const HWND mask = FindProcessWindow(L"ixo_mask");
        ASSERT_NE(mask, nullptr);
        if (c.tip) {
            EXPECT_EQ(ControlText(mask, L"lbl_tips"), lang->GetString(c.tip));
            EXPECT_TRUE(ControlVisible(mask, L"lbl_tips"));
        } else {
            EXPECT_FALSE(ControlVisible(mask, L"lbl_tips"));
        }
        CloseAndForget();
        api.reset();
    }
}

// ---- the analytics of a closing run, in a process of its own ---------------------
//
// The analytics layer starts and stops once per process: the closing test
// runs in a child, whose analytics go to the substitute's collector.

const wchar_t kAnalyticsMode[] = L"closing-analytics";
const wchar_t kPrivacyAnalyticsMode[] = L"privacy-cancel-analytics";

using ClosingChild = ClosingTest;

// The process's analytics, to a collector that answers each batch half a
// second late: the run's last events are still waiting to go when the user
// leaves. Its id at the substitute.
std::string CollectLateAnalytics()
{
    const testsupport::LocalServer& server = testsupport::LocalServer::Get();
    const std::string collector = testsupport::UniqueToken("mw-close-analytics");
    AnalyticsMgr::GetInstance()->Init({"https://localhost:" + std::to_string(server.Port("analytics")) + "/x/id=" +
                                       collector + ",stall=0.5/sa?project=UA_Ixo_Web"},
                                      "main-window-tests", "UA-Ixo-Web", false);
    return collector;
}

// Whether the collector holds the click of that button of "stop_downloading".
bool CollectedClick(const std::string& collector, const std::string& button)
{
    for (const testsupport::JournalEntry& entry :
         testsupport::LocalServer::Get().Journal("id=" + collector + ",", "analytics")) {
        for (const std::string& note : entry.notes) {
            if (note.find("\"downloader_click\"") != std::string::npos &&
                note.find("\"" + button + "\"") != std::string::npos) {
                return true;
            }
        }
    }
    return false;
}

TEST_F(ClosingChild, SendsTheClosesAnalyticsBeforeTheRunEnds)
{
    if (startuptest::ChildMode() != kAnalyticsMode) GTEST_SKIP() << "runs as a child of ClosingTest";
    const std::string collector = CollectLateAnalytics();
    OpenOnPage(false);
    BoxAnswer leave(L"ixo_messagebox", {L"btn_gray"});
    Request(Close::Button, Hwnd());
    // The closing sequence runs inside this thread's message delivery: once
    // the window stops, it is over, the analytics flush included.
    ASSERT_TRUE(PumpUntil([this] { return Window().IsStopping(); }));
    EXPECT_TRUE(CollectedClick(collector, "stop_downloading_yes"))
        << "the leave click was not at the collector when the run ended";
}

// The privacy-mode download cancelled from its confirmation.
TEST_F(ClosingChild, SendsThePrivacyCancelsAnalyticsBeforeTheRunEnds)
{
    if (startuptest::ChildMode() != kPrivacyAnalyticsMode) GTEST_SKIP() << "runs as a child of ClosingTest";
    const std::string collector = CollectLateAnalytics();
    WindowOptions options;
    options.product["PrivacyPost"] = "1";
    OpenWithEngine(options);
    ASSERT_TRUE(PumpUntil([this] { return engine->Adds(kProduct) == 1; })) << "no download started";
    const HWND mask = FindProcessWindow(L"ixo_mask");
    ASSERT_NE(mask, nullptr);
    BoxAnswer leave(L"ixo_messagebox", {L"btn_gray"});
    ClickIn(mask, L"btn_close");
    ASSERT_TRUE(PumpUntil([this] { return Window().IsStopping(); }));
    EXPECT_TRUE(CollectedClick(collector, "stop_downloading_yes"))
        << "the cancel's click was not at the collector when the run ended";
}

TEST_F(ClosingTest, SendsTheClosesAnalyticsBeforeTheRunEnds)
{
    for (const wchar_t* mode : {kAnalyticsMode, kPrivacyAnalyticsMode}) {
        SCOPED_TRACE(WideToUtf8(mode));
        const startuptest::ChildRun run = startuptest::RunChild(mode, L"ClosingChild.*", L"", 120000);
        ASSERT_TRUE(run.started);
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(run.exitCode, 0u) << "the child's test failed";
    }
}

}  // namespace
}  // namespace mainwindowtest
