#pragma once
// The crash dump: "<program path>.dmp", beside the program.
#include <windows.h>

// Writes a normal minidump of this process for the exception on the current
// thread. Allocates nothing on the heap, so a crash with a damaged heap still
// gets its dump. False when any step fails; a half-written file is removed.
bool WriteCrashDump(EXCEPTION_POINTERS* pointers);
