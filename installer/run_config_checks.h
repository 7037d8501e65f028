#pragma once
// Checks for the paths the run-config file hands back. Later steps delete and
// run files by these paths, so a value is taken only when it has the one
// shape it may have, even from a file no other account could change.
#include <string>

// A file directly inside saveFolder (compared without case) whose name ends
// in ".~P2S": no further folder, no stream name, no "." or ".." name.
bool IsTempPackagePathAllowed(const std::wstring& path, const std::wstring& saveFolder);

// A ".~P2S" file as above in a folder of the shape IsInstallPathAllowed
// takes: how the file names it before the run's save folder is decided.
bool IsTempPackagePathShaped(const std::wstring& path);

// A local absolute folder "X:\..." shorter than MAX_PATH, without "." or ".."
// parts, empty parts, control characters or the characters <>:"/|?* after
// the drive.
bool IsInstallPathAllowed(const std::wstring& path);
