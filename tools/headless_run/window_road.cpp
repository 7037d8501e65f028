#include "tools/headless_run/window_road.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/log/simple_log.h"
#include "foundation/system/file_version.h"
#include "foundation/system/folders.h"
#include "foundation/system/paths.h"
#include "foundation/system/text_convert.h"
#include "foundation/system/wow64.h"
#include "installer/install_run.h"
#include "installer/installed_products.h"
#include "installer/running_processes.h"
#include "installer/version_compare.h"
#include "services/analytics/analytics_mgr.h"
#include "services/track/track_records.h"
#include "services/track/track_report.h"
#include "tools/headless_run/headless_window.h"
#include "tools/headless_run/run_holds.h"

namespace {

const char kAnalyticsProject[] = "UA_Ixo_Web";
const char kAnalyticsTid[] = "UA-Ixo-Web";
// The window's waits: the prepare thread in passes, the pause after the
// product start before the run closes, and the analytics flush at the end.
const unsigned kPreparePassMs = 100;
const DWORD kProductStartPauseMs = 1000;
const DWORD kAnalyticsFlushMs = 10000;
// closetype values of the endings a run without a window can reach.
const int kCloseTypeInstalled = 0;
const int kCloseTypeStartPage = 3;
const int kCloseTypeFailed = 9;
const int kCloseTypeNotSupportX86 = 12;

void LogInfo(const char* text)
{
    if (g_simpleLog) g_simpleLog->Write(LOG_INFO, "%s", text);
}

void LogWarn(const char* text)
{
    if (g_simpleLog) g_simpleLog->Write(LOG_WARN, "%s", text);
}

void LogError(const char* text)
{
    if (g_simpleLog) g_simpleLog->Write(LOG_ERROR, "%s", text);
}

std::string Ansi(const std::wstring& text)
{
    return UnicodeToAnsi(text);
}

std::wstring WithBackslash(const std::wstring& folder)
{
    return folder.empty() || folder.back() == L'\\' ? folder : folder + L"\\";
}

std::wstring Trim(const std::wstring& text)
{
    const size_t first = text.find_first_not_of(L" \t");
    if (first == std::wstring::npos) return std::wstring();
    return text.substr(first, text.find_last_not_of(L" \t") - first + 1);
}

// Set once when the prepare thread ends; several threads wait for it.
class PrepareDone {
public:
    void Set()
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_done = true;
        }
        m_changed.notify_all();
    }
    bool WaitFor(unsigned ms)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        return m_changed.wait_for(guard, std::chrono::milliseconds(ms), [this] { return m_done; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_done = false;
};

class WindowRoad {
public:
    WindowRoad(IxoMgr& mgr, LangTable& languages) : m_mgr(mgr), m_languages(languages), m_window(mgr) {}
    ~WindowRoad() { JoinThreads(); }
    RoadEnd Run(const std::wstring& chosenInstallPath);

private:
    void InitWindow();
    void Prepare();
    bool WaitForPrepare();
    void ChangeInstallFolder(const std::wstring& folder);
    void OnInstallClick();
    bool StartInstall();
    bool CheckRunningProduct();
    bool CheckInstalledVersion();
    bool CheckInstallPath();
    void StartDownloadThread();
    void Download();
    void Install();
    void InstallSuccess();
    void CloseIXO();
    // Runs a thread's body; what it throws ends the run instead of the thread.
    void Guarded(const char* name, const std::function<void()>& body);
    void JoinThreads();

    IxoMgr& m_mgr;
    LangTable& m_languages;
    HeadlessWindow m_window;
    PrepareDone m_prepared;
    std::mutex m_threadLock;  // the thread objects: started from several threads
    std::vector<std::thread> m_threads;
    bool m_installStarted = false;
};

void WindowRoad::Guarded(const char* name, const std::function<void()>& body)
{
    try {
        body();
    } catch (const std::exception& error) {
        if (g_simpleLog) g_simpleLog->Write(LOG_ERROR, "[ERROR] HeadlessRun %s, exception=[%s].", name, error.what());
        m_window.EndRun(HeadlessWindow::Outcome::kFailed, kCloseTypeFailed);
    } catch (...) {
        if (g_simpleLog) g_simpleLog->Write(LOG_ERROR, "[ERROR] HeadlessRun %s, unknown exception.", name);
        m_window.EndRun(HeadlessWindow::Outcome::kFailed, kCloseTypeFailed);
    }
}

void WindowRoad::JoinThreads()
{
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> guard(m_threadLock);
        threads.swap(m_threads);
    }
    for (std::thread& thread : threads) {
        if (thread.joinable()) thread.join();
    }
}

// The window's start-up values: the language, the install folder, the
// experience programme.
void WindowRoad::InitWindow()
{
    if (m_mgr.GetRunConfig().SelectLang.empty()) {
        const std::wstring current = m_languages.GetCurLangName();
        m_mgr.UpdateRunConfig([&current](RunConfig& config) { config.SelectLang = current; });
    }
    m_languages.SetCurLangName(m_mgr.GetRunConfig().SelectLang);
    if (m_mgr.GetRunConfig().InstallPath.empty()) {
        const std::wstring folder = m_mgr.GetDefaultInstallDir();
        m_mgr.UpdateRunConfig([&folder](RunConfig& config) { config.InstallPath = folder; });
    }
    g_isJoinExp = true;
}

// The prepare thread.
void WindowRoad::Prepare()
{
    Guarded("Prepare", [this] {
        // As the window's preparation: the start's product series request first.
        m_mgr.PostProductInfo();
        m_mgr.PrepareDown();
        m_mgr.InitAnalytics(kAnalyticsProject, kAnalyticsTid);
        if (m_window.IsStopped()) return;
        if (m_mgr.NeedForkInstall()) LogInfo("[INFO] show ext install.");
        if (!IsWow64() && m_mgr.IsNotSupportX86()) {
            AnalyticsMgr::GetInstance()->TrackPop("error_32bit_incompatible");
            LogInfo("[INFO] not support x86, exit!");
            AnalyticsMgr::GetInstance()->TrackClick("error_32bit_incompatible", "close", 0);
            m_window.EndRun(HeadlessWindow::Outcome::kStopped, kCloseTypeNotSupportX86);
        }
    });
    m_prepared.Set();
}

// False when the stop flag ended the wait.
bool WindowRoad::WaitForPrepare()
{
    while (!m_prepared.WaitFor(kPreparePassMs)) {
        if (m_window.IsStopped()) return false;
    }
    return true;
}

// The user's folder choice on the start page.
void WindowRoad::ChangeInstallFolder(const std::wstring& folder)
{
    const std::wstring path = WithBackslash(folder);
    m_mgr.UpdateRunConfig([&path](RunConfig& config) { config.InstallPath = path; });
    m_mgr.UpdateInstallerStorageFolder();
    m_mgr.BuildInstallPara(m_languages.GetLangCode(m_languages.GetCurLangName()));
}

void WindowRoad::OnInstallClick()
{
    LogInfo("[INFO] OnClick install.");
    if (!WaitForPrepare()) return;
    AnalyticsMgr::GetInstance()->TrackClick("install_init", "install", 0);
    // The agreement is given: the install starts.
    if (!StartInstall()) m_window.EndRun(HeadlessWindow::Outcome::kStopped, kCloseTypeStartPage);
}

bool WindowRoad::StartInstall()
{
    if (!WaitForPrepare()) return false;
    if (m_mgr.productConfig.AllowRunTimeInstall != L"1" && CheckRunningProduct()) return false;
    if (!CheckInstalledVersion()) return false;
    g_isJoinExp = true;
    SetTrackString("isjoinexp", L"1");
    m_mgr.UpdateRunConfig([](RunConfig& config) { config.JoinExp = L"1"; });
    if (!CheckInstallPath()) return false;

    const std::wstring base = WithBackslash(m_mgr.GetRunConfig().InstallPath);
    if (g_simpleLog) g_simpleLog->Write(LOG_INFO, "[INFO] install base path=[%s].", Ansi(base).c_str());
    m_mgr.UpdateRunConfig([&base](RunConfig& config) { config.InstallPath = base; });
    // The folder the start page shows: base, brand, startup product.
    std::wstring display = base;
    if (!m_mgr.productConfig.ProductBrand.empty()) display += m_mgr.productConfig.ProductBrand + L"\\";
    const std::wstring startupName = m_mgr.GetStartupProductName();
    if (!startupName.empty()) display += startupName + L"\\";
    if (g_simpleLog) g_simpleLog->Write(LOG_INFO, "[INFO] install display path=[%s].", WideToUtf8(display).c_str());
    if (!CreateDirectories(display)) {
        LogWarn("[WARN] install path no exist.");
        return false;
    }
    StartDownloadThread();
    return true;
}

// True when a copy of the installed product runs. The window asks its user
// to close it; without one the install stops, as when the user says so.
bool WindowRoad::CheckRunningProduct()
{
    const int pid = _wtoi(m_mgr.productConfig.ProductID.c_str());
    std::wstring exe = GetInstalledProductName(m_mgr.productConfig.ProductBrand, pid);
    if (exe.empty()) exe = GetInstalledProductPath(m_mgr.productConfig.ProductBrand, pid);
    std::vector<DWORD> running;
    if (exe.empty() || !GetRunningProcesses(exe, running)) return false;
    if (g_simpleLog)
        g_simpleLog->Write(LOG_INFO, "[INFO] show product running tip, product=[%s], running process count=[%d].",
                           Ansi(exe).c_str(), static_cast<int>(running.size()));
    AnalyticsMgr::GetInstance()->TrackPop("process_detected");
    AnalyticsMgr::GetInstance()->TrackClick("process_detected", "manual_close", 0);
    return true;
}

bool WindowRoad::CheckInstalledVersion()
{
    const int pid = _wtoi(m_mgr.productConfig.ProductID.c_str());
    const std::wstring installed = GetInstalledProductVersion(m_mgr.productConfig.ProductBrand, pid);
    const std::wstring& server = m_mgr.serverConfig.version;
    const int cmp = CompareVersions(server, installed);
    if (g_simpleLog)
        g_simpleLog->Write(LOG_INFO, "[INFO] server_ver=[%s], installed_ver=[%s], cmp=[%d]", Ansi(server).c_str(),
                           Ansi(installed).c_str(), cmp);
    if (installed.empty() || cmp == 1) return true;
    // The same or a newer version is installed: the box's main button
    // installs over it.
    LogInfo("[INFO] installed.");
    AnalyticsMgr::GetInstance()->TrackPop("downloader_cover");
    LogInfo("[INFO] installed tipmsg btn_ok.");
    AnalyticsMgr::GetInstance()->TrackCoverClick(WideToUtf8(installed), "downloader_cover_yes");
    return true;
}

// The install folder must be allowed, writable and large enough. The window
// lets its user pick another folder; without one a refused folder ends here.
bool WindowRoad::CheckInstallPath()
{
    LogInfo("[INFO] check install path, begin.");
    const std::wstring dir = Trim(m_mgr.GetRunConfig().InstallPath);
    const std::wstring rule = m_mgr.serverConfig.is_allow_install_admin_path.empty()
                                  ? m_mgr.productConfig.IsAllowInstallAdminPath
                                  : m_mgr.serverConfig.is_allow_install_admin_path;
    bool usable = true;
    if (rule == L"0" && IsAdminPath(dir)) {
        usable = false;
    } else if (!IsFolderWritable(dir)) {
        if (g_simpleLog) g_simpleLog->Write(LOG_WARN, "[WARN] check dir=[%s] no write access.", Ansi(dir).c_str());
        AnalyticsMgr::GetInstance()->TrackPop("invalid_installation_path");
        LogInfo("[INFO] unavailable dir, close.");
        usable = false;
    } else if (!m_mgr.CheckInstallSpace(dir, true)) {
        AnalyticsMgr::GetInstance()->TrackPop("error_full_disk");
        LogInfo("[INFO] show not enough disk space tip.");
        LogWarn("[WARN] close not enough disk space tip.");
        AnalyticsMgr::GetInstance()->TrackClick("error_full_disk", "install_error_close", 0);
        usable = m_mgr.CheckInstallSpace(dir, false);
        if (!usable && g_simpleLog) g_simpleLog->Write(LOG_ERROR, "[ERROR] disk space less then package size.");
    }
    if (g_simpleLog) g_simpleLog->Write(LOG_INFO, "[INFO] check install path, end ret=[%d].", usable ? 1 : 0);
    return usable;
}

void WindowRoad::StartDownloadThread()
{
    std::lock_guard<std::mutex> guard(m_threadLock);
    m_threads.emplace_back([this] { Guarded("Download", [this] { Download(); }); });
}

// The download thread.
void WindowRoad::Download()
{
    LogInfo("[INFO] HeadlessRun Download");
    const ProductConfig& config = m_mgr.productConfig;
    const int pid = _wtoi(config.ProductID.c_str());
    SetTrackString("preinstalled", IsProductInstalled(config.ProductBrand, pid) ? L"1" : L"0");
    // A run that ended meanwhile (the prepare thread refused the machine)
    // starts no download.
    if (!WaitForPrepare() || m_window.HasEnded()) {
        LogWarn("[WARN] HeadlessRun Download, stop.");
        return;
    }
    LogInfo("[INFO] HeadlessRun Download, call ixo mgr.");
    if (m_mgr.resume && !CheckInstallPath()) {
        LogWarn("[WARN] HeadlessRun Download, stop resume.");
        m_mgr.DeleteRunConfig();
        m_window.EndRun(HeadlessWindow::Outcome::kStopped, kCloseTypeStartPage);
        return;
    }

    const std::wstring name = m_languages.GetCurLangName();
    const std::wstring code = m_languages.GetLangCode(name);
    if (g_simpleLog)
        g_simpleLog->Write(LOG_INFO, "[INFO] lang_name=[%s], lang_code=[%s]", Ansi(name).c_str(), Ansi(code).c_str());
    const std::wstring installPath = m_mgr.GetRunConfig().InstallPath;
    const std::wstring defaultDir = m_mgr.GetDefaultInstallDir();
    if (installPath != defaultDir && installPath != defaultDir + L"\\") {
        LogInfo("[INFO] install folder changed 1.");
        AnalyticsMgr::GetInstance()->Track("installation_folder_changed", std::string(), std::string());
    }

    m_mgr.BuildInstallPara(code);
    m_mgr.StartDownTask(PT_DOTNET);
    m_mgr.StartDownTask(PT_DEPENDENT);
    m_mgr.StartDownTask(PT_PRODUCT);
    m_mgr.WriteRunConfig();

    std::lock_guard<std::mutex> guard(m_threadLock);
    if (!m_installStarted) {
        LogInfo("[INFO] HeadlessRun Download, create install thread.");
        m_installStarted = true;
        m_threads.emplace_back([this] { Install(); });
    }
}

// The install thread: runs the installers by type in passes, which also wait
// for the downloads, and downloads again what the results asked for.
void WindowRoad::Install()
{
    for (;;) {
        if (m_window.IsStopped() || m_window.HasEnded()) return;
        bool installed = false;
        // A pass that throws is logged, and the next pass starts.
        try {
            installed = InstallResultAllDone(m_mgr.InstallTask(PT_DOTNET)) &&
                        InstallResultAllDone(m_mgr.InstallTask(PT_DEPENDENT)) &&
                        InstallResultAllDone(m_mgr.InstallTask(PT_PRODUCT));
        } catch (const std::exception& error) {
            if (g_simpleLog)
                g_simpleLog->Write(LOG_ERROR, "[ERROR] HeadlessRun Install, exception=[%s].", error.what());
        } catch (...) {
            LogError("[ERROR] HeadlessRun Install, unknown exception.");
        }
        if (installed) {
            LogInfo("[INFO] HeadlessRun Install success.");
            m_mgr.DeleteRunConfig();
            HoldAt("run-config-deleted");
            m_window.EndRun(HeadlessWindow::Outcome::kInstalled, kCloseTypeInstalled);
            return;
        }
        if (m_window.IsStopped() || m_window.HasEnded()) continue;
        for (int id : m_window.TakeRetries()) {
            if (g_simpleLog)
                g_simpleLog->Write(LOG_WARN, "[WARN] HeadlessRun Install, retry down task, task_id=[%d]", id);
            m_mgr.RestartDownTask(id);
        }
        m_window.SleepUnlessStopped(static_cast<unsigned>(std::min((m_window.TotalRetries() + 5) * 200, 5000)));
    }
}

// WM_INSTALL_SUCCESS outside privacy mode, with ExecuteRunProduct.
void WindowRoad::InstallSuccess()
{
    if (m_mgr.productConfig.IsDelInstaller == L"0") {
        LogInfo("[INFO] Install success: delete");
        m_mgr.DeleteInstalledPackages();
    } else {
        LogInfo("[INFO] Install success: skip delete");
    }
    // The fork instance starts the companion only when its host has gone;
    // a host without a window never counts as there.
    if (m_mgr.isForkInstance) {
        if (m_mgr.IsLhbForkInstall()) m_mgr.StartupLhb();
        return;
    }
    LogInfo("[INFO] ExecuteRunProduct: starting product execution.");
    AnalyticsMgr::GetInstance()->TrackClick("downloader_finish", "start_product", 0);
    HoldAt("product-start");
    if (m_mgr.StartupProduct()) {
        LogInfo("[INFO] OnClick run, open product page.");
        m_mgr.OpenFinishPages();
    }
    Sleep(kProductStartPauseMs);
    SetTrackInt("closetype", kCloseTypeInstalled);
}

// The closing sequence of WM_EXIT_APP. A run without a window leaves no
// shortcut of the installer on the desktop.
void WindowRoad::CloseIXO()
{
    LogInfo("[INFO] HeadlessRun CloseIXO.");
    m_mgr.RemoveAllDownTasks();
    SetTrackString("selectlang", m_languages.GetLangCode(m_mgr.GetRunConfig().SelectLang));
    if (m_mgr.ReportRunStatistics()) ReportTrack(m_mgr.IsPrivacyMode());
    AnalyticsMgr::GetInstance()->Stop(kAnalyticsFlushMs);
}

RoadEnd WindowRoad::Run(const std::wstring& chosenInstallPath)
{
    m_mgr.notifyHandler = &m_window;
    InitWindow();
    {
        std::lock_guard<std::mutex> guard(m_threadLock);
        m_threads.emplace_back([this] { Prepare(); });
    }
    if (m_mgr.isForkInstance) {
        // Hidden: the host's user agreed already; the downloads start at once.
        g_isBindReport = true;
        SetTrackString("isjoinexp", L"1");
        StartDownloadThread();
    } else if (m_mgr.resume) {
        SetTrackString("resumedown", L"1");
        StartDownloadThread();
    } else {
        AnalyticsMgr::GetInstance()->TrackPop("install_init");
        // The user looks at the start page until it is ready, picks the
        // install folder and presses install.
        if (WaitForPrepare() && !m_window.HasEnded()) {
            ChangeInstallFolder(chosenInstallPath);
            OnInstallClick();
        }
    }

    const HeadlessWindow::Outcome outcome = m_window.WaitForEnd();
    if (outcome == HeadlessWindow::Outcome::kInstalled) InstallSuccess();
    m_window.Stop();
    CloseIXO();
    JoinThreads();
    m_mgr.notifyHandler = nullptr;
    switch (outcome) {
    case HeadlessWindow::Outcome::kInstalled: return RoadEnd::kInstalled;
    case HeadlessWindow::Outcome::kFailed: return RoadEnd::kFailed;
    default: return RoadEnd::kStopped;
    }
}

}  // namespace

RoadEnd RunWindowRoad(IxoMgr& mgr, LangTable& languages, const std::wstring& chosenInstallPath)
{
    WindowRoad road(mgr, languages);
    return road.Run(chosenInstallPath);
}
