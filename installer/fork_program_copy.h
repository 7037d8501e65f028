#pragma once
// The fork instance starts from a copy of the program, never from the
// program's path: a path read again when the process is created could lead,
// through a link above the program that was re-pointed since, to another
// program. The copy is written from the held file, proven to be the running
// program, through its handle, into a new folder under the Windows folder's
// Temp that only Administrators and SYSTEM can change, and it is removed with
// its folder when the fork ends.
#include <string>

// The name every copy's folder starts with ("IxoFork-" and 16 hex digits).
extern const wchar_t kForkCopyPrefix[];

// The folder the copies' folders are made in: the Windows folder's Temp,
// ending with "\"; "" when the Windows folder is unknown.
std::wstring ForkCopyParent();

// Writes a copy of the held, proven program into a new folder under parent
// and creates the process "<copy>" arguments from it, hidden, without a
// console window, in workingFolder, with inherited handles; does not wait.
// The copy is kept open without write or delete sharing until the process
// has been created, and a thread removes it and its folder when the process
// ends. Copies of earlier runs that are no longer in use are removed first.
// Logs the command line before the start. False, with reason, when no
// process was created; nothing is left behind then.
bool StartForkFromProgramCopy(const std::wstring& parent, const std::wstring& arguments,
                              const std::wstring& workingFolder, std::string* reason);

// Removes the copies' folders under parent that earlier runs left behind and
// that are no longer in use (a fork still running holds its own file). Only
// plain files directly inside a real folder of the prefix's name are
// deleted, and then the folder when it is empty: a link is never followed.
void RemoveLeftoverForkCopies(const std::wstring& parent);
