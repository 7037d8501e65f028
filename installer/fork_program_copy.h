#pragma once
// The fork instance starts from a copy of the program, never from the
// program's path: a path read again when the process is created could lead,
// through a link above the program that was re-pointed since, to another
// program. The copy is written from the bytes of the held file that were
// proven to be the running program, into a run folder of its own under the
// Windows folder's Temp that only Administrators and SYSTEM can change
// (admin_run_folder.h), and it is removed with its folder when the fork ends.
#include <string>

#include "installer/admin_run_folder.h"

// The folder the copies' folders are made in: the Windows folder's Temp,
// ending with "\"; "" when the Windows folder is unknown.
std::wstring ForkCopyParent();

// Writes a copy of the held, proven program into a new folder under parent
// (named kForkCopyPrefix and 16 hex digits) and creates the process
// "<copy>" arguments from it, hidden, without a console window, in
// workingFolder, with inherited handles; does not wait. The copy is kept
// open without write or delete sharing until the process has ended, when a
// thread removes it and its folder. Copies of earlier runs that are no longer
// in use are removed first. Logs the command line before the start. False,
// with reason, when no process was created; nothing is left behind then.
bool StartForkFromProgramCopy(const std::wstring& parent, const std::wstring& arguments,
                              const std::wstring& workingFolder, std::string* reason);
