#pragma once
// The three places where the framework log meets the machine: the local clock,
// the temporary folder and the backup thread's pass. Tests replace them (before
// any logger starts) so that they need no midnight and no real temp folder.
#include <windows.h>

#include <string>

namespace SkinUI {

struct FrameworkLogSeams {
    // The local time now (GetLocalTime).
    void (*localTime)(SYSTEMTIME* now);
    // The temporary folder (GetTempPathW), with or without a trailing backslash.
    std::wstring (*tempFolder)();
    // One pass of a backup thread over the named file; true when it was the
    // backup hour (the thread then sleeps two hours more). FrameworkLog::BackupPass.
    bool (*backupPass)(const std::string& fileName, int backupFlag);
};

// The seams in use; every member is set to the real function at start.
FrameworkLogSeams& GetFrameworkLogSeams();
// Puts the real functions back.
void ResetFrameworkLogSeams();

}  // namespace SkinUI
