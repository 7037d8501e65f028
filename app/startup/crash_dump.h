#pragma once
// The crash dump: "<program path>.dmp", beside the program.
#include <windows.h>

// Builds the access list that the dump is created with: full control for
// Administrators and SYSTEM, nobody else, nothing inherited from the folder.
// The program runs elevated and a dump holds its memory, while the folder
// beside the program may be any user's. Built here, before any crash, into
// storage of its own: the filter finds it ready and allocates nothing for it.
// False when it could not be built; the dump is then never written. Called
// by InstallCrashFilter; a second call changes nothing.
bool PrepareCrashDump();

// The descriptor that PrepareCrashDump built, or null before it succeeded.
const SECURITY_DESCRIPTOR* CrashDumpDescriptor();

// Writes a normal minidump of this process for the exception on the current
// thread, into a file made afresh with the descriptor above (never through a
// link, never over a file someone put there). Allocates nothing on the heap
// itself, so a crash with a damaged heap still gets its dump. False when any
// step fails or PrepareCrashDump never succeeded; a half-written file is
// removed.
bool WriteCrashDump(EXCEPTION_POINTERS* pointers);
