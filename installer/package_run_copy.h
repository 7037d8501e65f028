#pragma once
// A downloaded package's installer runs elevated from a copy in a run folder
// of its own that only Administrators and SYSTEM can change
// (admin_run_folder.h), in the system folder, never from or in the save
// folder, where the user's programs may have put a library that an installer
// loads by its bare name from its own folder. The copy is written through the handle that
// holds the package, and its digest is read back through the handle that
// holds the copy, unshared for writing, until the installer has ended: what
// is checked is what runs. The folder goes once the installer has ended,
// whatever the outcome.
#include <windows.h>

#include <string>

#include "installer/task_info.h"

// Runs the installer of task from a copy of package (held for reading; its
// file name is the copy's) with the task's parameters and compatibility
// layer, and waits for it. A package whose copy is not on the task's MD5
// list (a list shorter than 4 characters checks nothing) is not run, and
// changed is set. The installer's exit code, or -1 when it did not run; the
// reason is logged.
int RunPackageCopy(HANDLE package, const TaskInfo& task, bool& changed);

// Called with the copy's path right before it starts: tests look at what
// the run sees there. The program sets none; null removes it.
using PackageCopyHook = void (*)(const std::wstring& copyPath);
void SetPackageCopyHook(PackageCopyHook hook);
