#pragma once
// What the analytics super properties say about the machine.
#include <string>

// "major.minor" of Windows from ntdll (loaded from the system folder), else
// from the version query; "0.0" when ntdll cannot be loaded.
std::string GetNtVersionText();

// The machine's preferred UI language as cached for the user, cut before its
// first "-" ("en-US" gives "en"); "" when absent.
std::wstring GetMachineUiLanguage();

// 64 on an AMD64 or IA64 processor, else 32 (ARM64 included).
int GetNativeOsBits();

// The time-zone bias in whole hours east of UTC, truncated (UTC+5:30 gives 5).
int GetTimeZoneHours();
