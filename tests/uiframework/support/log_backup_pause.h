#pragma once
// Holds the framework log's backup passes back while a test reads a log it
// wrote: at the backup hour (23:00 local time) a backup thread started by
// FrameworkLog::Start would otherwise move the file away mid-test.
#include "uiframework/core/base/framework_log_seams.h"

namespace testsupport {

class LogBackupPause {
public:
    LogBackupPause() : m_previous(SkinUI::GetFrameworkLogSeams().backupPass)
    {
        SkinUI::GetFrameworkLogSeams().backupPass = [](const std::string&, int) { return false; };
    }
    ~LogBackupPause() { SkinUI::GetFrameworkLogSeams().backupPass = m_previous; }
    LogBackupPause(const LogBackupPause&) = delete;
    LogBackupPause& operator=(const LogBackupPause&) = delete;

private:
    bool (*m_previous)(const std::string&, int);
};

}  // namespace testsupport
