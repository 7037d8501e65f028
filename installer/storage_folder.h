#pragma once
// Where the packages and the run-config file are kept: a "Download" folder
// under the maker's brand on a fixed drive, chosen by free space, with
// fallbacks when a folder cannot be created or written. Packages run elevated
// from it, so a folder another account owns or may write into is never used,
// and the folders made here are closed to other accounts. The IxoMgr operations
// that apply the configured policy (GetInstallerStorageFolder, UpdateSaveFolder,
// UpdateInstallerStorageFolder, ResolveInstallPath, CheckInstallSpace) are
// defined in storage_folder.cpp too. Every folder returned ends in a backslash.
#include <string>

// The root of the fixed drive with the most bytes available to the caller; on
// a tie the first in drive order. "" when there is no fixed drive.
std::wstring GetMaxFreeSpaceDrive();

// True when the drive text equals the Windows folder's drive exactly.
bool IsSystemDrive(const std::wstring& drive);

// A new save folder on the drive with most free space: on the system drive
// the brand folder (the maker's name when brand is empty) under the common
// documents folder, elsewhere drive\<brand>\Download, created. "" when there
// is no fixed drive, the folder cannot be created, or another account can
// change the one found there.
std::wstring CreateDownloadFolder(const std::wstring& brand);

// The default save folder: an existing drive\<brand>\Download folder (unless
// newOnly; one on the system drive only while no other drive has more space),
// else CreateDownloadFolder. When that is not writable or another account can
// change it or its road from the drive's root: the brand folder beside the
// program, then the one in the temporary folder, and when another account can
// change that one too, a new folder of its own beside it, judged the same
// way. When even that fails: "" (no folder). A folder given is held with every
// level of its road for the rest of the process (held_folder.h), judged and
// probed while held: every file there is reached through that held folder.
std::wstring GetSaveFolder(const std::wstring& brand, bool newOnly);

// For tests: called with GetSaveFolder's answer the moment it is chosen,
// before anything is written there.
using SaveFolderChosenHook = void (*)(const std::wstring& folder);
void SetSaveFolderChosenHook(SaveFolderChosenHook hook);
