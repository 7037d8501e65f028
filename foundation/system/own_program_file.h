#pragma once
// The running program's own file, held open from start-up without write or
// delete sharing: while the program runs nobody can rename, replace or change
// the file at its path, so a second instance started from that path (the
// fork instance) is this very program and not one planted in its place.
//
// Holding alone proves nothing about the time before it: whoever may rename
// files in the program's folder can move the running program away and put
// another file at its name before the hold. So a start from the held file
// also needs it proven to be the program's image in memory
// (image_file_match.h); the proof reads the whole program and runs once,
// when a start from the file is first due.
#include <string>

// Opens the program's own file for reading, sharing reads only, and keeps it
// open until the process ends. True when it is held (also on later calls);
// otherwise OwnProgramFileProblem says why.
bool HoldOwnProgramFile();

// Compares the held file with the running program's image, once; a file
// that is not the image is let go. True when the held file is the image.
bool ProveOwnProgramFile();

// Why no proven file is held: "" once one is proven.
std::string OwnProgramFileProblem();

// True when path names the held program file itself (same volume and file,
// not a link to it); false when nothing is held.
bool IsHeldProgramFile(const std::wstring& path);

// The program's path when the held file is proven to be the program and the
// path still names it; "" otherwise, and then reason (when given) says why.
std::wstring HeldProgramPath(std::string* reason = nullptr);
