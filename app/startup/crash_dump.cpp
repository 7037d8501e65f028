#include "app/startup/crash_dump.h"

#include <dbghelp.h>

#include <cwchar>

namespace {

// Everything the dump's descriptor points to, in static storage.
struct DumpSecurity {
    SECURITY_DESCRIPTOR descriptor;
    alignas(DWORD) BYTE administrators[SECURITY_MAX_SID_SIZE];
    alignas(DWORD) BYTE system[SECURITY_MAX_SID_SIZE];
    // The header and two entries, each at most a header, a mask and a SID.
    alignas(DWORD) BYTE acl[sizeof(ACL) + 2 * (sizeof(ACCESS_ALLOWED_ACE) + SECURITY_MAX_SID_SIZE)];
};

DumpSecurity g_security;
volatile LONG g_securityReady = 0;

bool MakeSid(WELL_KNOWN_SID_TYPE type, BYTE* sid) {
    DWORD size = SECURITY_MAX_SID_SIZE;
    return CreateWellKnownSid(type, nullptr, sid, &size) != FALSE;
}

}  // namespace

bool PrepareCrashDump() {
    if (g_securityReady != 0) return true;
    DumpSecurity& security = g_security;
    PACL acl = reinterpret_cast<PACL>(security.acl);
    const bool built =
        MakeSid(WinBuiltinAdministratorsSid, security.administrators) && MakeSid(WinLocalSystemSid, security.system) &&
        InitializeAcl(acl, sizeof(security.acl), ACL_REVISION) &&
        AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, security.administrators) &&
        AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, security.system) &&
        InitializeSecurityDescriptor(&security.descriptor, SECURITY_DESCRIPTOR_REVISION) &&
        SetSecurityDescriptorDacl(&security.descriptor, TRUE, acl, FALSE) &&
        // The folder's inheritable entries (the desktop user's, Users') stay out.
        SetSecurityDescriptorControl(&security.descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
    if (built) InterlockedExchange(&g_securityReady, 1);
    return built;
}

const SECURITY_DESCRIPTOR* CrashDumpDescriptor() {
    return g_securityReady != 0 ? &g_security.descriptor : nullptr;
}

bool WriteCrashDump(EXCEPTION_POINTERS* pointers) {
    if (g_securityReady == 0) return false;
    const wchar_t kSuffix[] = L".dmp";
    wchar_t path[MAX_PATH + 8] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return false;
    wmemcpy(path + length, kSuffix, sizeof(kSuffix) / sizeof(kSuffix[0]));

    HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, GetCurrentProcessId());
    if (process == nullptr) return false;
    // The folder beside the program may belong to another user: an old dump
    // or a link planted in its place is removed (a link itself, never what it
    // points to), and the new file is made afresh; anything put there again
    // in between makes the dump fail.
    DeleteFileW(path);
    SECURITY_ATTRIBUTES attributes = {sizeof(attributes), &g_security.descriptor, FALSE};
    HANDLE file = CreateFileW(path, GENERIC_ALL, 0, &attributes, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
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
