#pragma once
// The command line an installer receives, split into its switches:
// "/VERYSILENT /LOG="C:\t\IXO-1.log" /DIR="C:\P\Q" /IXOWIN=1A2B". The
// arguments are read by the system's rules (CommandLineToArgvW), as the real
// product installers read them: a backslash before a closing quote escapes
// it, so a command line that quotes a folder ending in a backslash shows here
// as it would there, swallowing what follows.
#include <string>
#include <vector>

struct InstallSwitch {
    std::wstring name;   // without the leading "/", as written
    std::wstring value;  // "" for a plain flag
};

// The arguments after the program name, by the system's rules.
std::vector<std::wstring> SplitArguments(const std::wstring& commandLine);

// The switches among the arguments. A switch is "/" + name, optionally
// followed by "=" + value or ":" + value; after a ":" that ends its argument
// the value is the next argument unless that is a switch itself (the
// dependents' "/installpath: "C:\D""). Other arguments are skipped.
std::vector<InstallSwitch> SplitInstallSwitches(const std::vector<std::wstring>& arguments);

// The command line without the program name (quoted or not) in front.
std::wstring SkipProgramName(const std::wstring& commandLine);

// The value of the first switch of that name (letter case ignored); false when
// there is none.
bool FindSwitch(const std::vector<InstallSwitch>& switches, const std::wstring& name, std::wstring& value);
