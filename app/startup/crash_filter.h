#pragma once
// The program's last word on a crash, on whichever thread faulted: the dump
// first, then the crash record in the track statistics (close type 5), the
// track report and the analytics crash event, as far as their locks can be
// had within a short wait, then the end of the process.
#include <windows.h>

// How long a crash may keep the process alive. The dump has a bound of its
// own (it may take many seconds for a large process or on a slow disk), and
// the reports after it have theirs from the moment the dump ends, so that a
// slow dump never costs the record, the report and the event.
struct CrashDeadlines {
    DWORD dumpMs = 120000;
    // The track report's own time-out is 10 s; the event's send, 5 s.
    DWORD reportsMs = 30000;
};

// Installs IxoUnhandledExceptionFilter, builds the crash dump's access list
// (PrepareCrashDump) and starts the thread that ends the process should the
// filter ever hang after a crash (a lock or the heap held by a thread that
// will never let go). Call once, early in start-up; the deadlines of the
// first call hold.
void InstallCrashFilter(const CrashDeadlines& deadlines = CrashDeadlines());

// Ends the process with the exception code; returns EXCEPTION_EXECUTE_HANDLER
// only when the process could not be ended from here.
LONG WINAPI IxoUnhandledExceptionFilter(EXCEPTION_POINTERS* pointers);
