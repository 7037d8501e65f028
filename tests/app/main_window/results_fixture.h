#pragma once
// What the tests of a run's progress, results and endings add to the main
// window's fixture: a download engine that downloads nothing but reports as
// the engine does (on threads of its own, the cancel of every removed task
// included), the fake product installer as the package of a finished
// download, the shell's notification icon and taskbar calls with their
// arguments, the result handlers' waits without their time, and the local
// substitute of the web services for the track report, the support ticket
// and the redeem offer.
#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/main_window/shell_calls.h"
#include "download/download_interfaces.h"
#include "tests/app/main_window/main_window_fixture.h"
#include "tests/services/track/track_test_support.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/test_paths.h"

namespace mainwindowtest {

// The product of the fixture's configuration.
const int kProduct = 10482;

// ---- the download engine ------------------------------------------------------

class ScriptedEngine : public ns_FYR::IDownloaderManager {
public:
    explicit ScriptedEngine(IxoMgr& mgr) : m_mgr(mgr) {}
    ~ScriptedEngine() override;

    // What the installer core handed the engine, in order: "add <pid>" and
    // "remove <pid>".
    std::vector<std::string> Commands();
    // How often the task was handed over.
    int Adds(int pid);

    // From now on every hand-over of the task is downloaded at once: the
    // package is the fake installer, planned with these lines (for example
    // "exit=7"), and the engine reports the download's steps and success.
    void CompleteWith(int pid, const std::string& plan);

    // Runs the report on a thread of its own, as the engine's download threads
    // report, and waits for it without delivering this thread's messages:
    // false when it did not return within limitMs (it waited for the window's
    // thread).
    bool Report(const std::function<void(IxoMgr&)>& report, DWORD limitMs = 60000);
    // A running download of the task ends with the code.
    bool Fail(int pid, int code);
    // The task's running download succeeds now, with the package planned as
    // CompleteWith planned it (an installer that exits with 0 when unplanned).
    bool Download(int pid);
    // Every removed task that is still downloading is reported cancelled
    // (13), as the engine does; false once one such report did not return in
    // time.
    bool RemovalsReturned() const { return m_removalsReturned; }

    // Waits for the reports still running.
    void Join();

    // ---- ns_FYR::IDownloaderManager ----------------------------------------
    // As the engine: a task added again while it downloads replaces the
    // running download, which says nothing more.
    int AddTask(const wchar_t* url, const wchar_t* saveDir, const wchar_t* reservedText, int taskId,
                const wchar_t* exeVersion, const wchar_t* md5, int reservedValue, int flags, int segments,
                int maxConcurrent) override;
    bool RemoveTask(int taskId) override;
    bool StopTask(int) override { return true; }
    bool ResumeTask(int) override { return true; }
    bool GetTaskProgress(int, ns_FYR::TaskProgress*) override { return false; }
    bool RemoveTaskIfExists(int) override { return true; }
    bool Shutdown() override { return true; }
    void SetNotifyWindow(HWND, UINT) override {}
    void SetCallBack(ns_FYR::IDownloaderManagerCallBack*) override {}
    std::wstring GetInfoText() override { return std::wstring(); }

private:
    void Complete(int pid, const std::string& plan);

    IxoMgr& m_mgr;
    std::mutex m_lock;
    std::vector<std::string> m_commands;
    std::map<int, std::string> m_plans;
    // The plans of the packages downloaded so far, read by the fake installer
    // wherever its copy runs (IXO_FAKE_INSTALLER_PLAN).
    std::map<int, std::string> m_downloadedPlans;
    testsupport::ScratchDir m_planFolder;
    testsupport::ScopedEnvironment m_planVariable{L"IXO_FAKE_INSTALLER_PLAN",
                                                  (m_planFolder.Path() + L"install.plan").c_str()};
    std::set<int> m_running;
    std::vector<std::thread> m_completions;
    bool m_removalsReturned = true;
};

// ---- the shell ---------------------------------------------------------------------

// One call of the notification icon or the taskbar button, with the thread
// that made it.
struct ShellCall {
    std::string what;  // "add", "modify", "delete" or "taskbar"
    NOTIFYICONDATAW icon;
    TBPFLAG state;
    int value;
    HWND window;
    DWORD thread;
};

// Records the window's shell calls while it lives (the fixture's own
// recorders return afterwards); the icon calls succeed unless refused.
class ShellCallRecorder {
public:
    ShellCallRecorder();
    ~ShellCallRecorder();
    ShellCallRecorder(const ShellCallRecorder&) = delete;
    ShellCallRecorder& operator=(const ShellCallRecorder&) = delete;

    std::vector<ShellCall> Calls();
    std::vector<ShellCall> Calls(const std::string& what);
    void Clear();
    bool refuseIcon = false;

private:
    std::mutex m_lock;
    std::vector<ShellCall> m_calls;
    WindowShellCalls m_previous;
};

// ---- typing and pictures ---------------------------------------------------------

// Clicks into the named edit of a framework window (of any thread) and types
// the text as the keyboard does; false when the text did not arrive.
bool TypeIn(HWND window, const wchar_t* edit, const std::wstring& text);

// The box drawn over the window, as the user sees them: <build folder>/<name>.
void SaveBoxPicture(HWND window, HWND box, const char* name);
// The window with its mask over it, blended as the screen shows the mask's
// all but transparent surface.
void SaveMaskedPicture(HWND window, HWND mask, const char* name);

// ---- the window with an engine ------------------------------------------------------

// A dependent product in the product configuration's markup; forked, it is
// installed by the hidden fork instance only.
std::string DependentItem(int pid, const std::string& name, bool forceInstall, bool forked = false);

class EngineWindowTest : public MainWindowTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the window as the fixture does, with the engine in the manager
    // from the start and the server configuration and track reports at the
    // substitute under a new id.
    void OpenWithEngine(WindowOptions options = WindowOptions());
    // The download page and the downloads, as a resumed run starts them;
    // waits until the engine has every task.
    void StartDownloads();
    TaskInfo& Task(int pid);
    // Ends the run as the fixture does and forgets it: the next window of
    // the test starts afresh, not as the resumed run of this one.
    void CloseAndForget();

    // Sends the control's timer notification, as its paint-manager timer does.
    void Tick(const wchar_t* control, UINT timerId);
    // The engine reports the percentage of the product's 100 MiB, then the
    // download page's second passes.
    void DownloadedThenTick(int percent);
    // The product downloads and installs: the run ends with the window
    // hidden. The shell's calls from then on.
    std::vector<std::wstring> InstallSucceeds();
    // Ends the window as the fixture does and expects one track report at the
    // substitute, with the close type.
    void ExpectOneReport(int closeType);
    // The text of a control of the main window.
    std::wstring Text(const wchar_t* name);
    bool Visible(const wchar_t* name);

    // The track reports the substitute received from this test's window.
    std::vector<tracktest::ReceivedReport> TrackReports();

    // The result handlers' waits, in order, since the last ClearWaits.
    std::vector<DWORD> Waits();
    void ClearWaits();

    ScriptedEngine* engine = nullptr;
    std::string token;  // the window's id at the substitute, new with each window
    // Faults of the substitute's web API for the next window (",stall=0.3":
    // every request answers that late).
    std::string apiFaults;

private:
    std::mutex m_waitLock;
    std::vector<DWORD> m_waits;
};

// Points the web API at the substitute, with this test's id, while it lives.
class SubstituteApi {
public:
    explicit SubstituteApi(const std::string& token);
    ~SubstituteApi();
    SubstituteApi(const SubstituteApi&) = delete;
    SubstituteApi& operator=(const SubstituteApi&) = delete;
};

}  // namespace mainwindowtest
