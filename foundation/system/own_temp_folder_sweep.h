#pragma once
// The folders "<temp>\IXO-<8 hex digits>\" that earlier runs made for
// themselves when "<temp>\Talvenor\IXO\" was refused (own_temp_folder.h).
// Each run that falls back makes a new one; the next run that has a folder
// of its own removes the old ones, after handing what they staged to
// carryOver. An old folder is touched only while this process holds it open
// without delete or write sharing, so a run still using it (which holds it
// too) keeps it, and nobody can rename, replace or link it meanwhile: it must
// be a plain folder of that name directly in the temporary folder (no link,
// as the handle's final path shows), and only trusted accounts may change it.
// Only the plain files directly in it are deleted, each through its own
// handle (plain_file.h); a link, a second name or a subfolder stays, and so
// does the folder then. A process that makes such a folder holds
// OwnTempFoldersLock from making it until it holds it, so that a sweep never
// takes a folder that is just being made.
#include <functional>
#include <string>

// The lock shared by the sweep and the making of a new folder.
extern const wchar_t kOwnTempFoldersLock[];

// Whether name (no path, no backslash) is of the form "IXO-" + 8 lower-case
// hexadecimal digits.
bool IsFallbackOwnTempFolderName(const std::wstring& name);

// Removes the old folders beside the current run's own folder (none without
// one). carryOver is given each old folder's path (with its trailing
// backslash) while the folder is held; false keeps that folder as it is.
// Returns how many folders were removed.
int SweepOldOwnTempFolders(const std::function<bool(const std::wstring& oldFolder)>& carryOver);
