/*
 * Blocks the calling thread at a named point while a matching file exists, once SetHoldFolder has
 * given the folder that HoldAt puts in front of the file name.
 */
#include "tools/headless_run/run_holds.h"

#include <windows.h>

#include "foundation/log/simple_log.h"
#include "foundation/system/text_convert.h"

namespace {

// A hold file that a failed test leaves behind does not keep the run forever.
const DWORD kHoldLimitMs = 120000;
const DWORD kHoldPollMs = 50;

std::wstring g_holdFolder;

}  // namespace

void SetHoldFolder(const std::wstring& runFolder)
{
    g_holdFolder = runFolder;
}

void HoldAt(const char* point)
{
    if (g_holdFolder.empty()) return;
    const std::wstring file = g_holdFolder + L"hold." + Utf8ToWide(point);
    if (GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES) return;
    if (g_simpleLog) g_simpleLog->Write(LOG_INFO, "[INFO] headless run, held at %s.", point);
    // Counts sleeps, not clock time: 120000 / 50 gives at most 2400 polls, then the run goes on.
    for (DWORD waited = 0; GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES && waited < kHoldLimitMs;
         waited += kHoldPollMs)
        Sleep(kHoldPollMs);
    if (g_simpleLog) g_simpleLog->Write(LOG_INFO, "[INFO] headless run, released at %s.", point);
}
