#pragma once
// Where the shipped program loads libraries from. It runs elevated from
// wherever the user saved it (a downloads folder, often), so a library of a
// system name planted beside it must never be loaded: the search is limited
// to the system folder before anything else runs, the program's own imports
// outside the system's known libraries are delay-loaded (resolved through
// that search on first use), and the libraries that system code loads on the
// program's behalf by bare name are loaded from the system folder first.
#include <windows.h>

#include <vector>

// Limits the process's library search to the system folder and loads from
// there the libraries that system code pulls in by name on the way to the
// first paint. Safe to call more than once (the work is done by the first
// call); returns false when the search could not be limited (a Windows 7
// without the update that brings SetDefaultDllDirectories), after removing
// the current folder from the search instead.
bool RestrictDllSearch();

// Loads the rest of SystemLibrariesLoadedAtStart (those of secure
// connections, web pages and dialogs) on a thread of its own, while the
// start goes on; at once when no thread can be started. The start's entry
// calls it; later calls do nothing.
void StartLoadingSystemLibraries();

// True once the loading that StartLoadingSystemLibraries began has ended
// (every library of SystemLibrariesLoadedAtStart loaded, or missing from
// this Windows), waiting up to timeoutMs for that; true at once when it was
// never begun. The start waits for it before its message loop runs
// anything, that is before any secure connection, web page or dialog; the
// crash filter before its reports.
bool WaitForSystemLibraries(DWORD timeoutMs);

// The libraries loaded from the system folder at start, by file name.
const std::vector<const wchar_t*>& SystemLibrariesLoadedAtStart();
