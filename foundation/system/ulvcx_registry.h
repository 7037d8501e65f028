#pragma once
// The maker's shared key HKEY_LOCAL_MACHINE "Software\UlvCX\" (32-bit view on
// 64-bit Windows), where its programs leave texts for each other.
#include <string>

// Sets the key's default value to the text when it has none yet, then sets the
// named value (fallbackName when valueName is empty) to the text. The value is
// written as REG_SZ, unless a different non-empty value of another type is
// already there, whose type is kept. Creates the key when missing.
bool WriteUlvCXValue(const std::wstring& fallbackName, const std::wstring& valueName, const std::wstring& text);

// The key's default value (at most 49 characters); empty when there is none.
std::wstring ReadUlvCXDefault();

// Points the functions above at another key below HKEY_LOCAL_MACHINE (same
// view), so that a test owns the key it reads back while other programs of
// the machine write the maker's; an empty path returns to "Software\UlvCX\".
void SetUlvCXKeyPath(const std::wstring& path);
