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

// Where the fork instance comes from: the running program's full path ("" and
// a reason when the program's own file is not proven and held), and the
// hidden start of a command line (not waited for; false when no process
// was created). Tests replace both so that no second copy of the test program
// starts; null restores the real ones.
struct ForkProcessLauncher {
    std::wstring (*programPath)(std::string* reason);
    bool (*start)(const std::wstring& commandLine);
};
void SetForkProcessLauncher(const ForkProcessLauncher* launcher);
