#include "uiframework/core/base/framework_log_backups.h"

#include <windows.h>
#include <process.h>

#include <mutex>
#include <vector>

#include "uiframework/core/base/framework_log_seams.h"

namespace SkinUI {

namespace {

const ULONGLONG kPassIntervalMs = 300000;     // 5 minutes between passes
const ULONGLONG kAfterBackupHourMs = 7200000;  // 2 hours more after the backup hour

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
    HANDLE wake = nullptr;  // auto-reset: a schedule was added
};

Schedules& TheSchedules() {
    static auto* schedules = new Schedules;
    return *schedules;
}

unsigned __stdcall RunPasses(void*) {
    Schedules& schedules = TheSchedules();
    for (;;) {
        std::vector<size_t> due;
        std::vector<Schedule> work;
        DWORD wait = INFINITE;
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
        // Outside the list's lock: a pass takes the log lock, and a Start
        // may hold that one while it waits for this.
        std::vector<ULONGLONG> next(work.size());
        for (size_t i = 0; i < work.size(); ++i) {
            const bool backupHour = GetFrameworkLogSeams().backupPass(work[i].fileName, work[i].backupFlag);
            next[i] = GetTickCount64() + kPassIntervalMs + (backupHour ? kAfterBackupHourMs : 0);
        }
        {
            std::lock_guard<std::mutex> guard(schedules.lock);
            // Schedules are only ever added at the end: the indexes still hold.
            for (size_t i = 0; i < due.size(); ++i) schedules.list[due[i]].due = next[i];
            const ULONGLONG now = GetTickCount64();
            for (const Schedule& schedule : schedules.list) {
                const ULONGLONG left = schedule.due > now ? schedule.due - now : 0;
                if (left < wait) wait = static_cast<DWORD>(left);
            }
        }
        WaitForSingleObject(schedules.wake, wait);
    }
    return 0;
}

}  // namespace

bool StartLogBackupSchedule(const std::string& fileName, int backupFlag) {
    Schedules& schedules = TheSchedules();
    std::lock_guard<std::mutex> guard(schedules.lock);
    if (!schedules.thread) {
        if (!schedules.wake) schedules.wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        if (!schedules.wake) return false;
        const uintptr_t thread = _beginthreadex(nullptr, 0, &RunPasses, nullptr, 0, nullptr);
        if (!thread) return false;
        schedules.thread = reinterpret_cast<HANDLE>(thread);
    }
    schedules.list.push_back(Schedule{fileName, backupFlag, GetTickCount64()});
    SetEvent(schedules.wake);
    return true;
}

}  // namespace SkinUI
