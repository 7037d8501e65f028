/*
 * Finds a product's version by its PID value, not by its subkey name. One search routine runs over
 * the 64-bit Uninstall key and, only if that yields nothing, over the 32-bit one. The result is an
 * empty string when both searches fail.
 */
#include "foundation/system/installed_version.h"

#include <windows.h>

#include "foundation/system/registry.h"

namespace {

const size_t kValueMaxChars = 254;

// Walks the subkeys of one Uninstall key in enumeration order.
bool FindVersionByPid(const wchar_t* uninstallKey, REGSAM view, const std::wstring& productId,
                      std::wstring& version)
{
    RegKey uninstall;
    // A key that cannot be opened counts as not found, so the caller still tries the other view.
    if (!uninstall.Open(HKEY_LOCAL_MACHINE, uninstallKey, KEY_READ | view))
        return false;
    bool found = false;
    ForEachSubKey(uninstall.Get(), [&](const std::wstring& name) {
        RegKey product;
        if (!product.Open(uninstall.Get(), name, KEY_READ | view))
            return true;
        std::wstring pid;
        if (!ReadRegStringValue(product.Get(), L"PID", kValueMaxChars, pid, true) || pid != productId)
            return true;
        std::wstring text;
        // A matching PID with a missing or empty Version does not end the walk, since a later
        // subkey with the same PID may still supply one.
        if (ReadRegStringValue(product.Get(), L"Version", kValueMaxChars, text, true) && !text.empty()) {
            version = text;
            found = true;
            return false;
        }
        return true;
    });
    return found;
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
