#pragma once
// Installed versions of the maker's products, found through the Uninstall keys.
#include <string>

// The "Version" of the first Uninstall subkey whose REG_SZ "PID" equals the
// product id exactly: first the 64-bit view, then the 32-bit view. Empty when
// no such product is registered.
std::wstring GetUninstallVersionByPid(const std::wstring& productId);
