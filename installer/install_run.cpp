#include "installer/install_run.h"

#include <windows.h>

#include <atomic>
#include <ctime>
#include <vector>

#include "foundation/log/simple_log.h"
#include "foundation/system/held_folder.h"
#include "foundation/system/paths.h"
#include "foundation/system/text_convert.h"
#include "installer/held_file_checks.h"
#include "installer/installed_products.h"
#include "installer/ixo_mgr.h"
#include "installer/package_run_copy.h"
#include "installer/task_queries.h"
#include "services/analytics/analytics_mgr.h"
#include "services/analytics/download_event_info.h"
#include "services/track/track_records.h"
#include "services/track/track_remarks.h"

namespace {

constexpr int kDotNetPid = 9876;
constexpr int kInstallErrorReportBase = 2000;

std::atomic<PackageHeldHook> g_packageHeldHook{nullptr};

int64_t Now() { return static_cast<int64_t>(std::time(nullptr)); }

int BytesPerSecond(int64_t bytes, int64_t seconds) { return seconds > 0 ? static_cast<int>(bytes / seconds) : 0; }

bool IsTaskDone(const TaskInfo& task)
{
    if (task.installState == INSTALL_INSTALLED) return true;
    return task.type == PT_DEPENDENT && !task.forceInstall &&
           (task.downState == DOWN_FAILED || task.installState == INSTALL_FAILED);
}

// The download's "finish" event, sent when the package is first handed to
// its installer.
void TrackDownloadFinished(const TaskInfo& task, bool resumed)
{
    const int64_t duration = task.downEnd - task.downStart;
    DownloadEventInfo info;
    info.type = GetTaskTypeName(task.type);
    info.state = "finish";
    info.domain = GetUrlHost(WideToUtf8(task.url));
    info.speed = BytesPerSecond(task.totalSize, duration);
    info.duration = static_cast<int>(duration);
    info.resumedown = resumed ? 1 : 0;
    info.times = task.downRestartCount + 1;
    info.thread = task.threadCount;
    info.buffer = task.bufferSize;
    info.strategyVersion = task.strategyVersion;
    info.networkTier = task.networkTier;
    info.packageTier = task.packageTierMinMb + "-" + task.packageTierMaxMb;
    info.chunkCount = task.sliceCount;
    if (task.sliceCount > 0 && task.totalSize > 0)
        info.chunkSize = std::to_string(task.totalSize / task.sliceCount / 1024 / 1024);
    info.concurrencyCount = task.concurrency;
    info.errorCode = 0;
    AnalyticsMgr::GetInstance()->TrackDownload(info);
}

// The package's folder and its whole road from the drive's root, judged
// again right before the package is run or deleted. Logs why, after what.
bool IsPackageFolderTrusted(const TaskInfo& task, const char* what)
{
    std::string reason;
    if (IsFileFolderRoadTrusted(task.filePath, &reason)) return true;
    if (g_simpleLog)
        g_simpleLog->Write(LOG_ERROR, "[ERROR] IxoMgr %s, package folder not trusted! pid=[%d], path=[%s], %s.", what,
                           task.pid, UnicodeToAnsi(task.filePath).c_str(), reason.c_str());
    return false;
}

// Deletes the package file itself, only while its folder's road is trusted:
// opened relative to its held folder, judged by its handle's final path and
// deleted through that handle, so that neither a link at its name nor one
// put on the road after the judgement is ever followed.
bool DeletePackageFile(const TaskInfo& task, const char* what)
{
    if (!IsPackageFolderTrusted(task, what)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    std::string reason;
    if (DeleteHeldFile(task.filePath, &reason)) return true;
    const DWORD error = GetLastError();
    if (g_simpleLog && !reason.empty())
        g_simpleLog->Write(LOG_WARN, "[WARN] IxoMgr %s, package not deleted: pid=[%d], %s.", what, task.pid,
                           reason.c_str());
    SetLastError(error);
    return false;
}

// Runs the task's installer from a copy of its package (package_run_copy.h)
// made while the package is held open for reading only, so that nobody can
// replace, change or delete it while it is copied. The package's folder is
// judged again once the file is held, and the path must still name the held
// file. A package whose copy no longer matches its MD5 list is not run
// (changed is set). -1 when the package cannot be held, lies on a road others
// could change, does not match or does not start.
int RunHeldPackage(const TaskInfo& task, bool& changed)
{
    changed = false;
    const HANDLE held = CreateFileW(task.filePath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE) {
        if (g_simpleLog)
            g_simpleLog->Write(LOG_ERROR, "[ERROR] IxoMgr InstallTask, hold package failed! pid=[%d], err=[%lu].",
                               task.pid, GetLastError());
        return -1;
    }
    if (const PackageHeldHook hook = g_packageHeldHook.load()) hook(task.filePath);
    int result = -1;
    if (!IsPackageFolderTrusted(task, "InstallTask")) {
        // Not copied: the held file may be another than the package.
    } else if (!PathNamesHeldFile(held, task.filePath)) {
        if (g_simpleLog)
            g_simpleLog->Write(LOG_ERROR, "[ERROR] IxoMgr InstallTask, package path no longer names the held file! "
                                          "pid=[%d].",
                               task.pid);
    } else {
        result = RunPackageCopy(held, task, changed);
    }
    CloseHandle(held);
    return result;
}

}  // namespace

void SetPackageHeldHook(PackageHeldHook hook) { g_packageHeldHook.store(hook); }

bool InstalledVersionMatches(const std::wstring& installed, const std::wstring& target)
{
    if (target.empty() || installed.compare(0, target.size(), target) != 0) return false;
    return installed.size() == target.size() || installed[target.size()] == L'.';
}

uint64_t IxoMgr::InstallTask(TaskType type)
{
    uint32_t count = 0;
    uint32_t done = 0;
    for (TaskInfo& task : tasks) {
        if (task.type != type) continue;
        ++count;
        if (task.downState != DOWN_DOWNLOADED || task.installState != INSTALL_NOT_INSTALLED) {
            if (IsTaskDone(task)) ++done;
            continue;
        }

        if (g_simpleLog) g_simpleLog->Write(LOG_INFO, "[INFO] IxoMgr InstallTask pid: %d", task.pid);
        const std::string typeName = GetTaskTypeName(task.type);
        if (task.installRestartCount == 0) {
            TrackDownloadFinished(task, resume);
            AnalyticsMgr::GetInstance()->TrackInstall(typeName, "begin", 1, 0, 0, 0, g_isFirstInstall);
            AnalyticsMgr::GetInstance()->TrackPop("installing");
        }

        task.installStart = Now();
        task.installState = INSTALL_INSTALLING;
        bool packageChanged = false;
        task.installCode = RunHeldPackage(task, packageChanged);
        // A changed package is downloaded again rather than kept.
        if (packageChanged) ClearMd5Matched(task.pid);
        if (g_simpleLog) g_simpleLog->Write(LOG_INFO, "[INFO] IxoMgr InstallTask res: %d", task.installCode);
        task.installEnd = Now();

        int result = 0;
        if (task.installCode == 0) {
            task.installState = INSTALL_INSTALLED;
        } else {
            result = task.installCode;
            AddTrackRemark(L"install_err_" + std::to_wstring(task.pid), std::to_wstring(task.installCode), false);
            if (task.pid == kDotNetPid && task.installRestartCount > 1) {
                // The .NET installer's codes are not trusted from its third
                // run on: the run goes on as if it had succeeded.
                task.installState = INSTALL_INSTALLED;
                result = 0;
            } else if (IsProductInstalled(productConfig.ProductBrand, task.pid)) {
                const std::wstring target = task.productVersion.empty() ? task.fileVersion : task.productVersion;
                std::vector<std::wstring> versions;
                const int found = GetAllProductInstalledVersions(productConfig.ProductBrand, task.pid, versions);
                task.installState = INSTALL_FAILED;
                for (const std::wstring& version : versions) {
                    if (!InstalledVersionMatches(version, target)) continue;
                    if (g_simpleLog)
                        g_simpleLog->Write(LOG_WARN,
                                           "[WARN] IxoMgr InstallTask, product [%d] found matching version [%s] for "
                                           "target [%s] despite error code [%d]. Treating as success.",
                                           task.pid, UnicodeToAnsi(version).c_str(), UnicodeToAnsi(target).c_str(),
                                           task.installCode);
                    task.installState = INSTALL_INSTALLED;
                    result = 0;
                    break;
                }
                if (task.installState == INSTALL_FAILED && g_simpleLog)
                    g_simpleLog->Write(LOG_WARN,
                                       "[WARN] IxoMgr InstallTask, product [%d] has [%d] installed version(s) but none "
                                       "matches target [%s], error code [%d]. Treating as failed.",
                                       task.pid, found, UnicodeToAnsi(target).c_str(), task.installCode);
            } else {
                task.installState = INSTALL_FAILED;
            }
            // A restart downloads the package again, unless it matched an MD5
            // of the list and is installed again as it is.
            if (!IsMd5Matched(task.pid)) DeletePackageFile(task, "InstallTask");
        }

        if (task.installState == INSTALL_INSTALLED) {
            const int64_t duration = task.installEnd - task.installStart;
            AnalyticsMgr::GetInstance()->TrackInstall(typeName, "finish", task.installRestartCount + 1,
                                                      BytesPerSecond(task.totalSize, duration),
                                                      static_cast<int>(duration), 0, g_isFirstInstall);
        } else if (CountErrorReport(task.installCode + kInstallErrorReportBase) == 1) {
            AutoReportErrorLog(true, "pid=" + std::to_string(task.pid) +
                                         ", install err=" + std::to_string(task.installCode));
        }

        if (IsTaskDone(task)) ++done;
        if (g_simpleLog)
            g_simpleLog->Write(LOG_INFO, "[INFO] IxoMgr InstallTask: %d, %d, %d, %d, %d", static_cast<int>(done),
                               static_cast<int>(task.type), task.forceInstall ? 1 : 0, static_cast<int>(task.downState),
                               static_cast<int>(task.installState));
        if (notifyHandler) notifyHandler->OnInstall(task, result);
    }
    return MakeInstallResult(done == count, count);
}

void IxoMgr::DeleteInstalledPackages()
{
    if (g_simpleLog)
        g_simpleLog->Write(LOG_INFO, "[INFO] DeleteInstalledPackages: cleanup installed packages for all modes.");
    for (const TaskInfo& task : tasks) {
        if (task.installState != INSTALL_INSTALLED || task.filePath.empty() || !IsExistingFile(task.filePath)) continue;
        if (DeletePackageFile(task, "DeleteInstalledPackages")) {
            if (g_simpleLog)
                g_simpleLog->Write(LOG_INFO, "[INFO] Deleted package successfully: pid=[%d], type=[%d], path=[%s]",
                                   task.pid, static_cast<int>(task.type), UnicodeToAnsi(task.filePath).c_str());
        } else {
            const int error = static_cast<int>(GetLastError());
            if (g_simpleLog)
                g_simpleLog->Write(LOG_WARN,
                                   "[WARN] Failed to delete package: pid=[%d], type=[%d], path=[%s], error=[%d]",
                                   task.pid, static_cast<int>(task.type), UnicodeToAnsi(task.filePath).c_str(), error);
        }
    }
    if (g_simpleLog) g_simpleLog->Write(LOG_INFO, "[INFO] DeleteInstalledPackages: cleanup completed.");
}
