// What the window does with the end of each download and each installer
// run: try again within the run's budget of 8 retries (downloads and
// installs together) and each failure category's limit, ask about a full
// disk, or give up with the failed page; and the failed page's buttons.
//
// OnFinished runs on the engine's download threads: it never waits for the
// UI thread and never opens a box there (a box's modal loop would hold the
// engine's thread, and the engine's shutdown waits for it). The disk-full
// question runs on a thread of its own.
#include <process.h>

#include <memory>

#include "app/main_window/ixo_wnd.h"
#include "app/main_window/result_waits.h"
#include "app/main_window/window_text.h"
#include "foundation/system/disk_cleaner.h"
#include "foundation/system/error_texts.h"
#include "foundation/system/install_failure.h"
#include "foundation/system/text_convert.h"
#include "installer/installed_products.h"
#include "installer/storage_folder.h"
#include "installer/task_queries.h"
#include "services/analytics/analytics_mgr.h"
#include "services/reporters/support_reporter.h"
#include "services/track/track_records.h"
#include "services/track/track_remarks.h"
#include "uiframework/controls/button.h"
#include "uiframework/controls/edit.h"
#include "uiframework/controls/rich_edit.h"

namespace {

const int kRetryBudget = 8;

// The limit is compared with installRestartCount, which counts repeats and not the first run: a
// limit of 3 allows four runs, if the shared budget lasts.
int InstallRetryLimit(int category)
{
    switch (category) {
    case 1: return 1;
    case 2: return 3;
    case 3: return 2;
    default: return 3;
    }
}

// Allocated by OnFinished and deleted by AskDiskFullThread. The window and the task are borrowed,
// so both must outlive that thread.
struct DiskFullQuestion {
    IxoWnd* window;
    TaskInfo* task;
};

// Lives on the stack of SendErrorReport, which waits for the thread to end before it reads sent or
// returns.
struct ReportUpload {
    CSupportReporter* reporter;
    std::wstring logPath;
    bool sent;
};

unsigned __stdcall UploadReportThread(void* param)
{
    auto* upload = static_cast<ReportUpload*>(param);
    upload->sent = upload->reporter->SendFile(upload->logPath);
    return 0;
}

}  // namespace

// Appends the task to the retry list when the run's budget (and, for an
// install, the task's own limit) allows it; the test and the count happen
// together under the retry lock, so no run goes above the budget.
static bool AppendRetry(std::mutex& lock, std::vector<int>& list, int& total, TaskInfo& task, bool install,
                        int installLimit, int* newTotal)
{
    std::lock_guard<std::mutex> guard(lock);
    if (total >= kRetryBudget) return false;
    if (install && task.installRestartCount >= installLimit) return false;
    // The list holds the pid, not the task. Adding it here is what asks for the retry; the callers
    // simply return afterwards.
    list.push_back(task.pid);
    if (install) {
        ++task.installRestartCount;
    } else {
        ++task.downRestartCount;
    }
    *newTotal = ++total;
    return true;
}

// The disk-full question of a download, on its own thread; then the
// download is tried again as any failure is.
unsigned __stdcall IxoWnd::AskDiskFullThread(void* param)
{
    // Takes over the question that OnFinished allocated, so it is freed however this function
    // ends.
    std::unique_ptr<DiskFullQuestion> q(static_cast<DiskFullQuestion*>(param));
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IxoWnd& window = *q->window;
    LangTable& t = window.m_languages;
    IxoLog(LOG_INFO, "[INFO] downing, show not enough disk space tip.");
    AnalyticsMgr::GetInstance()->TrackPop("error_full_disk");
    const int answer = window.ShowMessageBox(1, t.GetString(L"install_error"), t.GetString(L"not_enough_disk_space"),
                                             t.GetString(L"clean_disk"), std::wstring(), true, 0);
    IxoLog(LOG_INFO, "[INFO] downloading, show not enough disk space tip, ret=[%d].", answer);
    // Just the answer 1 starts the cleaner. Any other answer counts as closing the box, and the
    // download is retried in both cases.
    if (answer == 1) {
        IxoLog(LOG_INFO, "[INFO] downloading, call clean_mgr.");
        AnalyticsMgr::GetInstance()->TrackClick("error_full_disk", "clean_disk", 0);
        const int ret = RunDiskCleaner(q->task->saveDir);
        IxoLog(LOG_INFO, "[INFO] downloading, call clean_mgr, ret=[%d].", ret);
    } else {
        IxoLog(LOG_WARN, "[WARN] downloading, close not enough disk space tip.");
        AnalyticsMgr::GetInstance()->TrackClick("error_full_disk", "install_error_close", 0);
    }
    // OnFinished returned without counting this failure, so it is counted here, once. The call
    // also checks for a stopped run, which may have happened while the box was open.
    window.RetryOrGiveUpDownload(*q->task);
    // CoUninitialize must match a successful CoInitializeEx. S_FALSE, for COM already set up on
    // this thread, is a success too and needs the same call.
    if (SUCCEEDED(com)) CoUninitialize();
    return 0;
}

// Sorts the engine's result codes: 0 needs nothing, 1 waits and returns, 13 ends the run for the
// main product, 10 looks for room elsewhere first. The rest, and a 10 that was not handed to the
// question thread, go to RetryOrGiveUpDownload.
void IxoWnd::OnFinished(TaskInfo& task, int result)
{
    IxoLog(LOG_INFO, "[INFO] IxoWnd OnFinished, result=[%d].", result);
    // Once the run stops, the engine's reports of removed tasks change nothing.
    if (result == 0 || IsStopping() || m_exitPosted || m_mgr.privacyCancel) return;
    if (result == 1) {
        IxoLog(LOG_INFO, "[INFO] File already downloaded, wait 5s.");
        // This pause holds the calling engine thread for up to 5 s but uses none of the retry
        // budget. A stop is noticed at the next 100 ms step.
        WaitUnlessStopped(5000, [this] { return IsStopping(); });
        if (IsStopping()) {
            IxoLog(LOG_WARN, "[WARN] User cancelled during resume wait.");
        } else {
            IxoLog(LOG_INFO, "[INFO] File already downloaded Resume wait finished, treat as download success.");
        }
        return;
    }
    // For a task of another type, 13 is treated as an ordinary failure and retried.
    if (result == 13 && task.type == PT_PRODUCT) {
        IxoLog(LOG_INFO, "[INFO] user cancel download, close.");
        EndRun(CLOSETYPE_USER_CANCELLED);
        return;
    }
    // A new folder is tried before the user is asked. If one is found, the task is pointed at it
    // and the retry below uses it. The fork instance does not ask and goes straight to the retry.
    if (result == 10) {
        const std::wstring folder = CreateDownloadFolder(m_productBrand);
        if (!folder.empty()) {
            IxoLog(LOG_INFO, "[INFO] downloading, change save folder=[%s].", UnicodeToAnsi(folder).c_str());
            task.saveDir = folder;
        } else if (!m_mgr.isForkInstance) {
            auto* question = new DiskFullQuestion{this, &task};
            HANDLE thread =
                reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &AskDiskFullThread, question, 0, nullptr));
            if (thread) {
                KeepSideThread(thread);
                // The question's thread does the retry once it has an answer. Going on from here
                // would count the same failure twice.
                return;
            }
            // Without a thread nobody else owns the question. The download is then retried without
            // asking.
            delete question;
        }
    }
    RetryOrGiveUpDownload(task);
}

// Reached from the engine's threads and from the disk-full thread, so the shared list and total
// are changed under m_retryLock inside AppendRetry.
void IxoWnd::RetryOrGiveUpDownload(TaskInfo& task)
{
    if (IsStopping() || m_exitPosted) return;
    int total = 0;
    // The limit 0 has no effect for a download: AppendRetry looks at it for installs alone.
    // Downloads are bounded by the shared budget, so one failing task can use up all 8.
    if (AppendRetry(m_retryLock, m_retryList, m_totalRetries, task, false, 0, &total)) {
        IxoLog(LOG_INFO, "[INFO] IxoWnd OnFinished, retry=[%d].", total);
        AddTrackRemark(L"retry", std::to_wstring(total), false);
        return;
    }
    // With the tray exit set, the run ends here without the failed page and without the download
    // event below.
    if (m_trayExit) {
        IxoLog(LOG_INFO, "[INFO] IxoWnd OnFinished, tray exit.");
        EndRun(CLOSETYPE_TRAY_EXIT);
        return;
    }
    IxoLog(LOG_WARN, "[WARN] IxoWnd OnFinished, last retry failed!");
    DownloadEventInfo info;
    info.state = "finish";
    info.domain = GetUrlHost(UnicodeToAnsi(task.url));
    info.type = GetTaskTypeName(task.type);
    info.resumedown = m_mgr.resume ? 1 : 0;
    // The restart count leaves out the first attempt: 3 restarts are reported as 4 times.
    info.times = task.downRestartCount + 1;
    info.errorCode = task.downError;
    info.duration = static_cast<int>(task.downEnd - task.downStart);
    info.thread = task.threadCount;
    info.buffer = task.bufferSize;
    info.errorMsg = GetDownloadErrorText(task.downError);
    AnalyticsMgr::GetInstance()->TrackDownload(info);
    GiveUp();
}

// The end of the retries: the failed page, or in the fork instance the end
// of the run. Runs on any thread; the page is the UI thread's.
void IxoWnd::GiveUp()
{
    if (m_mgr.isForkInstance) {
        EndRun(CLOSETYPE_DOWNLOAD_PAGE_LINK);
        return;
    }
    // The checks are made inside the posted work because the run may stop, or a report may start,
    // between the call and its turn on the UI thread.
    RunOnUi([this] {
        // The report of an earlier failure is on its way with the window
        // hidden: the page does not come back to send it again.
        if (IsStopping() || m_reportStarted) return;
        RemoveTrayIcon();
        ShowWindow(true, true);
        CenterWindow();
        ShowFailedPage();
    });
    SetTaskbarProgress(false, 0);
}

// Works in two steps: a look at the budget decides whether waiting is worthwhile, then AppendRetry
// takes the retry after the wait. If either step refuses, the code below the block decides how the
// failure ends.
void IxoWnd::OnInstall(TaskInfo& task, int result)
{
    IxoLog(LOG_INFO, "[INFO] IxoWnd OnInstall, code=[%d].", result);
    if (result == 0 || IsStopping() || m_exitPosted) return;
    const int category = GetInstallErrorCategory(result);
    const int limit = InstallRetryLimit(category);
    bool retry = false;
    {
        // The lock covers just this look and is released before the waits, so that failing
        // downloads can still be counted meanwhile.
        std::lock_guard<std::mutex> guard(m_retryLock);
        retry = m_totalRetries < kRetryBudget && task.installRestartCount < limit;
    }
    if (retry) {
        // Computed from the restart count before this retry is added, so the first failure passes
        // 0.
        const int delay = GetInstallRetryDelay(result, task.installRestartCount);
        IxoLog(LOG_INFO, "[INFO] IxoWnd OnInstall, before retry: category=[%d], code=[%d], delay=[%d]ms", category,
               result, delay);
        // These branches differ in their log lines and remarks alone. The delay and the limit were
        // already settled from the result and its category.
        if (result == 1 || result == 3 || result == 4) {
            IxoLog(LOG_INFO, "[INFO] IxoWnd OnInstall, fatal error %d: will retry after delay.", result);
            AddTrackRemark(L"install_recover", std::to_wstring(result), false);
        } else if (result == 7) {
            IxoLog(LOG_INFO, "[INFO] IxoWnd OnInstall, error 7: waiting for system resources...");
            AddTrackRemark(L"install_recover", L"error7_wait", false);
        } else if (result == 8) {
            IxoLog(LOG_INFO, "[INFO] IxoWnd OnInstall, error 8: system restart may be required.");
            AddTrackRemark(L"install_recover", L"error8_pending", false);
        } else {
            IxoLog(LOG_INFO, "[INFO] IxoWnd OnInstall, unknown error %d: will retry.", result);
        }
        // The running product is dealt with before the delay starts, so the delay is added in full
        // to however long that takes.
        WaitRunningProductClosed();
        if (delay > 0) WaitUnlessStopped(static_cast<DWORD>(delay), [this] { return IsStopping(); });
        // Both waits also end on a stop, and a stopped run must not put another install on the
        // list.
        if (IsStopping()) return;
        int total = 0;
        // Counted again under the lock: download failures may have used the
        // budget up while this one waited.
        if (AppendRetry(m_retryLock, m_retryList, m_totalRetries, task, true, limit, &total)) {
            IxoLog(LOG_INFO, "[INFO] IxoWnd OnInstall, retry=[%d/%d], total_retry=[%d].", task.installRestartCount,
                   limit, total);
            return;
        }
    }
    // Reached when the budget or the task's limit is used up, whether at the first look or after
    // the wait.
    if (m_trayExit) {
        EndRun(CLOSETYPE_TRAY_EXIT);
        return;
    }
    // The failure of a task that is not forced is recorded under its pid and does not end the run
    // or show the failed page.
    if (!task.forceInstall) {
        SetBindInstallError(task.pid, result);
        return;
    }
    IxoLog(LOG_WARN, "[WARN] IxoWnd OnInstall, last retry failed! category=[%d], code=[%d]", category, result);
    AnalyticsMgr::GetInstance()->TrackInstall(GetTaskTypeName(task.type), "finish", task.installRestartCount + 1, 0,
                                              static_cast<int>(task.installEnd - task.installStart), task.installCode,
                                              g_isFirstInstall);
    GiveUp();
}

// Blocks the calling thread until the check reports true or the run stops; there is no upper limit
// on the rounds. The product's name is looked up first, then its path, and with neither there is
// nothing to wait for.
void IxoWnd::WaitRunningProductClosed()
{
    const int pid = m_productId;
    std::wstring exe = GetInstalledProductName(m_productBrand, pid);
    if (exe.empty()) exe = GetInstalledProductPath(m_productBrand, pid);
    if (exe.empty()) return;
    for (int retry = 1; !IsStopping(); ++retry) {
        IxoLog(LOG_INFO, "[INFO] Prepare_PrivacyMode: checking running process, retry=[%d].", retry);
        if (CheckAndHandleRunningProcess_PrivacyMode(exe, true)) {
            IxoLog(LOG_INFO, "[INFO] Prepare_PrivacyMode: process check completed, continue execution.");
            return;
        }
        IxoLog(LOG_INFO, "[INFO] Prepare_PrivacyMode: waiting 300ms before re-check...");
        // The stop is tested once per round, so it may go unnoticed for these 300 ms on top of the
        // check itself.
        Sleep(300);
    }
}

void IxoWnd::OnTextChanged(SkinUI::TNotifyMsg& msg)
{
    if (!msg.sender || msg.sender != m_c.editContact || !m_c.btnSendReport) return;
    // Blanks do not count as a contact: a text that trims to nothing leaves the button disabled.
    m_c.btnSendReport->SetEnabled(!TrimBlanks(m_c.editContact->GetText().GetData()).empty());
}

void IxoWnd::OnDownloadPackageClick()
{
    IxoLog(LOG_INFO, "[INFO] on download pgk.");
    AnalyticsMgr::GetInstance()->TrackClick("error_installation", "re-download", 0);
    // Records the close type for the track data; the run itself goes on and the page stays usable.
    SetTrackInt("closetype", CLOSETYPE_DOWNLOAD_PAGE_LINK);
    m_mgr.OpenBrowserDownloadPage();
}

void IxoWnd::OnHelpClick()
{
    IxoLog(LOG_INFO, "[INFO] on help");
    AnalyticsMgr::GetInstance()->TrackClick("error_installation", "help", 0);
    m_mgr.OpenInstallErrorPage();
}

// Gathers the fields and track values, hides the window, uploads on a second thread and ends the
// run. It pumps messages while it waits, so other handlers can run in the middle of it.
void IxoWnd::SendErrorReport()
{
    // The exchange lets one call through even if the button is clicked again while messages are
    // pumped. The flag is not cleared here, and GiveUp reads it to keep the page from coming back.
    if (m_reportStarted.exchange(true)) {
        IxoLog(LOG_WARN, "[WARN] on send report, already sent.");
        return;
    }
    IxoLog(LOG_INFO, "[INFO] on send report");
    AnalyticsMgr::GetInstance()->TrackClick("error_installation", "send_error_report", 0);
    m_mgr.ReportRunStatistics();

    const std::wstring contact = m_c.editContact ? std::wstring(m_c.editContact->GetText().GetData()) : std::wstring();
    const std::wstring remark = m_c.editRemark ? std::wstring(m_c.editRemark->GetText().GetData()) : std::wstring();
    const std::string productId = GetTrackValue("product_id");
    std::string version = GetTrackValue("prodcutver");
    // The second key is a fallback. If both are empty, the reporter is given no product at all, as
    // it needs the id and the version together.
    if (version.empty()) version = GetTrackValue("xmlprodcutver");
    const std::string downCode = GetTrackValue("downcode");
    const std::string installCode = GetTrackValue("installcode");
    // The installer's log is attached just for a failed install. With no code, or the code 0, the
    // path stays empty and SendFile is still called.
    const std::wstring logPath = !installCode.empty() && installCode != "0" ? GetInstallerLogPath() : std::wstring();

    const std::wstring subject = L"IXO Install Failed";
    const std::string head =
        "download error_code=[ " + downCode + " ];" + "install  error_code=[ " + installCode + " ].\r\n\r\n";
    const std::wstring body = AnsiToUnicode(head) + remark + L"\r\n\r\n";

    HideWithMask();
    const ULONGLONG started = GetTickCount64();
    CSupportReporter reporter;
    if (!productId.empty() && !version.empty()) reporter.SetReportProduct(productId, version);
    reporter.SetTicket(subject, body, contact);
    // The upload blocks: the window keeps answering while it runs.
    ReportUpload upload{&reporter, logPath, false};
    HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &UploadReportThread, &upload, 0, nullptr));
    if (thread) {
        // The wait has to be endless: the thread uses reporter and upload, which are on this
        // stack. A timeout would let them go while still in use.
        WaitPumping(thread, INFINITE);
        CloseHandle(thread);
    }
    const bool sent = upload.sent;
    const ULONGLONG seconds = (GetTickCount64() - started) / 1000;

    if (sent) {
        AnalyticsMgr::GetInstance()->TrackPop("error_sent_log");
        // Whole seconds, cut down: an upload of 10.9 s counts as 10 and still shows the box. After
        // a longer one the run ends without it.
        if (seconds <= 10) {
            ShowMessageBox(0, std::wstring(), m_languages.GetString(L"reported_tip"), m_languages.GetString(L"ok"),
                           std::wstring(), true, 0);
        } else {
            IxoLog(LOG_WARN, "[WARN] report error log, takes more than 10 seconds.");
        }
    } else {
        IxoLog(LOG_ERROR, "[ERROR] report error log failed!");
    }
    // The run ends whether or not the report went out; there is no second try.
    EndRun(CLOSETYPE_REPORT_SENT);
}
