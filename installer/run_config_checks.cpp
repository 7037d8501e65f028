/*
 * Judges paths by their text alone, without touching the disk. IsTempPackagePathShaped splits a
 * path at its last backslash and hands the folder to IsInstallPathAllowed and the rest to the file
 * name check. IsTempPackagePathAllowed uses the same name check, but compares the folder with a
 * known one.
 */
#include "installer/run_config_checks.h"

#include <windows.h>

#include <cwchar>

namespace {

const wchar_t kTempPackageSuffix[] = L".~P2S";

bool HasForbiddenCharacter(const std::wstring& text)
{
    for (wchar_t c : text) {
        // The backslash is not in the set because the callers handle separators themselves.
        if (c < 0x20 || std::wcschr(L"<>:\"/|?*", c)) return true;
    }
    return false;
}

bool IsDotName(const std::wstring& part)
{
    return part == L"." || part == L"..";
}

// A file name ending in ".~P2S" with something before it: no folder, no
// stream name, no "." or ".." name.
bool IsTempPackageName(const std::wstring& name)
{
    const size_t suffixLength = std::wcslen(kTempPackageSuffix);
    if (name.size() <= suffixLength || name.find(L'\\') != std::wstring::npos || HasForbiddenCharacter(name) ||
        IsDotName(name))
        return false;
    return _wcsicmp(name.c_str() + name.size() - suffixLength, kTempPackageSuffix) == 0;
}

} // namespace

bool IsTempPackagePathAllowed(const std::wstring& path, const std::wstring& saveFolder)
{
    // The closing backslash matters: with "C:\Save" as the folder, "C:\Savex.~P2S" would pass as a
    // file inside it.
    if (saveFolder.empty() || saveFolder.back() != L'\\' || path.size() <= saveFolder.size() ||
        path.size() >= MAX_PATH)
        return false;
    if (_wcsnicmp(path.c_str(), saveFolder.c_str(), saveFolder.size()) != 0) return false;
    return IsTempPackageName(path.substr(saveFolder.size()));
}

bool IsTempPackagePathShaped(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L'\\');
    if (slash == std::wstring::npos || path.size() >= MAX_PATH) return false;
    // The folder keeps its backslash, so a file in the root is checked as "C:\", the shortest path
    // accepted.
    return IsInstallPathAllowed(path.substr(0, slash + 1)) && IsTempPackageName(path.substr(slash + 1));
}

bool IsInstallPathAllowed(const std::wstring& path)
{
    if (path.size() < 3 || path.size() >= MAX_PATH) return false;
    const wchar_t drive = path[0];
    if (!((drive >= L'A' && drive <= L'Z') || (drive >= L'a' && drive <= L'z')) || path[1] != L':' ||
        path[2] != L'\\')
        return false;
    const std::wstring rest = path.substr(3);
    if (HasForbiddenCharacter(rest) || (!rest.empty() && rest[0] == L'\\') ||
        rest.find(L"\\\\") != std::wstring::npos)
        return false;
    size_t start = 0;
    // For "a\..\b" the second part is ".." and the path is refused. One trailing backslash is
    // fine, as start then equals the size.
    while (start < rest.size()) {
        size_t end = rest.find(L'\\', start);
        if (end == std::wstring::npos) end = rest.size();
        if (IsDotName(rest.substr(start, end - start))) return false;
        start = end + 1;
    }
    return true;
}
