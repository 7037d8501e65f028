/*
 * Builds full paths below a folder that a Windows API function reports, passing an empty text on
 * when that folder cannot be read.
 */
#include "foundation/system/system_programs.h"

#include <windows.h>

namespace {

std::wstring FolderOf(UINT (WINAPI* folderOf)(LPWSTR, UINT)) {
    wchar_t folder[MAX_PATH] = {};
    const UINT length = folderOf(folder, MAX_PATH);
    // On success the length excludes the terminator; a buffer that is too small gives the needed
    // size instead, hence the upper check.
    if (length == 0 || length >= MAX_PATH) return std::wstring();
    std::wstring path(folder, length);
    if (path.back() != L'\\') path += L'\\';
    return path;
}

std::wstring InFolder(UINT (WINAPI* folderOf)(LPWSTR, UINT), const std::wstring& name) {
    const std::wstring folder = FolderOf(folderOf);
    return folder.empty() ? std::wstring() : folder + name;
}

}  // namespace

std::wstring SystemFolder() {
    return FolderOf(GetSystemDirectoryW);
}

std::wstring SystemProgramPath(const std::wstring& name) {
    return InFolder(GetSystemDirectoryW, name);
}
