#pragma once
// For a test that runs a framework logger of its own over a scratch file.
// Start leaves a backup thread behind whose first pass comes at once, and
// between 23:00 and midnight that pass would move the test's file to an
// archive while the test still writes and reads it. While this object lives
// the passes do nothing.
#include <string>

#include "uiframework/core/base/framework_log.h"
#include "uiframework/core/base/framework_log_seams.h"

namespace skinuitest {

class QuietLogBackups {
public:
    QuietLogBackups() { SkinUI::GetFrameworkLogSeams().backupPass = &NoPass; }
    ~QuietLogBackups() { SkinUI::GetFrameworkLogSeams().backupPass = &SkinUI::FrameworkLog::BackupPass; }
    QuietLogBackups(const QuietLogBackups&) = delete;
    QuietLogBackups& operator=(const QuietLogBackups&) = delete;

private:
    static bool NoPass(const std::string&, int) { return false; }
};

}  // namespace skinuitest
