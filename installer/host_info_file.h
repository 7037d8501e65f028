#pragma once
// The host-information file of the fork instance: a new file of the
// program's own in its own folder, which the companion's installer reads by
// name, elevated. Its first name is known to the second, so whatever the
// user's unelevated programs put at a name first (a plain file they keep
// open for writing, a link) is never reused: the file is made new, under
// another name when that one is taken, and held so that no one else may
// write, rename or delete it until the run ends.
#include <string>

#include "foundation/system/plain_file.h"

// Makes the file folder + stem + ".txt" new (CREATE_NEW, a plain file
// there: OpenPlainFile), or, when that name is taken, folder + stem + "-" +
// 8 random hex digits + ".txt", writes text into it and, once it is closed
// for writing, opens it again for reading only, sharing reading alone and
// not deletion, keeping that handle in held only when it is the same file
// and holds exactly text. Returns the path; "" (held left empty) when no
// such file could be made, written or held, with one log line saying why.
std::wstring MakeHeldHostInfoFile(const std::wstring& folder, const std::wstring& stem, const std::string& text,
                                  ScopedFileHandle* held);
