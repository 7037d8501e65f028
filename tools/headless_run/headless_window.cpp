/*
 * Decides what follows each download or installer result: nothing, another try, or the end of the
 * run. Failures of both kinds put the task's id on one retry list and draw on one retry total, and
 * TakeRetries empties that list for the thread that works it off. The outcome and the stop flag
 * are separate: EndRun releases WaitForEnd, while Stop cuts sleeps short. Both signal the same
 * condition variable, so each wait checks its own condition, and m_lock guards the shared state.
 */
#include "tools/headless_run/headless_window.h"

#include <chrono>
#include <string>

#include "foundation/log/simple_log.h"
#include "foundation/system/download_error_code.h"
#include "foundation/system/error_texts.h"
#include "foundation/system/install_failure.h"
#include "foundation/system/text_convert.h"
#include "installer/storage_folder.h"
#include "installer/task_queries.h"
#include "services/analytics/analytics_mgr.h"
#include "services/track/track_records.h"
#include "services/track/track_remarks.h"

namespace {

// Downloads and installers of a run are tried again at most this often in all.
const int kRunRetryBudget = 8;
// An already complete package is given this long before it counts as
// downloaded, in steps that watch the stop flag.
const unsigned kAlreadyDownloadedWaitMs = 5000;
// The window's failed page, closed by its user.
const int kCloseTypeFailedPage = 9;
const int kCloseTypeUserCancel = 11;

// Installer runs allowed per task, by failure category.
int InstallRetryLimit(int category)
{
    // The result is compared with the number of restarts already made, so a limit of 2 lets a task
    // restart at counts 0 and 1 and gives up at 2.
    switch (category) {
    case INSTALL_CANCELED_BY_USER: return 1;
    case INSTALL_REFUSED: return 3;
    case INSTALL_ERROR: return 2;
    default: return 3;
    }
}

int Seconds(int64_t from, int64_t to)
{
    // No unit is converted, so both times have to be in seconds already.
    return static_cast<int>(to - from);
}

}  // namespace

void HeadlessWindow::OnFinished(TaskInfo& task, int result)
{
    if (g_simpleLog) g_simpleLog->Write(LOG_INFO, "[INFO] HeadlessWindow OnFinished, result=[%d].", result);
    if (result == DOWNLOAD_OK) return;
    if (result == DOWNLOAD_ALREADY_DONE) {
        if (g_simpleLog) g_simpleLog->Write(LOG_INFO, "[INFO] File already downloaded, wait 5s.");
        // Both results of the wait lead to the same return: a stop here is only logged, and
        // neither the retry list nor the outcome changes.
        if (!SleepUnlessStopped(kAlreadyDownloadedWaitMs)) {
            if (g_simpleLog) g_simpleLog->Write(LOG_WARN, "[WARN] User cancelled during resume wait.");
        } else if (g_simpleLog) {
            g_simpleLog->Write(LOG_INFO,
                               "[INFO] File already downloaded Resume wait finished, treat as download success.");
        }
        return;
    }
    // Only a cancelled product ends the run here. A cancelled task of another type falls through
    // to the retry step below.
    if (result == DOWNLOAD_CANCELED && task.type == PT_PRODUCT) {
        if (g_simpleLog) g_simpleLog->Write(LOG_INFO, "[INFO] user cancel download, close.");
        EndRun(Outcome::kStopped, kCloseTypeUserCancel);
        return;
    }
    if (result == DOWNLOAD_DISK_FULL) {
        // Without a window nobody can be asked to clean the disk: the task
        // moves to a new folder when there is one and is tried again.
        const std::wstring folder = CreateDownloadFolder(m_mgr.productConfig.ProductBrand);
        // Without a new folder the task keeps its old one and is still tried again, as long as the
        // budget allows.
        if (!folder.empty()) {
            if (g_simpleLog)
                g_simpleLog->Write(LOG_INFO, "[INFO] downloading, change save folder=[%s].",
                                   UnicodeToAnsi(folder).c_str());
            task.saveDir = folder;
        }
    }
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Downloads have no limit per task, only the shared total. With totals 0 to 7 the task is
        // queued again; at 8 the failure is final, even if other tasks used up the budget.
        if (m_totalRetries < kRunRetryBudget) {
            m_retries.push_back(task.pid);
            ++task.downRestartCount;
            ++m_totalRetries;
            if (g_simpleLog)
                g_simpleLog->Write(LOG_INFO, "[INFO] HeadlessWindow OnFinished, retry=[%d].", m_totalRetries);
            AddTrackRemark(L"retry", std::to_wstring(m_totalRetries), false);
            return;
        }
    }
    if (g_simpleLog) g_simpleLog->Write(LOG_WARN, "[WARN] HeadlessWindow OnFinished, last retry failed!");
    DownloadEventInfo info;
    info.state = "finish";
    info.domain = GetUrlHost(WideToUtf8(task.url));
    info.type = GetTaskTypeName(task.type);
    info.resumedown = m_mgr.resume ? 1 : 0;
    // Counts tries, not restarts: two restarts are reported as 3.
    info.times = task.downRestartCount + 1;
    info.errorCode = task.downError;
    info.duration = Seconds(task.downStart, task.downEnd);
    info.thread = task.threadCount;
    info.buffer = task.bufferSize;
    info.errorMsg = GetDownloadErrorText(task.downError);
    AnalyticsMgr::GetInstance()->TrackDownload(info);
    EndRun(Outcome::kFailed, kCloseTypeFailedPage);
}

// The window turns progress into its display; without one there is nothing to feed.
void HeadlessWindow::OnProgress(int64_t, int64_t, int, int) {}

void HeadlessWindow::OnInstall(TaskInfo& task, int result)
{
    if (g_simpleLog) g_simpleLog->Write(LOG_INFO, "[INFO] HeadlessWindow OnInstall, code=[%d].", result);
    if (result == 0) return;
    const int category = GetInstallErrorCategory(result);
    const int limit = InstallRetryLimit(category);
    bool retry = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Both limits must leave room. The restart count covers all categories while the limit is
        // that of the latest failure, so a task at count 2 may go on after a refusal (3) but not
        // after an INSTALL_ERROR (2).
        retry = m_totalRetries < kRunRetryBudget && task.installRestartCount < limit;
    }
    if (retry) {
        // The delay is worked out from the restart count before this retry is added to it.
        const int delay = GetInstallRetryDelay(result, task.installRestartCount);
        if (g_simpleLog)
            g_simpleLog->Write(LOG_INFO,
                               "[INFO] HeadlessWindow OnInstall, before retry: category=[%d], code=[%d], delay=[%d]ms",
                               category, result, delay);
        if (result == 1 || result == 3 || result == 4)
            AddTrackRemark(L"install_recover", std::to_wstring(result), false);
        else if (result == 7)
            AddTrackRemark(L"install_recover", L"error7_wait", false);
        else if (result == 8)
            AddTrackRemark(L"install_recover", L"error8_pending", false);
        // The lock must not be held here, since SleepUnlessStopped takes the same non-recursive
        // mutex. A stop during the delay leaves the task unqueued and the counts unchanged.
        if (delay > 0 && !SleepUnlessStopped(static_cast<unsigned>(delay))) return;
        std::lock_guard<std::mutex> guard(m_lock);
        m_retries.push_back(task.pid);
        ++task.installRestartCount;
        ++m_totalRetries;
        if (g_simpleLog)
            g_simpleLog->Write(LOG_INFO, "[INFO] HeadlessWindow OnInstall, retry=[%d/%d], total_retry=[%d].",
                               task.installRestartCount, limit, m_totalRetries);
        return;
    }
    // Reached only when no retry is left. The outcome stays kRunning for such a task, unlike the
    // forced one below.
    if (!task.forceInstall) {
        // A bound product that may fail: recorded, and the run goes on without it.
        SetBindInstallError(task.pid, result);
        return;
    }
    if (g_simpleLog)
        g_simpleLog->Write(LOG_WARN, "[WARN] HeadlessWindow OnInstall, last retry failed! category=[%d], code=[%d]",
                           category, result);
    AnalyticsMgr::GetInstance()->TrackInstall(GetTaskTypeName(task.type), "finish", task.installRestartCount + 1, 0,
                                              Seconds(task.installStart, task.installEnd), task.installCode,
                                              g_isFirstInstall);
    EndRun(Outcome::kFailed, kCloseTypeFailedPage);
}

std::vector<int> HeadlessWindow::TakeRetries()
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<int> taken;
    // The swap empties the list in the same locked step, so an id queued afterwards waits for the
    // next call and none is handed out twice for one entry.
    taken.swap(m_retries);
    return taken;
}

int HeadlessWindow::TotalRetries() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_totalRetries;
}

void HeadlessWindow::EndRun(Outcome outcome, int closeType)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // A later ending returns before the track value is set, so "closetype" stays that of the
        // ending that counted.
        if (m_outcome != Outcome::kRunning) return;
        m_outcome = outcome;
    }
    SetTrackInt("closetype", closeType);
    m_changed.notify_all();
}

HeadlessWindow::Outcome HeadlessWindow::WaitForEnd()
{
    std::unique_lock<std::mutex> guard(m_lock);
    // The condition is tested before waiting, so an ending recorded earlier returns at once. Stop
    // alone does not release this wait, as it leaves the outcome as it is.
    m_changed.wait(guard, [this] { return m_outcome != Outcome::kRunning; });
    return m_outcome;
}

bool HeadlessWindow::HasEnded() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_outcome != Outcome::kRunning;
}

void HeadlessWindow::Stop()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // No method here clears the flag again, so later sleeps return at once.
        m_stopped = true;
    }
    m_changed.notify_all();
}

bool HeadlessWindow::IsStopped() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_stopped;
}

bool HeadlessWindow::SleepUnlessStopped(unsigned ms)
{
    std::unique_lock<std::mutex> guard(m_lock);
    // wait_for returns the flag's final value, hence the negation: true means the full time passed
    // without a stop. A wake-up from EndRun finds the flag unset and the sleep goes on.
    return !m_changed.wait_for(guard, std::chrono::milliseconds(ms), [this] { return m_stopped; });
}
