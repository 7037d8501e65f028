// Entry point of the installer. For now it opens the program log and ends;
// the windows and the installation run are added on top of it.
#include <windows.h>

#include "app/startup/log_file.h"
#include "foundation/log/simple_log.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    InitLogFile(L"vqIXO.log");
    g_simpleLog->Write(LOG_INFO, "[INFO] start, fork=[%d].", 0);
    g_simpleLog->Write(LOG_INFO, "[INFO] exit!");
    return 0;
}
