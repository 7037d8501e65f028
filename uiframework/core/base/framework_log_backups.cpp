#include "uiframework/core/base/framework_log_backups.h"

#include <windows.h>
#include <process.h>

#include <mutex>
#include <vector>

#include "uiframework/core/base/framework_log_seams.h"

namespace SkinUI {

namespace {

const ULONGLONG kAfterBackupHourMs = 7200000;  // 2 hours more after the backup hour
const ULONGLONG kNever = ~0ULL;

struct Schedule {
    std::string fileName;
    int backupFlag;
    ULONGLONG due;  // GetTickCount64 of the next pass
};

// Shared by Start and the passes' thread; never destroyed, since the thread
// runs until the process ends.
struct Schedules {
    std::mutex lock;  // guards all below
    std::vector<Schedule> list;
    HANDLE thread = nullptr;
    HANDLE wake = nullptr;       // auto-reset: a schedule is due before the thread would wake
    ULONGLONG wakeAt = kNever;  // when the thread wakes by itself
};

Schedules& TheSchedules() {
    static auto* schedules = new Schedules;
    return *schedules;
}

// One pass over the file; the tick of the next one.
ULONGLONG Pass(const std::string& fileName, int backupFlag) {
    const FrameworkLogSeams& seams = GetFrameworkLogSeams();
    const bool backupHour = seams.backupPass(fileName, backupFlag);
    return GetTickCount64() + seams.passIntervalMs + (backupHour ? kAfterBackupHourMs : 0);
}

unsigned __stdcall RunPasses(void*) {
    Schedules& schedules = TheSchedules();
    for (;;) {
        std::vector<size_t> due;
        std::vector<Schedule> work;
        {
            std::lock_guard<std::mutex> guard(schedules.lock);
            const ULONGLONG now = GetTickCount64();
            for (size_t i = 0; i < schedules.list.size(); ++i) {
                if (schedules.list[i].due <= now) {
                    due.push_back(i);
                    work.push_back(schedules.list[i]);
                }
            }
        }
        // Outside the list's lock: a pass takes the log lock.
        std::vector<ULONGLONG> next(work.size());
        for (size_t i = 0; i < work.size(); ++i) next[i] = Pass(work[i].fileName, work[i].backupFlag);
        DWORD wait = INFINITE;
        {
            std::lock_guard<std::mutex> guard(schedules.lock);
            // Schedules are only ever added at the end: the indexes still hold.
            for (size_t i = 0; i < due.size(); ++i) schedules.list[due[i]].due = next[i];
            ULONGLONG wakeAt = kNever;
            for (const Schedule& schedule : schedules.list) {
                if (schedule.due < wakeAt) wakeAt = schedule.due;
            }
            const ULONGLONG now = GetTickCount64();
            if (wakeAt != kNever) wait = wakeAt > now ? static_cast<DWORD>(wakeAt - now) : 0;
            schedules.wakeAt = wakeAt;
        }
        WaitForSingleObject(schedules.wake, wait);
    }
    return 0;
}

}  // namespace

bool StartLogBackupSchedule(const std::string& fileName, int backupFlag) {
    Schedules& schedules = TheSchedules();
    {
        std::lock_guard<std::mutex> guard(schedules.lock);
        if (!schedules.thread) {
            if (!schedules.wake) schedules.wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
            if (!schedules.wake) return false;
            const uintptr_t thread = _beginthreadex(nullptr, 0, &RunPasses, nullptr, 0, nullptr);
            if (!thread) return false;
            schedules.thread = reinterpret_cast<HANDLE>(thread);
        }
    }
    // The first pass comes at once, here: waking the thread for it would
    // cost a window's creation more than the pass itself (a look at the
    // clock outside the backup hour).
    const ULONGLONG due = Pass(fileName, backupFlag);
    std::lock_guard<std::mutex> guard(schedules.lock);
    schedules.list.push_back(Schedule{fileName, backupFlag, due});
    // Mostly the thread wakes sooner for an older schedule, and then sees
    // this one too.
    if (due < schedules.wakeAt) {
        schedules.wakeAt = due;
        SetEvent(schedules.wake);
    }
    return true;
}

}  // namespace SkinUI
