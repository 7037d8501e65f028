#include "foundation/system/disk_cleaner.h"

#include "foundation/system/process_launch.h"
#include "foundation/system/system_programs.h"

int RunDiskCleaner(const std::wstring& folder) {
    // The cleaner is a system program: it is not held open while it runs.
    return RunExe(SystemProgramPath(L"cleanmgr.exe"), L"/d " + folder.substr(0, 2), SystemFolder(), true);
}
