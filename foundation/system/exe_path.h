#pragma once
// The running program's own path.
#include <string>

// The running program's full path; empty when it cannot be read.
std::wstring GetExePath();
// The running program's file name with its extension, without the folder.
std::wstring GetExeFileName();
