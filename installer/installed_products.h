#pragma once
// Whether the product (or a product that counts as the same one) is installed,
// from the maker's registry records: HKEY_LOCAL_MACHINE "Software\<brand>", one
// subkey per installation with a DWORD "PID", an install marker ("InstallInfo"
// or "InstallDate") and texts such as "Version", "InstallName" and
// "InstallPath". Both registry views are searched, the 64-bit one first. The
// related product ids come from the web API's relation query (cached per id).
#include <windows.h>

#include <string>
#include <vector>

// KEY_WOW64_64KEY or KEY_WOW64_32KEY.
using RegistryView = REGSAM;

// The first subkey in index order whose PID is one of the ids and that carries
// an install marker ends the search with true; its value (a non-empty REG_SZ)
// is then copied to text, which is otherwise left alone. False when the key
// cannot be opened or no subkey is an installation.
bool GetProductInstalledWithKeyEx(const std::wstring& brand, const std::wstring& valueName, std::wstring& text,
                                  RegistryView view, const std::vector<int>& relationIds);

// The same over the relation ids of pid, in the 64-bit view, then the 32-bit one.
bool GetProductInstalledWithKey(const std::wstring& brand, int pid, const std::wstring& valueName,
                                std::wstring& text);

bool IsProductInstalled(const std::wstring& brand, int pid);
// "Version", "InstallName" (the executable's path) and "InstallPath" of the
// installation; "" when not installed or empty.
std::wstring GetInstalledProductVersion(const std::wstring& brand, int pid);
std::wstring GetInstalledProductName(const std::wstring& brand, int pid);
std::wstring GetInstalledProductPath(const std::wstring& brand, int pid);

// Appends the non-empty REG_SZ "Version" of every subkey whose PID is one of
// the ids, installed or not.
void CollectProductVersionsEx(const std::wstring& brand, std::vector<std::wstring>& versions, RegistryView view,
                              const std::vector<int>& relationIds);

// Every version recorded for pid's relation ids in both views, sorted, each
// once; returns the count.
int GetAllProductInstalledVersions(const std::wstring& brand, int pid, std::vector<std::wstring>& versions);
