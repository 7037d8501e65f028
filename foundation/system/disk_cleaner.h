#pragma once
// The system's disk cleaner, offered when a drive is full.
#include <string>

// Runs the system folder's cleanmgr.exe for the drive of folder ("/d" and the
// folder's first two characters), with the system folder as its working
// folder, and waits until the cleaner ends. The cleaner's exit code, or -1
// when it does not start (RunExe).
int RunDiskCleaner(const std::wstring& folder);
