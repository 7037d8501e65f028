#pragma once
// The last checks before a package of the save folder is copied to the
// folder its installer runs from (package_run_copy.h): the file is held open
// so that nobody can replace it, and right before the copy its folder's
// whole road from the drive's root is judged again, and its path must still
// name the very file held. Since the
// folder was chosen, a level of it may have been swapped for a link to
// another folder, or the folder for another one.
#include <windows.h>

#include <string>

// True when the folder of the file's path and every level above it pass
// IsFolderPathChangeableOnlyByTrusted; otherwise reason says why.
bool IsFileFolderRoadTrusted(const std::wstring& path, std::string* reason);

// True when the path names the very file that is held: not a link, the held
// file lies at that path (no link on its road) and has no other name.
bool PathNamesHeldFile(HANDLE held, const std::wstring& path);
