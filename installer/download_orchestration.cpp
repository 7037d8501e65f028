// Handing the tasks to the download engine and taking in what it reports.
// Every callback runs on the download thread of its task; callbacks of
// different tasks run at the same time, and each writes only its own record.
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

#include "foundation/log/simple_log.h"
#include "foundation/system/file_version.h"
#include "foundation/system/text_convert.h"
#include "installer/ixo_mgr.h"
#include "installer/task_queries.h"
#include "services/analytics/analytics_mgr.h"
#include "services/track/track_records.h"
#include "services/track/track_remarks.h"

namespace {

const wchar_t kTempPackageSuffix[] = L".~P2S";

// The first task of the list with the pid; null when there is none.
TaskInfo* FindTask(std::vector<TaskInfo>& tasks, int pid)
{
    for (TaskInfo& task : tasks) {
        if (task.pid == pid) return &task;
    }
    return nullptr;
}

int64_t Now()
{
    return static_cast<int64_t>(std::time(nullptr));
}

std::wstring IdKey(const wchar_t* format, int taskId)
{
    wchar_t key[64];
    swprintf(key, 64, format, taskId);
    return key;
}

// A download that needs nothing more: downloaded, or an optional dependent
// that failed (the run goes on without it).
bool HasDownloadEnded(const TaskInfo& task)
{
    const DownState state = task.downState;
    return state == DOWN_DOWNLOADED || (state == DOWN_FAILED && task.type == PT_DEPENDENT && !task.forceInstall);
}

struct ProgressSums {
    int64_t total = 0;
    int64_t downloaded = 0;
    int taskCount = 0;
    int activeCount = 0;
};

// Read without a lock while other download threads write their records: the
// sums serve the display.
ProgressSums SumProgress(const std::vector<TaskInfo>& tasks)
{
    ProgressSums sums;
    int ended = 0;
    for (const TaskInfo& task : tasks) {
        // An optional dependent that failed before it knew its size will
        // never report one: it is no longer a task of the download.
        if (task.totalSize <= 0 && HasDownloadEnded(task)) {
            ++ended;
            continue;
        }
        sums.total += task.totalSize;
        sums.downloaded += task.downloadedSize;
        if (task.downloadedSize > 0 && task.totalSize > 0) ++sums.activeCount;
    }
    sums.taskCount = static_cast<int>(tasks.size()) - ended;
    return sums;
}

int AddTaskToEngine(ns_FYR::IDownloaderManager& manager, const TaskInfo& task)
{
    return manager.AddTask(task.url.c_str(), task.saveDir.c_str(), L"", task.pid, task.productVersion.c_str(),
                           task.md5List.c_str(), 0, task.strategyFlags, task.sliceCount, task.concurrency);
}

void CountCdnUrl(const std::wstring& url)
{
    std::lock_guard<std::mutex> guard(g_trackCdnLock);
    ++g_cdnUrlCount[url];
}

} // namespace

void IxoMgr::StartDownTask(TaskType type)
{
    if (!downloadManager) {
        if (g_simpleLog) g_simpleLog->Write(LOG_ERROR, "[ERROR] function interface is null.");
        return;
    }
    for (TaskInfo& task : tasks) {
        if (task.type != type) continue;
        TaskInfo handed;
        bool again = false;
        {
            // From here on the save folder's changes pass this task by.
            std::lock_guard<std::mutex> guard(m_taskStateLock);
            again = task.handedToEngine;
            task.handedToEngine = true;
            handed = task;
        }
        if (again) {
            // The engine would cancel the running download to start it anew;
            // a task goes to the engine again only through RestartDownTask.
            if (g_simpleLog)
                g_simpleLog->Write(LOG_WARN, "[WARN] IxoMgr StartDownTask: %d already handed over, refused.",
                                   handed.pid);
            continue;
        }
        if (g_simpleLog)
            g_simpleLog->Write(LOG_INFO, "[INFO] IxoMgr StartDownTask: %d, %s, %s, %s", handed.pid,
                               UnicodeToAnsi(handed.saveDir).c_str(), UnicodeToAnsi(handed.productVersion).c_str(),
                               UnicodeToAnsi(handed.md5List).c_str());
        AddTaskToEngine(*downloadManager, handed);
        CountCdnUrl(handed.url);
    }
    UpdateRunConfig([](RunConfig& config) { config.Status = L"1"; });
}

void IxoMgr::RestartDownTask(int pid)
{
    if (!downloadManager) return;
    for (TaskInfo& task : tasks) {
        if (task.pid != pid) continue;
        if (IsMd5Matched(pid) && GetFileAttributesW(task.filePath.c_str()) != INVALID_FILE_ATTRIBUTES) {
            // The kept package is installed again as it is.
            task.installState = INSTALL_NOT_INSTALLED;
            continue;
        }
        const std::wstring md5List = task.md5List;
        const std::wstring historyMd5 = task.historyMd5;
        {
            // The task's end counts again for the fork once it comes.
            std::lock_guard<std::mutex> guard(m_taskStateLock);
            task.ResetForRetry();
            m_forkStarted = false;
        }
        task.md5List = md5List;
        task.historyMd5 = historyMd5;
        ClearMd5Matched(pid);
        AddTaskToEngine(*downloadManager, task);
    }
}

void IxoMgr::RemoveAllDownTasks()
{
    if (!downloadManager) return;
    for (const TaskInfo& task : tasks) downloadManager->RemoveTask(task.pid);
}

void IxoMgr::OnFileName(int taskId, const std::wstring& fileName)
{
    TaskInfo* task = FindTask(tasks, taskId);
    if (!task) return;
    task->fileName = fileName;
    task->filePath = task->saveDir + fileName;
    if (task->type == PT_PRODUCT) {
        // A later start finds the temporary package of this run by this path.
        const std::wstring tempPath = task->filePath + kTempPackageSuffix;
        UpdateRunConfig([&tempPath](RunConfig& config) { config.TmpPackagePath = tempPath; });
        WriteRunConfig();
    }
}

void IxoMgr::OnFileSize(int taskId, int64_t total)
{
    TaskInfo* task = FindTask(tasks, taskId);
    if (task) task->totalSize = total;
}

void IxoMgr::OnProgress(int taskId, int64_t downloaded, int64_t total, int speed)
{
    TaskInfo* task = FindTask(tasks, taskId);
    if (task) {
        task->downloadedSize = downloaded;
        task->totalSize = total;
        task->speed = speed;
    }
    // The window may not exist yet: the handler is read once and may be null.
    IxoNotifyHandler* handler = notifyHandler;
    if (handler) {
        const ProgressSums sums = SumProgress(tasks);
        handler->OnProgress(sums.total, sums.downloaded, sums.taskCount, sums.activeCount);
    }
}

void IxoMgr::OnFinished(int taskId, int status)
{
    TaskInfo* task = FindTask(tasks, taskId);
    if (!task) return;
    IxoNotifyHandler* handler = notifyHandler;
    if (handler) handler->OnFinished(*task, status);

    task->downloadedSize = task->totalSize;
    task->downEnd = Now();
    std::wstring version;
    task->fileVersion = GetFileVersion(task->filePath, version) ? version : std::wstring();
    // The install thread runs the package as soon as it reads this state:
    // the record is complete before it.
    const bool fork = EndDownload(*task, DOWN_DOWNLOADED);

    const ProgressSums sums = SumProgress(tasks);
    if (handler) handler->OnProgress(sums.total, sums.downloaded, sums.taskCount, sums.activeCount);
    if (fork) ForkInstallDependent();
}

bool IxoMgr::EndDownload(TaskInfo& task, DownState state)
{
    // Two tasks that end together each see the other's state here, and only
    // one of them starts the fork.
    std::lock_guard<std::mutex> guard(m_taskStateLock);
    task.downState = state;
    if (m_forkStarted) return false;
    for (const TaskInfo& other : tasks) {
        if (!HasDownloadEnded(other)) return false;
    }
    m_forkStarted = true;
    return true;
}

void IxoMgr::OnFailed(int taskId, int status)
{
    TaskInfo* task = FindTask(tasks, taskId);
    if (!task) return;
    task->downError = status;
    task->downEnd = Now();
    const bool fork = EndDownload(*task, DOWN_FAILED);

    int result = status;
    if (task->type == PT_DEPENDENT && !task->forceInstall) {
        // An optional dependent does not stop the run.
        SetBindDownloadError(task->pid, status);
        result = 0;
    } else if (CountErrorReport(status + 1000) == 1) {
        AutoReportErrorLog(false, "pid=" + std::to_string(task->pid) + ", download err=" + std::to_string(status));
    }

    IxoNotifyHandler* handler = notifyHandler;
    if (handler) handler->OnFinished(*task, result);
    if (fork) ForkInstallDependent();
}

void IxoMgr::OnSegmentEvent(int, int, int, int64_t) {}

void IxoMgr::OnStarted(int taskId)
{
    TaskInfo* task = FindTask(tasks, taskId);
    if (!task) return;
    task->downState = DOWN_DOWNLOADING;
    task->downStart = Now();
}

void IxoMgr::OnRangeIp(int, const std::string& ip)
{
    const std::wstring address = Utf8ToWide(ip);
    std::lock_guard<std::mutex> guard(g_trackCdnLock);
    ++g_cdnIpCount[address];
}

void IxoMgr::OnRetry(int taskId, int attempt)
{
    SetTrackInt("retrytips", attempt);
    TaskInfo* task = FindTask(tasks, taskId);
    if (!task) return;
    task->lastRetryTime = Now();
    task->retryCount = attempt;
}

void IxoMgr::OnDownloadEnd(int taskId, int, int)
{
    TaskInfo* task = FindTask(tasks, taskId);
    if (task) task->downloadEndTime = Now();
}

void IxoMgr::OnFileMd5(int taskId, const std::string& md5)
{
    const std::wstring text = Utf8ToWide(md5);
    SetTrackString("downpackagemd5", text);
    AddTrackRemark(IdKey(L"filemd5_%d", taskId), text, true);
}

void IxoMgr::OnMatchMd5(int taskId)
{
    AddTrackRemark(IdKey(L"matchmd5_%d", taskId), L"1", false);
    SetMd5Matched(taskId);
}

void IxoMgr::OnPkgOptFailed(int taskId, int operation, int error)
{
    AddTrackRemark(IdKey(L"pkg_opt_failed_%d", taskId), std::to_wstring(operation) + L"-" + std::to_wstring(error),
                   true);
}

void IxoMgr::OnGetPkgInfoFailed(int taskId, int error)
{
    if (g_simpleLog)
        g_simpleLog->Write(LOG_INFO, "[INFO] get pkg info failed! task_id=[%d], err=[%d].", taskId, error);
    AddTrackRemark(IdKey(L"get_pkg_info_failed_%d", taskId), std::to_wstring(error), false);
}

void IxoMgr::OnClearDnsCache(int taskId, int status)
{
    if (g_simpleLog) g_simpleLog->Write(LOG_INFO, "[INFO] clear dns cache, task_id=[%d], err=[%d].", taskId, status);
    AddTrackRemark(IdKey(L"clear_dns_cache_%d", taskId), std::to_wstring(status), false);
}

void IxoMgr::OnQueryDns(int, const std::string& host, const std::string& addresses)
{
    if (g_simpleLog)
        g_simpleLog->Write(LOG_INFO, "[INFO] query dns, domain=[%s], ips=[%s].", host.c_str(), addresses.c_str());
    AnalyticsMgr::GetInstance()->TrackDns(host, addresses);
}

void IxoMgr::OnPrepareDownload(int taskId)
{
    if (g_simpleLog) g_simpleLog->Write(LOG_INFO, "[INFO] prepare download, task_id=[%d].", taskId);
    TaskInfo* task = FindTask(tasks, taskId);
    // Only the first attempt of a task is its beginning.
    if (!task || task->downRestartCount != 0 || task->downState != DOWN_NOT_STARTED) return;
    DownloadEventInfo info;
    info.type = GetTaskTypeName(task->type);
    info.state = "begin";
    info.domain = GetUrlHost(WideToUtf8(task->url));
    info.times = 1;
    info.resumedown = resume ? 1 : 0;
    info.strategyVersion = task->strategyVersion;
    info.networkTier = task->networkTier;
    info.packageTier = task->packageTierMinMb + "-" + task->packageTierMaxMb;
    info.chunkCount = task->sliceCount;
    info.concurrencyCount = task->concurrency;
    AnalyticsMgr::GetInstance()->TrackDownload(info);
}

void IxoMgr::OnThreadBuffer(int taskId, int connections, int bufferSize)
{
    if (g_simpleLog)
        g_simpleLog->Write(LOG_INFO, "[INFO] download, task_id=[%d], thread=[%d], buffer=[%d].", taskId, connections,
                           bufferSize);
    TaskInfo* task = FindTask(tasks, taskId);
    if (!task) return;
    task->threadCount = connections;
    task->bufferSize = bufferSize;
}
