#pragma once
// The Windows and Internet Explorer versions, as the installer reports them.
#include <string>

// "major.minor.build" from the Windows version query; empty when it fails.
std::string GetOsVersion();

// Internet Explorer's "Version" (32-bit view on 64-bit Windows); "-" when the
// value is missing or empty.
std::wstring GetIeVersion();
