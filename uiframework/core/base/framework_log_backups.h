#pragma once
// The framework log's backup passes. Every FrameworkLog::Start begins a
// schedule of passes over the log file: the first at once, the next ones 5
// minutes after the end of the one before (2 hours and 5 minutes after a pass
// in the backup hour), until the process ends. The first pass runs on the
// caller's thread, all later ones of every schedule on one thread, started
// with the first schedule: a window's creation costs a look at the clock
// instead of a new thread, a program that opens many windows keeps one
// thread, and the passes and the archives they make stay those of one thread
// per schedule.
#include <string>

namespace SkinUI {

// Makes the schedule's first pass over the file and adds the schedule (name
// and backup flag as they are now; each pass hands them to the backup-pass
// seam). False, without a pass, when the passes' thread cannot be started:
// the log goes on without the schedule.
bool StartLogBackupSchedule(const std::string& fileName, int backupFlag);

}  // namespace SkinUI
