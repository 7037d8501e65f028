#pragma once
// Small text helpers of the installer's windows: the program log with a null
// check, language patterns formatted into a bounded buffer (the patterns use
// "%s" for wide texts, as Windows programs do), and folder texts.
#include <cstddef>
#include <string>

#include "foundation/log/simple_log.h"

template <typename... Args>
void IxoLog(LogLevel level, const char* format, Args... args)
{
    if (g_simpleLog) g_simpleLog->Write(level, format, args...);
}

// The pattern formatted with Windows' meaning of "%s" (a wide text), cut to
// at most maxChars characters; an invalid pattern gives the pattern itself.
std::wstring FormatPattern(size_t maxChars, const std::wstring& pattern, ...);

// The folder with one "\" at its end (an empty folder stays empty).
std::wstring WithBackslash(const std::wstring& folder);
// Blanks and tabs trimmed at both ends.
std::wstring TrimBlanks(const std::wstring& text);
// base + "\" + brand + "\" + startup product + "\": the product folder the
// windows show for an install folder; an empty brand or name is left out.
std::wstring ProductFolderText(const std::wstring& base, const std::wstring& brand, const std::wstring& productName);
