#include "uiframework/core/base/framework_log_seams.h"

#include "uiframework/core/base/framework_log.h"

namespace SkinUI {

namespace {

void RealLocalTime(SYSTEMTIME* now) {
    GetLocalTime(now);
}

std::wstring RealTempFolder() {
    wchar_t path[MAX_PATH + 1] = {};
    DWORD length = GetTempPathW(MAX_PATH + 1, path);
    if (length == 0 || length > MAX_PATH) return std::wstring();
    return std::wstring(path, length);
}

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
    GetFrameworkLogSeams() = MakeRealSeams();
}

}  // namespace SkinUI
