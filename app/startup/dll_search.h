#pragma once
// Where the shipped program loads libraries from. It runs elevated from
// wherever the user saved it (a downloads folder, often), so a library of a
// system name planted beside it must never be loaded: the search is limited
// to the system folder before anything else runs, the program's own imports
// outside the system's known libraries are delay-loaded (resolved through
// that search on first use), and the libraries that system code loads on the
// program's behalf by bare name are loaded from the system folder first.
#include <vector>

// Limits the process's library search to the system folder and loads the
// libraries system code pulls in by name from there. Safe to call more than
// once (the work is done by the first call); returns false when the search could not be limited (a Windows 7
// without the update that brings SetDefaultDllDirectories), after removing
// the current folder from the search instead.
bool RestrictDllSearch();

// The libraries loaded from the system folder at start, by file name.
const std::vector<const wchar_t*>& SystemLibrariesLoadedAtStart();
