#pragma once
// The running program's own file, held open from start-up without write or
// delete sharing: while the program runs nobody can rename, replace or change
// the file at its path, so a second instance started from that path (the
// fork instance) is this very program and not one planted in its place.
//
// Holding alone proves nothing about the time before it: whoever may rename
// files in the program's folder can move the running program away and put
// another file at its name before the hold. So the held file is also
// compared with the program's image in memory (image_file_match.h), and is
// kept only when it is that image.
#include <string>

// Opens the program's own file for reading, sharing reads only, and keeps it
// open until the process ends, when it holds the running program's image.
// True when it is held (also on later calls); otherwise nothing is held and
// OwnProgramFileProblem says why.
bool HoldOwnProgramFile();

// Why no proven file is held: "" while one is held.
std::string OwnProgramFileProblem();

// True when path names the held program file itself (same volume and file,
// not a link to it); false when nothing is held.
bool IsHeldProgramFile(const std::wstring& path);

// The program's path when it still names the held file; "" otherwise, and
// then reason (when given) says why.
std::wstring HeldProgramPath(std::string* reason = nullptr);
