/*
 * Keeps one process-wide table of functions and one interval, filled with the real ones on first
 * use and handed out by reference, so a replaced member counts from its next read.
 */
#include "uiframework/core/base/framework_log_seams.h"

#include "uiframework/core/base/framework_log.h"

namespace SkinUI {

namespace {

void RealLocalTime(SYSTEMTIME* now) {
    GetLocalTime(now);
}

std::wstring RealTempFolder() { return FrameworkLogFolder(); }

FrameworkLogSeams MakeRealSeams() {
    FrameworkLogSeams seams;
    seams.localTime = &RealLocalTime;
    seams.tempFolder = &RealTempFolder;
    seams.backupPass = &FrameworkLog::BackupPass;
    seams.passIntervalMs = 300000;  // 5 minutes
    return seams;
}

}  // namespace

FrameworkLogSeams& GetFrameworkLogSeams() {
    static FrameworkLogSeams seams = MakeRealSeams();
    return seams;
}

void ResetFrameworkLogSeams() {
    // Assigns in place, so references handed out earlier stay valid.
    GetFrameworkLogSeams() = MakeRealSeams();
}

}  // namespace SkinUI
