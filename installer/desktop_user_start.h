#pragma once
// Starting the installed product and the companion after the installation.
// The installer runs elevated; what it installed must not: the product's
// folder may be the user's own or one on a drive the user chose, and whoever
// can change a file there would otherwise run code as administrator. So the
// desktop's shell starts the program, as the desktop's user, with its
// arguments. Only where no desktop shell answers is the program started by
// the installer itself, and then only from a folder whose whole road no other
// account can change (the judgement the save folder gets); when the
// installer runs elevated, the current user counts as another account there,
// since the user's unelevated programs may change what the user may. An
// elevated run then creates the judged file's process itself: the shell
// would look up how to open it in the classes view that merges the user's
// own classes, which those programs write.
#include <windows.h>

#include <string>

#include "foundation/system/folder_access.h"

// The result the shell's convention reports for a program that the
// desktop's shell accepted (any value above 32 means started).
constexpr int kStartedByDesktopShell = 42;

// Starts exePath with params in workingFolder ("" for the program's own
// folder), its window shown as show. Without a desktop shell a run that is
// not elevated hands the program to its own shell (ShellExecuteCall); an
// elevated one starts it by CreateProcessW (ProcessStartCall: exePath as the
// application name, the command line its quoted path and params). The
// shell's convention: above 32 when started; ERROR_FILE_NOT_FOUND when
// exePath is empty or names no program; SE_ERR_ACCESSDENIED when no desktop
// shell answers and the folders may be changed by another account (or, run
// elevated, by the current user), or the working folder is not a full path;
// ERROR_INVALID_FUNCTION when the desktop's shell could not start it. Logs
// each refusal with its reason.
int StartAsDesktopUser(const std::wstring& exePath, const std::wstring& params, const std::wstring& workingFolder,
                       int show = SW_SHOWNORMAL);

// For tests: the judgement of one path of a start without a desktop shell (a
// folder over its whole road, IsFolderPathChangeableOnlyByTrusted, or the
// program, IsChangeableOnlyByTrusted) replaced; null restores the real one.
// Under Wine every file reads as the current user's own, so no folder passes
// an elevated run's judgement there.
using StartPathJudgementFn = bool (*)(const std::wstring& path, bool folder, CurrentUserTrust trust,
                                      std::string* reason);
void SetStartPathJudgementFn(StartPathJudgementFn fn);
