#pragma once
// The running program's own file, held open from start-up without write or
// delete sharing: while the program runs nobody can change it, so a copy made
// from it (the fork instance's program, fork_program_copy.h) is this very
// program and not one planted in its place.
//
// Holding alone proves nothing about the time before it: whoever may rename
// files in the program's folder can move the running program away and put
// another file at its name before the hold. So a copy of the held file
// needs it proven to be the program's image in memory (image_file_match.h);
// the proof reads the whole program once, when a start from the file is first
// due, and keeps the bytes it proved. Nothing is started by the file's path: a link above the
// program may have been re-pointed since the hold.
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

// The held file's bytes as they were read, once, through the held handle and
// proven to be the program: what every copy of the program is made from. The
// file is never read again for a copy, since a second read need not return
// the bytes the proof saw. False and reason (when given) when nothing proven
// is held or the read fails.
bool ReadHeldProgramFile(std::string* bytes, std::string* reason = nullptr);
