#pragma once
// Starting other programs: the downloaded installers and the product through
// the shell (elevated, waiting for the exit code), and small auxiliary
// programs hidden, with a time limit.
#include <string>

// Starts the program through the shell and waits for it without a time limit.
// Unless doNotHold is set, the program file is held open for reading (others
// may only read it) while the program runs, so that nobody can replace or
// delete it meanwhile. Returns the exit code, or -1 when the file cannot be
// held or the shell starts no process.
int RunExe(const std::wstring& path, const std::wstring& params, bool doNotHold = false);

// Runs the command line hidden, without a console window, and waits at most
// 20 seconds; a process still running then is terminated with exit code -1.
// A program path with blanks that is not quoted is quoted first. True when the
// process ran and ended with exit code 0 in time.
bool RunProcessAndWait(const std::wstring& commandLine);
