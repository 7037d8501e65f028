#pragma once
// Detection of the .NET Framework in the registry, and running the small .NET
// check program without the framework's own error boxes.
#include <string>

// .NET 2.0 is registered: its policy key ("v2.0" or "v2.0.50727") exists and
// the framework key has a non-empty REG_SZ "InstallRoot".
bool IsDotNet20Installed();

// Runs the check program's command line in workingFolder (RunProcessAndWait)
// with the shim's GUI and the system's error boxes switched off. "NoGuiFromShim" is set to 1 for
// the run when it is 0 or missing, and then removed; a 1 found there stays.
// False for an empty command line or without .NET 2.0.
bool RunDotNetChecker(const std::wstring& commandLine, const std::wstring& workingFolder);

// A .NET Framework of at least the minimum version "major.minor" is installed
// according to the "NET Framework Setup\NDP" keys. Versions 2 and 3 satisfy
// lower majors too; version 4 satisfies only a minimum of major 4.
bool IsDotNetInstalled(const std::wstring& minimumVersion);
