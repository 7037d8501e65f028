#pragma once
// Opens the download engine's files through their held folder. The packages
// are written where elevated programs later run from: a link put at a
// temporary file's name, or at any level of the road to it, must not turn a
// write into a write to wherever it points.
#include <windows.h>

#include <string>

// CreateFileW for the file itself, opened relative to its folder held open
// (held_folder.h): a link at the name is opened as itself and refused, and so
// is a file whose handle's final path is not path (a link anywhere on the
// road, a second name). Refused files fail with ERROR_CANT_ACCESS_FILE.
// attributes are those of a new file (FILE_ATTRIBUTE_NORMAL).
HANDLE CreateFileNoLink(const std::wstring& path, DWORD access, DWORD share, DWORD disposition, DWORD attributes);
