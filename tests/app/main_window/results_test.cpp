// The end of each download and each installer run as the window takes it:
// retries within the run's budget of 8 and each failure category's limit,
// the full disk, the cancelled download, the failed page with its texts and
// buttons, and the error report that reaches the substitute with its ticket.
// Every engine report runs on a thread of its own while the window's thread
// waits without delivering messages, so a report that waited for the window
// fails the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "foundation/json/json_doc.h"
#include "foundation/system/text_convert.h"
#include "services/track/track_records.h"
#include "tests/app/main_window/results_fixture.h"
#include "services/webapi/api_hosts.h"
#include "tests/services/reporters/reporter_test_support.h"
#include "tests/services/support/web_services.h"
#include "tests/support/wait_until.h"

namespace mainwindowtest {
namespace {

const int kHelper = 20771;
const int kBound = 20772;

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

class ResultsTest : public EngineWindowTest {
protected:
    // The product's installer fails twice with the code that is tried again
    // once: the failed page.
    void OpenOnTheFailedPage(WindowOptions options = WindowOptions())
    {
        OpenWithEngine(options);
        StartDownloads();
        engine->CompleteWith(kProduct, "exit=2");
        ASSERT_TRUE(engine->Download(kProduct));
        ASSERT_TRUE(PumpUntil([this] { return Visible(L"lay_failed"); }, 30000));
    }

    bool Enabled(const wchar_t* name)
    {
        SkinUI::CControlUI* control = Find(name);
        return control && control->IsEnabled();
    }

    // The product, a dependent that must be installed and one that may fail.
    void OpenWithThreeTasks(WindowOptions options = WindowOptions())
    {
        options.product["Dependent"] = DependentItem(kHelper, "QuilloryHelper", true) +
                                       DependentItem(kBound, "QuilloryBound", false);
        OpenWithEngine(options);
    }
};

TEST_F(ResultsTest, EachDownloadResultIsTriedAgainEndsTheRunOrChangesNothing)
{
    struct Case {
        const char* what;
        int pid;
        int code;
        int retries;             // new hand-overs of the task
        int closeType;           // -1: the run goes on
        std::vector<DWORD> waits;
    } const cases[] = {
        {"a connection failure of the product", kProduct, 5, 1, -1, {}},
        {"a failure of a dependent that must be installed", kHelper, 5, 1, -1, {}},
        {"a cancel of a dependent that must be installed", kHelper, 13, 1, -1, {}},
        {"the product's cancel", kProduct, 13, 0, CLOSETYPE_USER_CANCELLED, {}},
        {"a failure of a dependent that may fail", kBound, 5, 0, -1, {}},
        {"a package that is there already", kProduct, 1, 0, -1, {5000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearWaits();
        OpenWithThreeTasks();
        StartDownloads();
        ASSERT_TRUE(engine->Fail(c.pid, c.code)) << "the report waited for the window's thread";
        if (c.retries > 0) {
            EXPECT_TRUE(PumpUntil([&] { return engine->Adds(c.pid) == 1 + c.retries; }));
        } else {
            Pump(2000);  // more than one pass of the install thread
        }
        EXPECT_EQ(engine->Adds(c.pid), 1 + c.retries) << testing::PrintToString(engine->Commands());
        EXPECT_TRUE(Visible(L"lay_download"));
        EXPECT_FALSE(Visible(L"lay_failed"));
        EXPECT_EQ(Waits(), c.waits);
        if (c.closeType >= 0) {
            EXPECT_TRUE(PumpUntil([this] { return Window().IsStopping(); }));
            ExpectOneReport(c.closeType);
        } else {
            EXPECT_FALSE(Window().IsStopping());
            CloseAndForget();
        }
    }
}

// A machine without a fixed drive to move the download to.
class NoDrives : public StorageVolumes {
public:
    std::vector<std::wstring> FixedDrives() const override { return {}; }
    uint64_t FreeBytes(const std::wstring&) const override { return 0; }
    std::wstring WindowsFolder() const override { return L"C:\\windows\\"; }
};

TEST_F(ResultsTest, AFullDiskMovesTheDownloadToAnotherFolderOrAsksAndIsTriedAgain)
{
    NoDrives noDrives;
    for (const bool roomElsewhere : {true, false}) {
        SCOPED_TRACE(roomElsewhere ? "room elsewhere" : "no drive to move to");
        OpenWithThreeTasks();
        StartDownloads();
        const std::wstring oldFolder = Task(kProduct).saveDir;
        if (!roomElsewhere) SetStorageVolumes(&noDrives);
        // The box runs on a thread of its own: the engine's report returns
        // while it is open.
        BoxAnswer answer(L"ixo_messagebox", {L"btn_close"});
        ASSERT_TRUE(engine->Fail(kProduct, 10)) << "the report waited for the box";
        EXPECT_TRUE(PumpUntil([this] { return engine->Adds(kProduct) == 2; }));
        SetStorageVolumes(&volumes);
        if (roomElsewhere) {
            EXPECT_EQ(answer.Answered(), 0);
            EXPECT_NE(LogSince().find("[INFO] downloading, change save folder=["), std::string::npos);
        } else {
            EXPECT_EQ(Task(kProduct).saveDir, oldFolder);
            EXPECT_EQ(answer.Texts(), std::vector<std::wstring>{lang->GetString(L"not_enough_disk_space")});
            const std::vector<DWORD> threads = answer.Threads();
            ASSERT_EQ(threads.size(), 1u);
            EXPECT_NE(threads[0], GetCurrentThreadId());
        }
        EXPECT_FALSE(Window().IsStopping());
        CloseAndForget();
    }
}

// A box whose thread is slow to end: its close takes a while.
WNDPROC g_slowBoxProcedure = nullptr;

LRESULT CALLBACK CloseSlowly(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE) Sleep(3000);
    return CallWindowProcW(g_slowBoxProcedure, hwnd, message, wParam, lParam);
}

// The disk-full question still open when the run ends is closed with it, and
// its thread has ended before the window says its threads are gone.
TEST_F(ResultsTest, TheDiskFullQuestionEndsWithTheRun)
{
    NoDrives noDrives;
    OpenWithEngine();
    StartDownloads();
    SetStorageVolumes(&noDrives);
    ASSERT_TRUE(engine->Fail(kProduct, 10));
    const bool asked = PumpUntil([] { return FindProcessWindow(L"ixo_messagebox") != nullptr; });
    SetStorageVolumes(&volumes);
    ASSERT_TRUE(asked) << "the disk-full question did not open";
    const HWND box = FindProcessWindow(L"ixo_messagebox");
    g_slowBoxProcedure =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CloseSlowly)));
    ASSERT_NE(g_slowBoxProcedure, nullptr);

    PostMessageW(Hwnd(), WM_EXIT_APP, 0, 0);
    ASSERT_TRUE(PumpUntil([this] { return Window().IsStopping(); }));
    ASSERT_TRUE(Window().WaitForWorkerThreads(20000));
    EXPECT_FALSE(IsWindow(box)) << "the box outlived the run";
    // The question's thread logs its answer before it ends.
    EXPECT_NE(LogSince().find("[WARN] downloading, close not enough disk space tip."), std::string::npos)
        << "the window's threads were reported ended while the question's thread ran";
    if (IsWindow(box)) ClickIn(box, L"btn_close");
}

TEST_F(ResultsTest, InstallFailuresAreTriedAgainAfterTheirDelayUpToTheirCategorysLimit)
{
    struct Case {
        int pid;
        int code;
        std::vector<DWORD> delays;  // one per retry
        bool failedPage;
    } const cases[] = {
        {kProduct, 2, {500}, true},                 // cancelled by the user: once
        {kProduct, 8, {5000, 10000, 10000}, true},  // refused: three times, 10 s at most
        {kProduct, 6, {1000, 2000}, true},          // an error: twice
        {kProduct, 99, {1000, 2000, 3000}, true},   // anything else: three times
        // A dependent that may fail is given up quietly, and the run goes on
        // to its success.
        {kBound, 99, {1000, 2000, 3000}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "task " << c.pid << " exit code " << c.code);
        ClearWaits();
        OpenWithThreeTasks();
        StartDownloads();
        const int runs = static_cast<int>(c.delays.size()) + 1;
        const std::string plan = "exit=" + std::to_string(c.code);
        // The dependents first, the product once they are through.
        for (const int pid : {kHelper, kBound}) {
            engine->CompleteWith(pid, pid == c.pid ? plan : "exit=0");
            ASSERT_TRUE(engine->Download(pid));
        }
        if (c.pid == kBound) {
            const std::string result = "[INFO] IxoWnd OnInstall, code=[" + std::to_string(c.code) + "].";
            EXPECT_TRUE(PumpUntil([&] { return Occurrences(LogSince(), result) == static_cast<size_t>(runs); }, 60000));
            Pump(2000);
            EXPECT_FALSE(Visible(L"lay_failed"));
        }
        engine->CompleteWith(kProduct, c.pid == kProduct ? plan : "exit=0");
        ASSERT_TRUE(engine->Download(kProduct));
        if (c.failedPage) {
            EXPECT_TRUE(PumpUntil([this] { return Visible(L"lay_failed"); }, 60000));
        } else {
            EXPECT_TRUE(PumpUntil([this] { return Window().IsStopping(); }, 60000));
        }
        EXPECT_EQ(engine->Adds(c.pid), runs);
        EXPECT_EQ(Task(c.pid).installRestartCount, runs - 1);
        EXPECT_EQ(Waits(), c.delays);
        if (c.failedPage) Click(L"btn_close");
        ExpectOneReport(c.failedPage ? CLOSETYPE_FAILED_PAGE_CLOSE : CLOSETYPE_INSTALLED);
    }
}

TEST_F(ResultsTest, EightRetriesOfDownloadsAndInstallsTogetherUseTheBudgetUpAndTheNextFailureGivesUp)
{
    ShellCallRecorder shell;
    OpenWithThreeTasks();
    StartDownloads();
    // Six download failures of two tasks, each pair failing together.
    for (int round = 1; round <= 3; ++round) {
        ASSERT_TRUE(engine->Fail(kProduct, 5));
        ASSERT_TRUE(engine->Fail(kHelper, 5));
        ASSERT_TRUE(PumpUntil([&] { return engine->Adds(kProduct) == 1 + round && engine->Adds(kHelper) == 1 + round; }))
            << "round " << round;
    }
    // Its category would allow the helper's installer three more runs; the
    // budget has room for two.
    engine->CompleteWith(kHelper, "exit=99");
    ASSERT_TRUE(engine->Download(kHelper));
    ASSERT_TRUE(PumpUntil([this] { return Visible(L"lay_failed"); }, 60000));

    EXPECT_EQ(engine->Adds(kProduct), 4);
    EXPECT_EQ(engine->Adds(kHelper), 6);
    EXPECT_EQ(Task(kHelper).downRestartCount, 3);
    EXPECT_EQ(Task(kHelper).installRestartCount, 2);
    EXPECT_EQ(Waits(), (std::vector<DWORD>{1000, 2000}));
    const std::string log = LogSince();
    EXPECT_NE(log.find("[INFO] IxoWnd OnFinished, retry=[6]."), std::string::npos);
    EXPECT_NE(log.find("[INFO] IxoWnd OnInstall, retry=[2/3], total_retry=[8]."), std::string::npos);
    EXPECT_NE(log.find("[WARN] IxoWnd OnInstall, last retry failed! category=[4], code=[99]"), std::string::npos);
    // One more failure of a download changes nothing now.
    ASSERT_TRUE(engine->Fail(kProduct, 5));
    Pump(1500);
    EXPECT_EQ(engine->Adds(kProduct), 4);

    // The failed page: the window visible again, the taskbar button in its
    // error state, set on the window's own thread.
    EXPECT_TRUE(IsWindowVisible(Hwnd()));
    EXPECT_FALSE(Visible(L"lay_download"));
    EXPECT_TRUE(Visible(L"lay_caption"));
    const std::vector<ShellCall> taskbar = shell.Calls("taskbar");
    ASSERT_FALSE(taskbar.empty());
    EXPECT_EQ(taskbar.back().state, TBPF_ERROR);
    EXPECT_EQ(taskbar.back().window, Hwnd());
    for (const ShellCall& call : taskbar) EXPECT_EQ(call.thread, GetCurrentThreadId());
}

TEST_F(ResultsTest, TheForkInstanceEndsItsRunInsteadOfShowingTheFailedPage)
{
    // The hidden instance installs the dependent left to it, at once.
    WindowOptions options;
    options.show = false;
    options.product["Dependent"] = DependentItem(kHelper, "QuilloryHelper", true, true);
    options.prepareManager = [](IxoMgr& m) { m.isForkInstance = true; };
    OpenWithEngine(options);
    ASSERT_TRUE(PumpUntil([this] { return engine->Adds(kHelper) == 1; }));
    EXPECT_EQ(engine->Adds(kProduct), 0);
    engine->CompleteWith(kHelper, "exit=2");
    ASSERT_TRUE(engine->Download(kHelper));
    ASSERT_TRUE(PumpUntil([this] { return Window().IsStopping(); }, 30000));
    EXPECT_EQ(engine->Adds(kHelper), 2);
    EXPECT_FALSE(Visible(L"lay_failed"));
    EXPECT_FALSE(IsWindowVisible(Hwnd()));
    ExpectOneReport(CLOSETYPE_DOWNLOAD_PAGE_LINK);
}

TEST_F(ResultsTest, TheFailedPageShowsItsTextsAndOpensTheDownloadAndHelpPages)
{
    WindowOptions options;
    options.product["InstallErrorUrl"] = "https://ixo-help.test/install-error";
    OpenOnTheFailedPage(options);
    SavePicture("main_failed_page.png");

    EXPECT_EQ(Text(L"lbl_title"), mgr->GetProductDisplayName());
    EXPECT_FALSE(mgr->GetProductDisplayName().empty());
    struct Row {
        const wchar_t* control;
        const wchar_t* key;
    } const rows[] = {
        {L"lbl_install_failed", L"install_failed"}, {L"lbl_tip1", L"if_install_failed_tip"},
        {L"lbl_tip2", L"check_network"},            {L"lbl_tip3", L"check_disk"},
        {L"lbl_tip4", L"retry"},                    {L"btn_download_pkg", L"download_pkg"},
        {L"lbl_contact", L"report_contact_tip"},    {L"btn_help", L"get_help"},
        {L"btn_send_report", L"send_error_report"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Text(row.control), lang->GetString(row.key)) << WideToUtf8(row.control);
        EXPECT_TRUE(Visible(row.control)) << WideToUtf8(row.control);
    }
    EXPECT_TRUE(Visible(L"btn_close"));
    EXPECT_FALSE(Visible(L"lay_download"));
    EXPECT_FALSE(Visible(L"lay_before"));

    // A contact of blanks is no contact.
    EXPECT_FALSE(Enabled(L"btn_send_report"));
    ASSERT_TRUE(TypeIn(Hwnd(), L"edit_contact", L"   "));
    EXPECT_FALSE(Enabled(L"btn_send_report"));
    ASSERT_TRUE(TypeIn(Hwnd(), L"edit_contact", L"a"));
    EXPECT_TRUE(Enabled(L"btn_send_report"));

    Shell().Clear();
    Click(L"btn_help");
    Click(L"btn_download_pkg");
    const std::vector<std::wstring> calls = Shell().Calls();
    ASSERT_EQ(calls.size(), 2u);
    // Through the desktop's shell, as the desktop's user.
    EXPECT_EQ(calls[0].find(L"desktop|https://ixo-help.test/install-error"), 0u) << WideToUtf8(calls[0]);
    EXPECT_EQ(calls[1].find(L"desktop|"), 0u) << WideToUtf8(calls[1]);
    EXPECT_NE(calls[1].find(Task(kProduct).url), std::wstring::npos) << WideToUtf8(calls[1]);
    // The download link marks the run, and the page stays.
    EXPECT_EQ(GetTrackValue("closetype"), std::to_string(CLOSETYPE_DOWNLOAD_PAGE_LINK));
    EXPECT_TRUE(Visible(L"lay_failed"));
    EXPECT_FALSE(Window().IsStopping());
}

TEST_F(ResultsTest, TheErrorReportReachesTheSubstituteWithItsTicketAndEndsTheRun)
{
    OpenOnTheFailedPage();
    testsupport::TempFolderScope temp;
    ASSERT_TRUE(temp.WriteProgramLog("program log"));
    SubstituteApi api(token);
    ASSERT_TRUE(TypeIn(Hwnd(), L"edit_contact", L"user@example.com"));
    SkinUI::CControlUI* remark = Find(L"edit_remark");
    ASSERT_NE(remark, nullptr);
    remark->SetText(L"It stopped at 95%.");

    BoxAnswer thanks(L"ixo_messagebox", {L"btn_ok"});
    Click(L"btn_send_report");
    ASSERT_TRUE(PumpUntil([this] { return Window().IsStopping(); }, 60000));
    EXPECT_EQ(thanks.Texts(), std::vector<std::wstring>{lang->GetString(L"reported_tip")});

    const std::vector<testsupport::JournalEntry> requests = testsupport::ApiJournal(token, "https_primary");
    const std::vector<std::string> paths = testsupport::RoutePaths(requests);
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths.back(), "/v1/support/tickets") << testing::PrintToString(paths);
    EXPECT_EQ(testsupport::UploadedPart(testsupport::EntryOf(requests, "/v1/crm/ticket/file/upload")),
              testsupport::ExpectedPart("vqIXO.log", "program log"));
    jsondoc::CJsonDoc ticket(requests.back().body);
    std::string title, contents, email;
    int productId = 0;
    EXPECT_TRUE(ticket.GetString("title", title));
    EXPECT_TRUE(ticket.GetString("contents", contents));
    EXPECT_TRUE(ticket.GetString("email", email));
    EXPECT_TRUE(ticket.GetInt("product_id", productId));
    EXPECT_EQ(title, "IXO Install Failed");
    EXPECT_EQ(contents, "download error_code=[ 0 ];install  error_code=[ 2 ].\r\n\r\nIt stopped at 95%.\r\n\r\n");
    EXPECT_EQ(email, "user@example.com");
    EXPECT_EQ(productId, kProduct);

    ExpectOneReport(CLOSETYPE_REPORT_SENT);
}

// A final failure that comes while the report goes out with the window hidden
// does not bring the page back: the report is sent once.
TEST_F(ResultsTest, AFailureDuringTheReportsUploadLeavesTheWindowHidden)
{
    OpenOnTheFailedPage();
    testsupport::TempFolderScope temp;
    ASSERT_TRUE(temp.WriteProgramLog("program log"));
    SubstituteApi api(token);
    // Every request of the upload answers a second late.
    SetApiHosts(testsupport::ApiBase("https_primary", "id=" + token + ",stall=1"),
                testsupport::ApiBase("https_fallback", "id=" + token + ",stall=1"));
    ASSERT_TRUE(TypeIn(Hwnd(), L"edit_contact", L"user@example.com"));

    std::atomic<bool> shownAgain{false};
    std::thread failure([&] {
        if (!testsupport::WaitUntil([this] { return !IsWindowVisible(Hwnd()); }, 20000)) return;
        // As a download thread's last failure does.
        Window().GiveUp();
        for (int i = 0; i < 50 && !Window().IsStopping(); ++i) {
            if (IsWindowVisible(Hwnd())) shownAgain = true;
            Sleep(20);
        }
    });
    BoxAnswer thanks(L"ixo_messagebox", {L"btn_ok"});
    Click(L"btn_send_report");
    ASSERT_TRUE(PumpUntil([this] { return Window().IsStopping(); }, 60000));
    failure.join();
    EXPECT_FALSE(shownAgain) << "the failed page came back while the report went out";
    EXPECT_FALSE(IsWindowVisible(Hwnd()));
    // A second press of the button (queued before the page went) sends nothing.
    Window().SendErrorReport();
    const std::vector<std::string> paths = testsupport::RoutePaths(testsupport::ApiJournal(token, "https_primary"));
    EXPECT_EQ(std::count(paths.begin(), paths.end(), std::string("/v1/support/tickets")), 1)
        << testing::PrintToString(paths);
    ExpectOneReport(CLOSETYPE_REPORT_SENT);
}

}  // namespace
}  // namespace mainwindowtest
