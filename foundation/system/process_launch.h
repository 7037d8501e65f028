#pragma once
// Starting other programs: the downloaded installers and the disk cleaner
// with administrator rights, waiting for the exit code (created by the
// installer itself when it runs elevated, else through the shell's "runas"
// verb), and small auxiliary programs hidden, with a time limit.
//
// Every child is given its working folder, and the caller chooses one that
// only administrators change (the package's own checked folder, the system
// folder): a child that looks for a library in its working folder must never
// find one that someone planted in the folder the installer was started from.
#include <windows.h>

#include <string>

// The one rule for a whole folder path: a folder on a drive ("C:\" and its
// levels, the closing backslash optional), with no empty, "." or ".." level
// and no "/". It names one folder whatever the current drive and folder are,
// and only the drive's own access lists decide who changes it, so a share
// ("\\server\...") and a "\\?\" path, which skips the checks of a path's
// text, are refused. The only kind of working folder the launch functions
// accept, and of save folder the download engine writes into.
bool IsFullFolderPath(const std::wstring& folder);

// Starts the program file path with params, in workingFolder, and waits for
// it without a time limit. An elevated run (IsRunningElevated) creates its
// process itself, with path as the application name and the quoted path
// followed by params as the command line: the shell would look up how to run
// even a program in the classes view that merges the user's own classes,
// which the user's unelevated programs write. A run that is not elevated asks
// the shell to start it with the verb "runas" ("open" before Vista), so that
// it gets administrator rights. Unless doNotHold is set, the program file is
// held open for reading (others may only read it) while the program runs, so
// that nobody can replace or delete it meanwhile. Returns the exit code, or
// -1 when the working folder is not a full folder path, the file cannot be
// held or no process was started.
int RunExe(const std::wstring& path, const std::wstring& params, const std::wstring& workingFolder,
           bool doNotHold = false);

// For tests: told, just before each start, which way RunExe starts path.
// Wine's shell runs a program directly, never through a class's command, so
// a planted command cannot show there which way was taken.
enum class RunExeStart { CreatedProcess, ShellVerb };
using RunExeStartObserver = void (*)(RunExeStart start, const std::wstring& path);
// Null stops telling.
void SetRunExeStartObserver(RunExeStartObserver observer);

// Runs the command line hidden, in workingFolder, without a console window,
// and waits at most 20 seconds; a process still running then is terminated
// with exit code -1. A program path with blanks that is not quoted is quoted
// first. True when the process ran and ended with exit code 0 in time; false
// at once when the working folder is not a full folder path.
bool RunProcessAndWait(const std::wstring& commandLine, const std::wstring& workingFolder);

// CreateProcessW of the command line, hidden and without a console window, in
// workingFolder; program names the file that runs (empty: the command line's
// first part). The command line is copied, since the call may write into it.
// False, with the system's error left in GetLastError, when no process was
// created; otherwise the caller owns both handles in process.
bool CreateHiddenProcess(const std::wstring& program, const std::wstring& commandLine,
                         const std::wstring& workingFolder, PROCESS_INFORMATION* process);

// CreateProcessW of the command line with program as the file that runs
// (never found through an association or the search path), its window shown
// as show, in workingFolder, inheriting none of this process's handles; not
// waited for. False, with the system's error left in GetLastError, when no
// process was created (ERROR_DIRECTORY, without a call, when the working
// folder is not a full folder path).
bool StartShownProcess(const std::wstring& program, const std::wstring& commandLine,
                       const std::wstring& workingFolder, int show);
