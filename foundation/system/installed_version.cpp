#include "foundation/system/installed_version.h"

#include <windows.h>

#include "foundation/system/registry.h"

namespace {

const size_t kValueMaxChars = 254;
const DWORD kSubKeyNameChars = 256;

// Walks the subkeys of one Uninstall key in enumeration order.
bool FindVersionByPid(const wchar_t* uninstallKey, REGSAM view, const std::wstring& productId,
                      std::wstring& version)
{
    RegKey uninstall;
    if (!uninstall.Open(HKEY_LOCAL_MACHINE, uninstallKey, KEY_READ | view))
        return false;
    for (DWORD index = 0;; ++index) {
        wchar_t name[kSubKeyNameChars];
        DWORD nameChars = kSubKeyNameChars;
        LONG status = RegEnumKeyExW(uninstall.Get(), index, name, &nameChars, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS)
            return false;
        if (status != ERROR_SUCCESS)
            continue;  // a name too long for the walk: skip it
        RegKey product;
        if (!product.Open(uninstall.Get(), std::wstring(name, nameChars), KEY_READ | view))
            continue;
        std::wstring pid;
        if (!ReadRegStringValue(product.Get(), L"PID", kValueMaxChars, pid, true) || pid != productId)
            continue;
        std::wstring found;
        if (ReadRegStringValue(product.Get(), L"Version", kValueMaxChars, found, true) && !found.empty()) {
            version = found;
            return true;
        }
    }
}

}  // namespace

std::wstring GetUninstallVersionByPid(const std::wstring& productId)
{
    std::wstring version;
    if (FindVersionByPid(L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall", KEY_WOW64_64KEY, productId,
                         version))
        return version;
    if (FindVersionByPid(L"SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall", KEY_WOW64_32KEY,
                         productId, version))
        return version;
    return std::wstring();
}
