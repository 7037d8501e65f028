#include "installer/held_file_checks.h"

#include "foundation/system/folder_access.h"
#include "foundation/system/paths.h"
#include "foundation/system/plain_file.h"

bool IsFileFolderRoadTrusted(const std::wstring& path, std::string* reason)
{
    return IsFolderPathChangeableOnlyByTrusted(GetParentDir(path), reason);
}

bool PathNamesHeldFile(HANDLE held, const std::wstring& path)
{
    const HANDLE named = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (named == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION heldInfo = {};
    BY_HANDLE_FILE_INFORMATION namedInfo = {};
    const bool same = GetFileInformationByHandle(held, &heldInfo) && GetFileInformationByHandle(named, &namedInfo) &&
                      !(namedInfo.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
                      heldInfo.dwVolumeSerialNumber == namedInfo.dwVolumeSerialNumber &&
                      heldInfo.nFileIndexHigh == namedInfo.nFileIndexHigh &&
                      heldInfo.nFileIndexLow == namedInfo.nFileIndexLow;
    CloseHandle(named);
    // Where a link to a file shows as the file itself (under Wine), only the
    // held file's own place tells: every link of its road resolved, it must
    // lie at the path, under no second name.
    return same && IsHandleAtPath(held, path);
}
