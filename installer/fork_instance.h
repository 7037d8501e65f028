#pragma once
// The fork instance: a hidden second copy of the installer, started with
// KEY=VALUE arguments, that downloads and installs only the dependents marked
// ForkInstall "1" (the companion product among them). IxoMgr's
// NeedForkInstall, IsLhbForkInstall, ForkInstallDependent and
// WriteHostInfoFile (declared in ixo_mgr.h) live in fork_instance.cpp.
#include <string>

// One command-line argument in double quotes, escaped so that the shell's
// split (CommandLineToArgvW) gives it back whole: blanks stay inside it,
// quotes and the backslashes before them survive.
std::wstring QuoteCommandLineArgument(const std::wstring& argument);

// How the fork instance starts: start gets the arguments that follow the
// program's path on the fork's command line and creates the process hidden,
// not waited for; false, with reason, when no process was created. The real
// one starts a copy of the program's own held, proven file
// (fork_program_copy.h) in the system folder. Tests replace it so that no
// second copy of the test program starts; null restores the real one.
struct ForkProcessLauncher {
    bool (*start)(const std::wstring& arguments, std::string* reason);
};
void SetForkProcessLauncher(const ForkProcessLauncher* launcher);
