/*
 * Reports the Windows version from the system and the Internet Explorer version from the registry.
 */
#include "foundation/system/os_version.h"

#include <windows.h>

#include <cstdio>

#include "foundation/system/registry.h"
#include "foundation/system/wow64.h"

std::string GetOsVersion()
{
    OSVERSIONINFOW info = {};
    // GetVersionExW fails unless the structure's size is set beforehand.
    info.dwOSVersionInfoSize = sizeof(info);
    if (!GetVersionExW(&info))
        return std::string();
    // Three 32-bit numbers of up to ten digits, two dots and the terminator need at most 33
    // characters.
    char text[64];
    std::snprintf(text, sizeof(text), "%lu.%lu.%lu", static_cast<unsigned long>(info.dwMajorVersion),
                  static_cast<unsigned long>(info.dwMinorVersion), static_cast<unsigned long>(info.dwBuildNumber));
    return text;
}

std::wstring GetIeVersion()
{
    const size_t kVersionMaxChars = 49;
    RegKey key;
    std::wstring version;
    if (key.Open(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Internet Explorer",
                 KEY_READ | Registry32ViewOn64BitWindows()))
        ReadRegStringValue(key.Get(), L"Version", kVersionMaxChars, version);
    return version.empty() ? std::wstring(L"-") : version;
}
