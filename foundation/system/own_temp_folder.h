#pragma once
// The installer's own folder in the temporary folder, for everything it
// writes there: its log and the framework's, the analytics staging file, the
// track report's copy, the fork's host information and the package
// installers' logs. The installer runs elevated, and the temporary folder
// belongs to a user whose unelevated programs (and, where it is open, other
// accounts) may put links in it; so the folder is chosen once per process,
// judged like the save folder, and held for the process's life:
// - "<temp>\Talvenor\IXO\" when no level of its road from the drive's root
//   is a link, no level above it may be renamed, emptied or taken over by
//   another account, and only trusted accounts may change the folder itself
//   (missing levels are made with the private access list);
// - otherwise, while the temporary folder is reached through no link and the
//   levels above it are kept by trusted accounts, a new folder
//   "<temp>\IXO-<8 hex digits>\" that this process makes with the private
//   access list under a random name (one nobody could prepare); a later
//   run removes it (own_temp_folder_sweep.h);
// - otherwise none, and nothing is written there.
// Every level from the temporary folder down is held open sharing reading
// only (plain_file.h's HoldFolder), so that none can be renamed away and
// replaced, or opened for writing, while the program runs. The files inside
// are opened through plain_file.h.
#include <string>

// The folder with its trailing backslash; "" when there is none.
std::wstring OwnTempFolder();

// Why "<temp>\Talvenor\IXO\" was not taken ("" when it was), for the log.
std::string OwnTempFolderNote();

// For tests: forgets the choice and lets the held levels go, so that the
// next call chooses again, in the temporary folder named then.
void ForgetOwnTempFolder();
