#pragma once
// Finding and ending the running copies of a program, so that its installer
// can replace it: the main window asks before installing.
#include <windows.h>

#include <string>
#include <vector>

// Fills ids with every other process whose program path contains exePath
// (exact text, so a longer path with the same beginning counts too). An empty
// exePath matches nothing. True when ids is not empty.
bool GetRunningProcesses(const std::wstring& exePath, std::vector<DWORD>& ids);

// Terminates each process with exit code 0, then waits up to 5 seconds in all
// for them to end.
void TerminateAllRunningProcesses(const std::vector<DWORD>& ids);
