#include "app/startup/crash_dump.h"

#include <dbghelp.h>

#include <cwchar>

bool WriteCrashDump(EXCEPTION_POINTERS* pointers) {
    const wchar_t kSuffix[] = L".dmp";
    wchar_t path[MAX_PATH + 8] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return false;
    wmemcpy(path + length, kSuffix, sizeof(kSuffix) / sizeof(kSuffix[0]));

    HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, GetCurrentProcessId());
    if (process == nullptr) return false;
    HANDLE file = CreateFileW(path, GENERIC_ALL, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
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
