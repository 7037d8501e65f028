#pragma once
// Where the companion product Lumahub is installed, from its registry key.
#include <string>

// The "InstallName" under HKEY_LOCAL_MACHINE "Software\Talvenor\Talvenor
// Lumahub", first in the 64-bit view and then in the 32-bit view: the first
// value that names an existing file, otherwise the value read last (empty when
// neither view has one).
std::wstring GetLumahubInstallPath();

// GetLumahubInstallPath names an existing file.
bool IsLumahubInstalled();
