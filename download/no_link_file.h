#pragma once
// Opens the download engine's files without following a link. The packages
// are written where elevated programs later run from: a junction or symbolic
// link put at a temporary file's name must not turn a write into a write to
// wherever it points.
#include <windows.h>

#include <string>

// CreateFileW for the file itself: a path that names a link is refused
// (ERROR_CANT_ACCESS_FILE), checked on the name before opening and on the
// opened handle, and the link itself is opened rather than followed.
HANDLE CreateFileNoLink(const std::wstring& path, DWORD access, DWORD share, DWORD disposition, DWORD attributes);
