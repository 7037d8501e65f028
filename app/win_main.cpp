// Entry point of the installer. For now it opens the program log and ends;
// the windows and the installation run are added on top of it.
#include <windows.h>

#include "foundation/log/simple_log.h"
#include "foundation/system/text_convert.h"

namespace {

void InitLogFile(const wchar_t* name) {
    if (g_simpleLog) return;
    wchar_t temp[MAX_PATH] = {};
    DWORD length = GetTempPathW(MAX_PATH, temp);
    std::wstring folder(temp, length);
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    std::wstring logFolder = folder + L"Talvenor\\";
    if (CreateDirectoryW(logFolder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) {
        logFolder += L"IXO\\";
        if (CreateDirectoryW(logFolder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) folder = logFolder;
    }
    g_simpleLog = new simpleLog(UnicodeToAnsi(folder + name));
    simpleLog::Log();
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    InitLogFile(L"vqIXO.log");
    g_simpleLog->Write(LOG_INFO, "[INFO] start, fork=[%d].", 0);
    g_simpleLog->Write(LOG_INFO, "[INFO] exit!");
    return 0;
}
