/*
 * Reads the install path from two registry views in turn, preferring one that exists on disk.
 */
#include "foundation/system/lumahub_install.h"

#include <windows.h>

#include "foundation/system/paths.h"
#include "foundation/system/registry.h"

std::wstring GetLumahubInstallPath()
{
    const size_t kPathMaxChars = 129;
    const REGSAM views[] = {KEY_WOW64_64KEY, KEY_WOW64_32KEY};
    std::wstring lastRead;
    for (REGSAM view : views) {
        RegKey key;
        if (!key.Open(HKEY_LOCAL_MACHINE, L"Software\\Talvenor\\Talvenor Lumahub", KEY_READ | view))
            continue;
        std::wstring path;
        if (!ReadRegStringValue(key.Get(), L"InstallName", kPathMaxChars, path))
            continue;
        if (IsExistingFile(path))
            return path;
        lastRead = path;
    }
    return lastRead;
}

bool IsLumahubInstalled()
{
    // The path needs checking again, because GetLumahubInstallPath can also return a value that
    // names no existing file.
    return IsExistingFile(GetLumahubInstallPath());
}
