#pragma once
// The places where the framework log meets the machine: the local clock, the
// log's folder, the backup pass and the time between passes. Tests replace
// them (before any logger starts) so that they need no midnight, no real
// folder of the program's and no five minutes' wait.
#include <windows.h>

#include <string>

namespace SkinUI {

struct FrameworkLogSeams {
    // The local time now (GetLocalTime).
    void (*localTime)(SYSTEMTIME* now);
    // The log's folder (FrameworkLogFolder: the one the program set, "" for
    // none), with or without a trailing backslash.
    std::wstring (*tempFolder)();
    // One backup pass over the named file; true when it was the backup hour
    // (the next pass of its schedule then comes two hours later than
    // otherwise). FrameworkLog::BackupPass.
    bool (*backupPass)(const std::string& fileName, int backupFlag);
    // The time from the end of one pass of a schedule to its next pass
    // (300,000 ms), read at the end of each pass.
    unsigned long passIntervalMs;
};

// The seams in use; every member is set to the real function at start.
FrameworkLogSeams& GetFrameworkLogSeams();
// Puts the real functions back.
void ResetFrameworkLogSeams();

}  // namespace SkinUI
