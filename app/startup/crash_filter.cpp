#include "app/startup/crash_filter.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "app/startup/crash_dump.h"
#include "app/startup/crash_module.h"
#include "app/startup/dll_search.h"
#include "foundation/log/simple_log.h"
#include "foundation/system/text_convert.h"
#include "installer/ixo_mgr.h"
#include "services/analytics/analytics_mgr.h"
#include "services/track/track_records.h"
#include "services/track/track_report.h"

namespace {

// Locks that a running thread holds are let go well within this; one held by
// the faulting thread, or by a thread that waits for it, never is.
const DWORD kLockWaitMs = 200;
// Time for the analytics worker to send the crash event.
const DWORD kAnalyticsSendMs = 5000;
const int kCloseTypeCrash = 5;

// The thread inside the filter, 0 before any crash.
volatile LONG g_filterThread = 0;
volatile DWORD g_crashCode = 0;
HANDLE g_crashBegan = nullptr;
HANDLE g_dumpEnded = nullptr;
CrashDeadlines g_deadlines;

// Started with the filter, so that it needs nothing that a crash may hold:
// no thread start, no loader lock, no heap.
DWORD WINAPI CrashDeadlineThread(void*) {
    WaitForSingleObject(g_crashBegan, INFINITE);
    WaitForSingleObject(g_dumpEnded, g_deadlines.dumpMs);
    Sleep(g_deadlines.reportsMs);
    TerminateProcess(GetCurrentProcess(), g_crashCode);
    return 0;
}

std::string Utf8(const std::wstring& text) { return WideToUtf8(text); }

}  // namespace

void InstallCrashFilter(const CrashDeadlines& deadlines) {
    if (g_crashBegan == nullptr) {
        g_deadlines = deadlines;
        g_crashBegan = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        g_dumpEnded = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        HANDLE deadline = g_crashBegan && g_dumpEnded
                              ? CreateThread(nullptr, 0, CrashDeadlineThread, nullptr, 0, nullptr)
                              : nullptr;
        if (deadline != nullptr) {
            CloseHandle(deadline);
        } else if (g_simpleLog) {
            g_simpleLog->Write(LOG_WARN, "[WARN] crash deadline thread not started, err=[%lu].", GetLastError());
        }
    }
    // The dump's access list is built now: a crash may come with the heap
    // held or damaged.
    if (!PrepareCrashDump() && g_simpleLog) {
        g_simpleLog->Write(LOG_WARN, "[WARN] crash dump access list not built, err=[%lu].", GetLastError());
    }
    SetUnhandledExceptionFilter(IxoUnhandledExceptionFilter);
}

LONG WINAPI IxoUnhandledExceptionFilter(EXCEPTION_POINTERS* pointers) {
    const EXCEPTION_RECORD* record = pointers != nullptr ? pointers->ExceptionRecord : nullptr;
    const DWORD code = record != nullptr ? record->ExceptionCode : 0;
    const void* address = record != nullptr ? record->ExceptionAddress : nullptr;
    const LONG self = static_cast<LONG>(GetCurrentThreadId());
    const LONG owner = InterlockedCompareExchange(&g_filterThread, self, 0);
    if (owner == self) {
        // A fault inside the filter: what was done stays done.
        TerminateProcess(GetCurrentProcess(), code);
        return EXCEPTION_EXECUTE_HANDLER;
    }
    if (owner != 0) {
        // Another thread's crash is being handled, and that ends the process.
        Sleep(INFINITE);
    }
    g_crashCode = code;
    if (g_crashBegan != nullptr) SetEvent(g_crashBegan);

    // The dump first: it needs no lock of the program and no heap (its access
    // list was built with the filter), and it is what is left when everything
    // after it fails.
    const bool dumped = WriteCrashDump(pointers);
    if (g_dumpEnded != nullptr) SetEvent(g_dumpEnded);

    CrashInfo crash;
    crash.crashed = 1;
    crash.exceptionCode = code;
    crash.exceptionAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address));
    std::wstring modulePath;
    std::wstring sectionName;
    uint32_t offset = 0;
    if (FindCrashModule(address, modulePath, offset, sectionName)) {
        crash.moduleFileName = modulePath;
        crash.moduleOffset = offset;
        crash.sectionName = sectionName;
    }
    // The record has no lock: nothing else writes it, and the report reads it
    // only from here or at the end of a run that this crash ends.
    g_crashInfo = crash;

    const bool closeType = TrySetTrackInt("closetype", kCloseTypeCrash, kLockWaitMs);
    // The reports go over secure connections, whose libraries a crash early
    // in the start may meet still loading: without them loaded from the
    // system folder no report is sent.
    const bool libraries = WaitForSystemLibraries(kLockWaitMs);
    bool reported = false;
    if (libraries && TrackLocksAvailable(kLockWaitMs) && g_ixoMgr.ReportRunStatistics()) {
        reported = TryReportTrack(false, kLockWaitMs);
    }

    char addressText[24];
    std::snprintf(addressText, sizeof(addressText), "0x%08llX",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(address)));
    AnalyticsMgr* analytics = AnalyticsMgr::GetInstance();
    const bool queued = analytics->TryTrackCrash(addressText, std::to_string(crash.moduleOffset),
                                                 Utf8(crash.moduleFileName), Utf8(crash.sectionName),
                                                 static_cast<int>(code), kLockWaitMs);
    const bool sent = libraries && queued && analytics->TryStop(kLockWaitMs, kAnalyticsSendMs);

    if (g_simpleLog) {
        g_simpleLog->Write(LOG_ERROR,
                           "[ERROR] crash, code=[0x%08lX], address=[%s], module=[%s], section=[%s], offset=[%u], "
                           "dump=[%d], closetype=[%d], report=[%d], event=[%d].",
                           static_cast<unsigned long>(code), addressText,
                           UnicodeToAnsi(crash.moduleFileName).c_str(), UnicodeToAnsi(crash.sectionName).c_str(),
                           crash.moduleOffset, dumped ? 1 : 0, closeType ? 1 : 0, reported ? 1 : 0, sent ? 1 : 0);
    }
    // Ended here rather than by the system: the way out through the exit
    // path would run the program's static destructors (the analytics
    // worker's wait, the download engine's shutdown) in a process whose
    // state nobody knows.
    TerminateProcess(GetCurrentProcess(), code);
    return EXCEPTION_EXECUTE_HANDLER;
}
