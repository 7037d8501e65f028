/*
 * Stands in for a run's surroundings, so that tests can drive the main window through downloads,
 * installs and failures without a real download or shell call. OpenWithEngine puts a
 * ScriptedEngine into the window's manager; AddTask and RemoveTask record what the installer core
 * asks for, and the engine answers through the manager's callbacks from other threads. Complete
 * lays down the fake installer and its plan before it reports success. Shell calls and result
 * waits go through replaceable hooks that record them under a lock. Engine threads must be joined
 * before the objects they call go away, and m_lock is released before a callback runs.
 */
#include "tests/app/main_window/results_fixture.h"

#include <algorithm>

#include "app/main_window/result_waits.h"
#include "foundation/system/text_convert.h"
#include "installer/dotnet_prerequisite.h"
#include "services/webapi/api_hosts.h"
#include "tests/services/support/web_services.h"
#include "tests/support/local_server.h"
#include "tests/support/wait_until.h"
#include "tests/uiframework/support/message_pump.h"
#include "uiframework/controls/edit.h"
#include "uiframework/controls/edit_wnd.h"
#include "uiframework/core/controls/control.h"
#include "uiframework/core/paint/paint_manager.h"

namespace mainwindowtest {

namespace {

// The size named in the scripted reports, not that of the copied installer.
const int64_t kPackageBytes = 3 * 1024 * 1024;
// 300 MiB: the page's remaining time starts at 100 s.
const uint64_t kProbedPackageBytes = 300ull * 1024 * 1024;

bool WriteBytes(const std::wstring& path, const std::string& bytes)
{
    return testsupport::WriteFileBytes(path, bytes);
}

}  // namespace

// ---- the download engine ------------------------------------------------------

ScriptedEngine::~ScriptedEngine()
{
    // Destroying a std::thread that is still joinable terminates the process, and the completions
    // use this object's members.
    Join();
}

std::vector<std::string> ScriptedEngine::Commands()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_commands;
}

// Compares whole strings, so "add 1048" is not counted for task 10482.
int ScriptedEngine::Adds(int pid)
{
    const std::vector<std::string> commands = Commands();
    return static_cast<int>(std::count(commands.begin(), commands.end(), "add " + std::to_string(pid)));
}

// Stores the plan and starts nothing: it takes effect at the next AddTask or Download of the task.
void ScriptedEngine::CompleteWith(int pid, const std::string& plan)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_plans[pid] = plan;
}

bool ScriptedEngine::Report(const std::function<void(IxoMgr&)>& report, DWORD limitMs)
{
    // The thread is left to itself when it hangs: the test fails, and the
    // window's stop flag frees it later.
    auto done = std::make_shared<std::atomic<bool>>(false);
    // The detached thread holds its own copy of the report, a share of the flag and a reference to
    // the manager, so after a timeout it does not touch this call's stack frame.
    IxoMgr& mgr = m_mgr;
    std::thread([report, done, &mgr] {
        report(mgr);
        *done = true;
    }).detach();
    return testsupport::WaitUntil([&done] { return done->load(); }, limitMs);
}

bool ScriptedEngine::Fail(int pid, int code)
{
    {
        // The task leaves the running set first, so a RemoveTask set off by the failure does not
        // report a cancel as well. The lock ends with the block: a callback that leads to AddTask
        // needs it, and would otherwise hang until the report's limit.
        std::lock_guard<std::mutex> guard(m_lock);
        m_running.erase(pid);
    }
    return Report([pid, code](IxoMgr& mgr) {
        mgr.OnStarted(pid);
        mgr.OnFailed(pid, code);
    });
}

bool ScriptedEngine::Download(int pid)
{
    std::string plan;
    {
        // A task without a plan keeps an empty string, which Complete writes as a section without
        // lines.
        std::lock_guard<std::mutex> guard(m_lock);
        const auto planned = m_plans.find(pid);
        if (planned != m_plans.end()) plan = planned->second;
    }
    return Report([this, pid, plan](IxoMgr&) { Complete(pid, plan); }, 30000);
}

void ScriptedEngine::Join()
{
    std::vector<std::thread> running;
    {
        // Complete takes m_lock too, so joining while holding it would deadlock. The threads are
        // moved out under the lock and joined after it.
        std::lock_guard<std::mutex> guard(m_lock);
        running.swap(m_completions);
    }
    for (std::thread& thread : running) thread.join();
}

// Returns at once with the task's own id. With a plan set, each hand-over completes by itself,
// which is how retries run: after CompleteWith(pid, "exit=2"), Download finishes the first run,
// and the retry's AddTask starts the second without the test's help.
int ScriptedEngine::AddTask(const wchar_t*, const wchar_t*, const wchar_t*, int taskId, const wchar_t*, const wchar_t*,
                            int, int, int, int)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_commands.push_back("add " + std::to_string(taskId));
    // A running download of the id is replaced without a word.
    m_running.insert(taskId);
    const auto plan = m_plans.find(taskId);
    if (plan != m_plans.end()) {
        // Copied because the thread outlives the lock, and CompleteWith may replace the entry
        // meanwhile.
        const std::string lines = plan->second;
        m_completions.emplace_back([this, taskId, lines] { Complete(taskId, lines); });
    }
    return taskId;
}

// The command is recorded even for a task that is not running, but then no cancel is reported.
bool ScriptedEngine::RemoveTask(int taskId)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_commands.push_back("remove " + std::to_string(taskId));
        if (m_running.erase(taskId) == 0) return true;
    }
    // Called without the lock and from another thread, while the caller waits here. A report that
    // needs the caller's thread therefore times out, and the flag stays false from then on.
    if (!Report([taskId](IxoMgr& mgr) { mgr.OnFailed(taskId, 13); })) m_removalsReturned = false;
    return true;
}

// Puts the package and the plan file in place first and reports afterwards, because OnFinished is
// what lets the installer be started.
void ScriptedEngine::Complete(int pid, const std::string& plan)
{
    const std::wstring fileName = L"package_" + std::to_wstring(pid) + L".exe";
    std::wstring saveDir;
    for (const TaskInfo& task : m_mgr.tasks) {
        if (task.pid == pid) saveDir = task.saveDir;
    }
    const std::wstring path = saveDir + fileName;
    // The result is ignored because the folder usually exists from an earlier attempt; a folder
    // that is really absent shows up as a failed copy below.
    CreateDirectoryW(saveDir.c_str(), nullptr);
    EXPECT_TRUE(CopyFileW(testsupport::WinePath(IXO_FAKE_INSTALLER).c_str(), path.c_str(), FALSE))
        << "the fake installer could not be copied to " << WideToUtf8(path);
    {
        // Sections by product id; the .NET installer gets none.
        std::lock_guard<std::mutex> guard(m_lock);
        // One file serves the installers of all packages, so it is rewritten whole, in order of
        // id: "exit=2" for 10482 and "exit=0" for 20771 give "[10482]", "exit=2", "[20771]",
        // "exit=0", a line each. The lock also keeps two completions from writing the same ".new"
        // file.
        m_downloadedPlans[pid] = plan;
        std::string plans;
        for (const auto& planned : m_downloadedPlans)
            plans += (planned.first == kDotNetTaskPid ? std::string("[nopid]") : "[" + std::to_string(planned.first) + "]") +
                     "\n" + planned.second + "\n";
        // Whole at its name at once: another package's installer may be reading it.
        const std::wstring planPath = m_planFolder.Path() + L"install.plan";
        EXPECT_TRUE(WriteBytes(planPath + L".new", plans));
        EXPECT_TRUE(MoveFileExW((planPath + L".new").c_str(), planPath.c_str(), MOVEFILE_REPLACE_EXISTING));
    }
    m_mgr.OnStarted(pid);
    m_mgr.OnFileName(pid, fileName);
    m_mgr.OnFileSize(pid, kPackageBytes);
    // Half first, 1572864 of 3145728 bytes, so that the window sees an unfinished state before the
    // full one.
    m_mgr.OnProgress(pid, kPackageBytes / 2, kPackageBytes, 1000);
    m_mgr.OnProgress(pid, kPackageBytes, kPackageBytes, 1000);
    {
        // As in Fail, the task stops counting as running before the final callback, and the lock
        // is free while that callback runs.
        std::lock_guard<std::mutex> guard(m_lock);
        m_running.erase(pid);
    }
    m_mgr.OnFinished(pid, 0);
}

// ---- the shell ---------------------------------------------------------------------

ShellCallRecorder::ShellCallRecorder() : m_previous(GetWindowShellCalls())
{
    // m_previous was copied in the initializer, before the hooks change, so the destructor can put
    // them back. Both hooks capture this; nested recorders must therefore end in reverse order.
    WindowShellCalls& calls = GetWindowShellCalls();
    calls.notifyIcon = [this](DWORD message, NOTIFYICONDATAW& data) -> BOOL {
        ShellCall call = {};
        call.what = message == NIM_ADD ? "add" : message == NIM_MODIFY ? "modify" : message == NIM_DELETE ? "delete"
                                                                                                           : "other";
        // A copy of the structure keeps the tip text as it was at the call, whatever the caller
        // does with its own afterwards.
        call.icon = data;
        call.thread = GetCurrentThreadId();
        std::lock_guard<std::mutex> guard(m_lock);
        m_calls.push_back(call);
        // A refused add is still recorded; refuseIcon leaves modify and delete succeeding.
        return refuseIcon && message == NIM_ADD ? FALSE : TRUE;
    };
    calls.taskbar = [this](HWND window, TBPFLAG state, int value) {
        ShellCall call = {};
        call.what = "taskbar";
        call.state = state;
        call.value = value;
        call.window = window;
        call.thread = GetCurrentThreadId();
        std::lock_guard<std::mutex> guard(m_lock);
        m_calls.push_back(call);
    };
}

ShellCallRecorder::~ShellCallRecorder()
{
    GetWindowShellCalls() = m_previous;
}

std::vector<ShellCall> ShellCallRecorder::Calls()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_calls;
}

std::vector<ShellCall> ShellCallRecorder::Calls(const std::string& what)
{
    std::vector<ShellCall> kept;
    // Works on the snapshot Calls() returns. That call locks m_lock itself, so it must not be held
    // here.
    for (const ShellCall& call : Calls()) {
        if (call.what == what) kept.push_back(call);
    }
    return kept;
}

void ShellCallRecorder::Clear()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_calls.clear();
}

// ---- typing and pictures ---------------------------------------------------------

bool TypeIn(HWND window, const wchar_t* edit, const std::wstring& text)
{
    ClickIn(window, edit);
    SkinUI::WindowImplBase* object = WindowObject(window);
    auto* control = object ? static_cast<SkinUI::CEditUI*>(object->GetPaintManager().FindControl(edit)) : nullptr;
    if (!control || !control->GetNativeWindow()) return false;
    const HWND native = control->GetNativeWindow()->GetHWND();
    // The typed text is expected after what is already there: "a" typed after three blanks must
    // give three blanks and "a".
    const std::wstring expected = std::wstring(control->GetText().GetData()) + text;
    // Posted rather than sent, so the characters pass through the edit's message queue like real
    // keys; the 1 is the repeat count.
    for (const wchar_t ch : text) PostMessageW(native, WM_CHAR, ch, 1);
    // The window's own thread delivers here; another thread's window is
    // waited for.
    const bool ownThread = GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId();
    // 250 rounds of 20 ms give the text at least five seconds to arrive.
    for (int i = 0; i < 250; ++i) {
        if (ownThread) skinuitest::PumpMessages();
        if (std::wstring(control->GetText().GetData()) == expected) return true;
        Sleep(20);
    }
    return false;
}

void SaveBoxPicture(HWND window, HWND box, const char* name)
{
    skinuitest::WindowPixels picture = Capture(window);
    DrawOver(picture, window, Capture(box), box);
    WritePicture(picture, name);
}

void SaveMaskedPicture(HWND window, HWND mask, const char* name)
{
    skinuitest::WindowPixels picture = Capture(window);
    DrawOver(picture, window, skinuitest::CaptureClient(mask, 0, false), mask);
    WritePicture(picture, name);
}

// ---- the window with an engine ------------------------------------------------------

std::string DependentItem(int pid, const std::string& name, bool forceInstall, bool forked)
{
    // The dead host does no harm, as the scripted engine copies the fake installer instead of
    // fetching the address. The name goes into the markup unescaped, so it must not contain markup
    // characters.
    const std::string url = std::string(kDeadHost) + "/pkg/" + name + ".exe";
    return "<item><ProductID>" + std::to_string(pid) + "</ProductID><ProductName>" + name +
           "</ProductName><ProductExe>" + name + ".exe</ProductExe><Url_Down>" + url + "</Url_Down><Url_Downx64>" +
           url + "</Url_Downx64><ForceInstall>" + (forceInstall ? "true" : "false") + "</ForceInstall><ForkInstall>" +
           (forked ? "1" : "0") + "</ForkInstall></item>";
}

void EngineWindowTest::SetUp()
{
    MainWindowTest::SetUp();
    tracktest::ResetTrackRecords();
    // Records the requested time and returns at once without consulting the predicate, so a retry
    // delay of 10000 ms costs the test nothing. Handlers may call it from engine threads, hence
    // the lock.
    SetResultWaitFn([this](DWORD ms, const std::function<bool()>&) {
        std::lock_guard<std::mutex> guard(m_waitLock);
        m_waits.push_back(ms);
    });
}

void EngineWindowTest::TearDown()
{
    // The reports go first: they call into the window.
    if (engine) engine->Join();
    MainWindowTest::TearDown();
    // The hook captures this fixture and stays in place through the base teardown, so a handler
    // still running there does not fall back to a real wait.
    SetResultWaitFn(nullptr);
}

void EngineWindowTest::OpenWithEngine(WindowOptions options)
{
    const testsupport::LocalServer& server = testsupport::LocalServer::Get();
    ASSERT_TRUE(server.loaded) << "the local test server is not running";
    token = testsupport::UniqueToken("mw-results") + "-t";
    // apiFaults becomes part of the address here, so a test must set it before opening the window.
    options.product["ServerHost"] = WideToUtf8(server.Url("http", "/x/id=" + token + apiFaults + "/"));
    // The size probe finds the package's size at the substitute; its bytes
    // are never asked for (the engine downloads nothing).
    const std::string package =
        "<OnlyUseLocalUrl>1</OnlyUseLocalUrl><Url_Down>" +
        WideToUtf8(server.Url("http", "/x/id=" + token + "/dl/lenlie/" + std::to_string(kProbedPackageBytes) + "/16")) +
        "</Url_Down>";
    for (const char* key : {"Downurl", "Downurl_x64", "Downurl_arm64"}) {
        // A package address the test has set itself is kept.
        if (!options.product.count(key)) options.product[key] = package;
    }
    // The test's own preparation is saved before the member is overwritten, and runs last, when
    // the engine is already in the manager.
    const std::function<void(IxoMgr&)> prepare = options.prepareManager;
    options.prepareManager = [this, prepare](IxoMgr& manager) {
        engine = new ScriptedEngine(manager);
        // The manager owns the engine from here; the fixture's pointer only borrows it.
        manager.downloadManager.reset(engine);
        if (prepare) prepare(manager);
    };
    OpenWindow(options);
}

void EngineWindowTest::StartDownloads()
{
    ASSERT_NE(engine, nullptr);
    PostMessageW(Hwnd(), WM_DOWNLOAD_START, 0, 0);
    const bool started = PumpUntil([this] {
        for (const TaskInfo& task : mgr->tasks) {
            if (engine->Adds(task.pid) == 0) return false;
        }
        return true;
    });
    ASSERT_TRUE(started) << "the download thread did not hand every task to the engine";
    // The wait above accepts one hand-over or more; this check catches a task handed over twice.
    for (const TaskInfo& task : mgr->tasks) EXPECT_EQ(engine->Adds(task.pid), 1) << "task " << task.pid;
}

void EngineWindowTest::CloseAndForget()
{
    CloseWindow();
    // Completions still call into the manager, so they end before its run configuration is
    // deleted. Clearing the pointer keeps TearDown from joining an engine that may be gone.
    if (engine) engine->Join();
    if (mgr) mgr->DeleteRunConfig();
    engine = nullptr;
}

TaskInfo& EngineWindowTest::Task(int pid)
{
    for (TaskInfo& task : mgr->tasks) {
        if (task.pid == pid) return task;
    }
    ADD_FAILURE() << "no task " << pid;
    // The test goes on after ADD_FAILURE, so the reference needs something to refer to. The object
    // is shared by later misses.
    static TaskInfo none;
    return none;
}

// Needs no running timer: a test that has killed the real one decides itself when a second passes,
// and can run 600 of them in a loop.
void EngineWindowTest::Tick(const wchar_t* control, UINT timerId)
{
    SkinUI::CControlUI* sender = Find(control);
    ASSERT_NE(sender, nullptr);
    Window().GetPaintManager().SendNotify(sender, L"timer", timerId);
}

void EngineWindowTest::DownloadedThenTick(int percent)
{
    // A whole number of bytes in every percent.
    const int64_t total = 100 * 1024 * 1024;
    // One percent is 1048576 bytes, so 50 gives 52428800 with no rounding.
    const int64_t done = total / 100 * percent;
    ASSERT_TRUE(engine->Report([total, done](IxoMgr& m) {
        m.OnFileSize(kProduct, total);
        m.OnProgress(kProduct, done, total, 1000);
    }));
    // The report has returned by now; what it posted to the window is delivered before the tick
    // reads the progress.
    Pump();
    Tick(L"progress_download", TIMERID_PROGRESS);
}

std::vector<std::wstring> EngineWindowTest::InstallSucceeds()
{
    Shell().Clear();
    // Must come before Download, which reads the plan when it is called.
    engine->CompleteWith(kProduct, "exit=0");
    EXPECT_TRUE(engine->Download(kProduct));
    EXPECT_TRUE(PumpUntil([this] { return Window().IsStopping(); }, 30000)) << "the run did not end";
    EXPECT_FALSE(IsWindowVisible(Hwnd()));
    return Shell().Calls();
}

void EngineWindowTest::ExpectOneReport(int closeType)
{
    // The window is closed first, so that a report sent at the run's end is counted.
    CloseAndForget();
    const std::vector<tracktest::ReceivedReport> reports = TrackReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].Value("closetype"), std::to_string(closeType));
}

std::wstring EngineWindowTest::Text(const wchar_t* name)
{
    SkinUI::CControlUI* control = Find(name);
    // The marker tells an absent control from one whose text is empty.
    return control ? std::wstring(control->GetText().GetData()) : std::wstring(L"<missing>");
}

bool EngineWindowTest::Visible(const wchar_t* name)
{
    SkinUI::CControlUI* control = Find(name);
    // A control that does not exist counts as not visible, so a false result does not prove that
    // the name is right.
    return control && control->IsVisible();
}

std::vector<tracktest::ReceivedReport> EngineWindowTest::TrackReports()
{
    std::vector<tracktest::ReceivedReport> reports;
    // The token also marks the window's other requests, such as the size probe, so the path is
    // checked too. It stays valid after CloseAndForget, until the next OpenWithEngine.
    for (const tracktest::ReceivedReport& report : tracktest::ReceivedReports(token)) {
        if (report.request.target.find("/rest/v2/downloader/track") != std::string::npos) reports.push_back(report);
    }
    return reports;
}

std::vector<DWORD> EngineWindowTest::Waits()
{
    std::lock_guard<std::mutex> guard(m_waitLock);
    return m_waits;
}

void EngineWindowTest::ClearWaits()
{
    // The waits add up across the windows of one test; a test that loops over cases clears them
    // before each.
    std::lock_guard<std::mutex> guard(m_waitLock);
    m_waits.clear();
}

SubstituteApi::SubstituteApi(const std::string& token)
{
    SetApiHosts(testsupport::ApiBase("https_primary", "id=" + token),
                testsupport::ApiBase("https_fallback", "id=" + token));
}

SubstituteApi::~SubstituteApi()
{
    // Goes back to the dead host rather than to the previous setting, which also undoes a
    // SetApiHosts call the test made in between.
    SetApiHosts(kDeadHost, kDeadHost);
}

}  // namespace mainwindowtest
