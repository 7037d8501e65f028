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
// since the user's unelevated programs may change what the user may.
#include <windows.h>

#include <string>

// The result the shell's convention reports for a program that the
// desktop's shell accepted (any value above 32 means started).
constexpr int kStartedByDesktopShell = 42;

// Starts exePath with params in workingFolder ("" for the program's own
// folder), its window shown as show. The shell's convention: above 32 when started; ERROR_FILE_NOT_FOUND
// when exePath is empty or names no program; SE_ERR_ACCESSDENIED when no desktop shell
// answers and the folders may be changed by another account, or the working
// folder is not a full path; ERROR_INVALID_FUNCTION when the desktop's shell
// could not start it. Logs each refusal with its reason.
int StartAsDesktopUser(const std::wstring& exePath, const std::wstring& params, const std::wstring& workingFolder,
                       int show = SW_SHOWNORMAL);
