#pragma once
// The program ships as a 32-bit executable; its tests run a 64-bit build of the
// same sources. Every answer that depends on the process being 32-bit comes from
// here, so that the 64-bit build answers as the 32-bit program would on the same
// Windows, and no caller needs a condition of its own.
#include <windows.h>
#include <string>

// True when the 32-bit program runs under WOW64, that is on 64-bit Windows.
// Asks kernel32's "IsWow64Process", looked up at run time; false when missing.
bool IsWow64();

// The environment value "PROCESSOR_ARCHITEW6432" as the 32-bit program sees it
// (the native architecture, present only on 64-bit Windows). False when absent.
bool GetArchitectureW6432(std::wstring& value);

// The registry view of the 32-bit program itself: keys opened without naming a
// view land here. The flag is ignored on 32-bit Windows.
REGSAM OwnRegistryView();

// "The 32-bit view on 64-bit Windows": KEY_WOW64_32KEY under WOW64, else 0.
REGSAM Registry32ViewOn64BitWindows();
