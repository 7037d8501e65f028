#pragma once
// Narrow copies of wide texts for the framework's log and for APIs that take
// narrow names (zip passwords, log file names).
#include <string>

namespace SkinUI {

// A new zero-filled block one byte longer than the converted text, converted
// with WideCharToMultiByte in the given code page; null for a null text or
// when memory runs out. The caller frees it with free().
char* UIWideToMultiByte(const wchar_t* text, unsigned codePage);

// The whole text in the ANSI (OEM) code page; empty when the conversion fails
// or the text is null.
std::string WideToAnsi(const wchar_t* text);
std::string WideToOem(const wchar_t* text);

}  // namespace SkinUI
