#pragma once
// The running program's own file, held open from start-up without write or
// delete sharing: while the program runs nobody can rename, replace or change
// the file at its path, so a second instance started from that path (the
// fork instance) is this very program and not one planted in its place.
#include <string>

// Opens the program's own file for reading, sharing reads only, and keeps it
// open until the process ends. True when it is held (also on later calls).
bool HoldOwnProgramFile();

// True when path names the held program file itself (same volume and file,
// not a link to it); false when nothing is held.
bool IsHeldProgramFile(const std::wstring& path);

// The program's path when it still names the held file; "" otherwise.
std::wstring HeldProgramPath();
