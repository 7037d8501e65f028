#pragma once
// The framework log's backup passes. Every FrameworkLog::Start begins a
// schedule of passes over the log file: the first at once, the next ones 5
// minutes after the end of the one before (2 hours and 5 minutes after a pass
// in the backup hour), until the process ends. All schedules of the process
// run on one thread, started with the first: a window's creation then costs
// a few list entries instead of a thread, and a program that opens many
// windows keeps one thread, while the passes and the archives they make stay
// those of one thread per schedule.
#include <string>

namespace SkinUI {

// Adds a schedule over the file (name and backup flag as they are now; each
// pass hands them to the backup-pass seam). False when the passes' thread
// cannot be started: the schedule is dropped, the log goes on without it.
bool StartLogBackupSchedule(const std::string& fileName, int backupFlag);

}  // namespace SkinUI
