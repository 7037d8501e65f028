#include "foundation/system/lumahub_install.h"

#include <windows.h>

#include "foundation/system/registry.h"

namespace {

bool FileExists(const std::wstring& path)
{
    if (path.empty())
        return false;
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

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
        if (FileExists(path))
            return path;
        lastRead = path;
    }
    return lastRead;
}

bool IsLumahubInstalled()
{
    return FileExists(GetLumahubInstallPath());
}
