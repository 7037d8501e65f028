#pragma once
// The folders the installer works in (temporary, documents, program folder,
// Program Files), whether a folder is a system location or writable, free
// space, fixed drives and the folder picker.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// The user's temporary folder, ending with "\"; empty when it cannot be read.
std::wstring GetTempDir();

// temp folder + name (or "Talvenor" when empty) + "\", created with all missing
// levels, each new level with the private access list of folder_access.h.
// Empty when the temporary folder cannot be read (nothing is created).
std::wstring GetTempWorkFolder(const std::wstring& name);
// The same under the all-users documents folder.
std::wstring GetDocumentsWorkFolder(const std::wstring& name);
// The same under the running program's folder; empty when that is unknown.
std::wstring GetExeWorkFolder(const std::wstring& name);

// The Program Files folders as the 32-bit program sees them, each ending with
// "\". On 64-bit Windows: x86 from "ProgramFiles(x86)", native the same text
// with " (x86)" removed; otherwise x86 from "ProgramFiles" and native left as
// it was. False (outputs untouched) when the variable read is missing.
bool GetProgramFilesDirs(std::wstring& x86Folder, std::wstring& nativeFolder);

// True when the path lies in the Windows folder or in a Program Files folder
// of the Windows drive; letter case does not matter. False without "windir".
bool IsAdminPath(const std::wstring& path);

// True when a new file can be created in the folder. The probe file has a name
// of its own, is created exclusively and is the only file ever deleted.
bool IsFolderWritable(const std::wstring& folder);

// Bytes available to the calling user on the path's volume; 0 on failure.
uint64_t GetFreeDiskSpace(const std::wstring& path);

// Appends the root ("C:\") of every fixed drive; returns the vector's size.
int GetFixedDrives(std::vector<std::wstring>& drives);

// The local application-data folder of the user who owns the desktop shell,
// read while impersonating that user; empty when any step fails.
std::wstring GetShellUserLocalAppData();

// The shell's folder picker rooted at the drive list, file-system folders
// only, with an edit box; the chosen path, empty when cancelled.
std::wstring BrowseForFolder(HWND owner, const std::wstring& title);

// The shell's folder picker with the given BIF_* flags, owned by owner (may be
// null), without a title when title is null, rooted at the desktop or, with
// atDrives, at the drive list; the chosen path, empty when cancelled or when
// the choice has no file-system path.
std::wstring PickFolder(HWND owner, const wchar_t* title, UINT flags, bool atDrives);
