#pragma once
// The command line an installer receives, split into its switches:
// "/VERYSILENT /LOG="C:\t\IXO-1.log" /DIR="C:\P\Q\" /IXOWIN=1A2B".
// Quoted values are taken up to the next double quote with no escapes, so a
// folder that ends in a backslash keeps it (the shell's own argument rules
// would read that backslash as escaping the closing quote).
#include <string>
#include <vector>

struct InstallSwitch {
    std::wstring name;   // without the leading "/", as written
    std::wstring value;  // "" for a plain flag
};

// The switches after the program name. A switch is "/" + name, optionally
// followed by "=" + value or ":" + blanks + value; anything else is skipped.
std::vector<InstallSwitch> SplitInstallSwitches(const std::wstring& commandLine);

// The command line without the program name (quoted or not) in front.
std::wstring SkipProgramName(const std::wstring& commandLine);

// The value of the first switch of that name (letter case ignored); false when
// there is none.
bool FindSwitch(const std::vector<InstallSwitch>& switches, const std::wstring& name, std::wstring& value);
