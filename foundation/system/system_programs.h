#pragma once
// Full paths of the Windows programs the installer starts. A bare name would
// be looked up in the working folder and along the search path first, where
// another user may have put a program of that name that would then run with
// the installer's rights.
#include <string>

// The system folder with a trailing backslash ("C:\Windows\System32\"): the
// working folder of the system programs and of other programs that have no
// folder of their own, which only administrators change. "" when it cannot be
// read.
std::wstring SystemFolder();

// The system folder + "\" + name (cleanmgr.exe lives there); "" when the
// folder cannot be read.
std::wstring SystemProgramPath(const std::wstring& name);
