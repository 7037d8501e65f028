#include "app/startup/crash_dump.h"

#include <dbghelp.h>

#include <cwchar>

#include "foundation/system/folder_access.h"

bool WriteCrashDump(EXCEPTION_POINTERS* pointers) {
    const wchar_t kSuffix[] = L".dmp";
    wchar_t path[MAX_PATH + 8] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return false;
    wmemcpy(path + length, kSuffix, sizeof(kSuffix) / sizeof(kSuffix[0]));

    HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, GetCurrentProcessId());
    if (process == nullptr) return false;
    // The folder beside the program may belong to another user: an old dump
    // or a link planted in its place is removed (a link itself, never what it
    // points to), and the new file is made afresh with the private access
    // list; anything put there again in between makes the dump fail.
    DeleteFileW(path);
    HANDLE file = CreatePrivateNewFile(path, GENERIC_ALL);
    bool written = false;
    if (file != INVALID_HANDLE_VALUE) {
        MINIDUMP_EXCEPTION_INFORMATION exception = {};
        exception.ThreadId = GetCurrentThreadId();
        exception.ExceptionPointers = pointers;
        exception.ClientPointers = TRUE;
        written = MiniDumpWriteDump(process, GetCurrentProcessId(), file, MiniDumpNormal,
                                    pointers != nullptr ? &exception : nullptr, nullptr, nullptr) != FALSE;
        CloseHandle(file);
        if (!written) DeleteFileW(path);
    }
    CloseHandle(process);
    return written;
}
