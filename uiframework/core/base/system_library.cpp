/*
 * Puts the system folder in front of a bare library name, so that LoadLibraryW gets a full path
 * and does not search.
 */
#include "uiframework/core/base/system_library.h"

#include <cwchar>

namespace SkinUI {

std::wstring SystemLibraryPath(const wchar_t* library) {
    if (library == nullptr || *library == L'\0') return std::wstring();
    if (wcspbrk(library, L"\\/:")) return library;
    wchar_t folder[MAX_PATH] = {};
    const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
    // For a buffer that is too small the call returns the size needed, so MAX_PATH or more means
    // no path was written.
    if (length == 0 || length >= MAX_PATH) return std::wstring();
    return std::wstring(folder) + L"\\" + library;
}

HMODULE LoadSystemLibrary(const wchar_t* library) {
    const std::wstring path = SystemLibraryPath(library);
    return path.empty() ? nullptr : ::LoadLibraryW(path.c_str());
}

}  // namespace SkinUI
