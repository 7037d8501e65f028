#pragma once
// The program's last word on a crash, on whichever thread faulted: the dump
// first, then the crash record in the track statistics (close type 5), the
// track report and the analytics crash event, as far as their locks can be
// had within a short wait, then the end of the process.
#include <windows.h>

// Installs IxoUnhandledExceptionFilter and starts the thread that ends the
// process should the filter ever hang after a crash (a lock or the heap
// held by a thread that will never let go). Call once, early in start-up.
void InstallCrashFilter();

// Ends the process with the exception code; returns EXCEPTION_EXECUTE_HANDLER
// only when the process could not be ended from here.
LONG WINAPI IxoUnhandledExceptionFilter(EXCEPTION_POINTERS* pointers);
