#include "app/startup/log_file.h"

#include <windows.h>

#include <string>

#include "foundation/log/simple_log.h"
#include "foundation/system/text_convert.h"

void InitLogFile(const wchar_t* name) {
    if (g_simpleLog) return;
    wchar_t temp[MAX_PATH] = {};
    DWORD length = GetTempPathW(MAX_PATH, temp);
    std::wstring folder(temp, length < MAX_PATH ? length : 0);
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    std::wstring logFolder = folder + L"Talvenor\\";
    if (CreateDirectoryW(logFolder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) {
        logFolder += L"IXO\\";
        if (CreateDirectoryW(logFolder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) folder = logFolder;
    }
    g_simpleLog = new simpleLog(UnicodeToAnsi(folder + name));
    simpleLog::Log();
}
