#pragma once
// Starting a program as the desktop's user from an elevated installer: the
// desktop's own shell window is asked to start it, so the program runs with
// the shell's (unelevated) rights and is the shell's child, not ours.
#include <string>

enum class DesktopShellStart {
    Started,         // the desktop's shell accepted the program
    Failed,          // the shell was reached but could not start it
    NoDesktopShell,  // no desktop shell window answers (none runs, or it
                     // offers no way to start programs)
};

// Asks the desktop's shell to open file with params (the default verb), in
// the working folder directory, shown as show. The thread may have COM set up
// in either model already; otherwise COM is set up and released around the
// call. Failed, without asking the shell, when file names no program. Logs
// what failed and where.
DesktopShellStart StartThroughDesktopShell(const std::wstring& file, const std::wstring& params,
                                           const std::wstring& directory, int show);

// The text begins with "http://" or "https://" (in any letter case) and has
// more after it.
bool IsDesktopShellWebAddress(const std::wstring& text);

// Asks the desktop's shell to open the web address with its handler (the
// verb "open"), in the working folder directory: the handler, the user's
// browser, runs as the desktop's user. Failed, without asking the shell,
// when address is not a web address (IsDesktopShellWebAddress).
DesktopShellStart OpenAddressThroughDesktopShell(const std::wstring& address, const std::wstring& directory,
                                                 int show);
