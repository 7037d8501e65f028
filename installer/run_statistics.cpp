// IxoMgr::ReportRunStatistics (declared in ixo_mgr.h): the outcome of the run,
// copied from the task records into the track statistics just before the
// track report is sent.
#include <algorithm>
#include <ctime>

#include "installer/ixo_mgr.h"
#include "services/track/track_records.h"

namespace {

const int kDotNetPid = 9876;

// The earlier of two times, where only a time above 0 counts.
int64_t EarliestPositiveTime(int64_t current, int64_t candidate)
{
    if (candidate <= 0) return current;
    return current <= 0 ? candidate : std::min(current, candidate);
}

void ReportTask(const TaskInfo& task)
{
    SetTrackInt64("packagesize", task.totalSize);
    SetTrackInt64("downstart", task.downStart);
    SetTrackInt64("downend", task.downEnd);
    SetTrackInt64("installstart", task.installStart);
    SetTrackInt64("installend", task.installEnd);
    SetTrackInt("downstatus", task.downState);
    SetTrackInt("downcode", task.downError);
    SetTrackInt("installstatus", task.installState);
    SetTrackInt("installcode", task.installCode);
    SetTrackInt64("downspeed", task.speed);
    SetTrackString("prodcutver", task.fileVersion);
    SetTrackString("xmlprodcutver", task.productVersion);
}

// Whole seconds from start to end; 0 without a start or unless the end is
// after it.
int64_t Duration(int64_t start, int64_t end)
{
    return start > 0 && end > start ? end - start : 0;
}

}  // namespace

bool IxoMgr::ReportRunStatistics()
{
    for (const TaskInfo& task : tasks) {
        if (task.type == PT_PRODUCT || (isForkInstance && task.type == PT_DEPENDENT)) ReportTask(task);
        if (task.type == PT_DOTNET && task.pid == kDotNetPid) {
            SetTrackInt("dotnetdownstate", task.downState);
            SetTrackInt("dotnetinstallstate", task.installState);
            SetTrackInt("dotnetdowncode", task.downError);
            SetTrackInt("dotnetinstallcode", task.installCode);
        }
    }

    if (!isForkInstance) {
        std::lock_guard<std::mutex> guard(g_bindTaskLock);
        for (const TaskInfo& task : tasks) {
            if (task.type != PT_DEPENDENT) continue;
            BindTaskStat& bind = g_bindTasks[task.pid];
            // Track times are 32-bit seconds.
            bind.downloadStart = static_cast<uint32_t>(task.downStart);
            bind.downloadEnd = static_cast<uint32_t>(task.downEnd);
            bind.installStart = static_cast<uint32_t>(task.installStart);
            bind.installEnd = static_cast<uint32_t>(task.installEnd);
        }
    }

    int64_t downStart = 0, downEnd = 0, installStart = 0, installEnd = 0, downloaded = 0;
    for (const TaskInfo& task : tasks) {
        downStart = EarliestPositiveTime(downStart, task.downStart);
        installStart = EarliestPositiveTime(installStart, task.installStart);
        downEnd = std::max(downEnd, task.downEnd);
        installEnd = std::max(installEnd, task.installEnd);
        downloaded += task.downloadedSize;
    }
    // A run closed during its download or install counts up to now.
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    if (downStart > 0 && downEnd <= 0) downEnd = now;
    if (installStart > 0 && installEnd <= 0) installEnd = now;

    const int64_t downTime = Duration(downStart, downEnd);
    SetTrackInt64("downtime", downTime);
    SetTrackInt64("installtime", Duration(installStart, installEnd));
    SetTrackInt64("downspeed", downTime > 0 ? downloaded / downTime : 0);
    return !tasks.empty();
}
