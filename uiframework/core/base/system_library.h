#pragma once
// Loading the system's own libraries. The program is often started from a
// download folder, where a library of the same name may have been put beside
// it: a bare library name is therefore looked up in the system folder only.
#include <windows.h>

#include <string>

namespace SkinUI {

// The system folder's path of a bare library name; a name with a folder is
// returned as it is. Empty when the system folder cannot be read.
std::wstring SystemLibraryPath(const wchar_t* library);

// LoadLibraryW of SystemLibraryPath; null when it is empty or does not load.
HMODULE LoadSystemLibrary(const wchar_t* library);

}  // namespace SkinUI
