#pragma once
// Printf-style wide formatting with the meaning Windows programs give their
// wide formats: "%s" and "%c" take wide arguments, "%S" and "%C" narrow ones,
// on both targets. The program builds with MinGW's C99 printf, where "%s" in a
// wide format is a narrow text; the language texts and the framework's
// callers write "%s" for wide texts, so every framework format goes through
// here. "%ls"/"%hs" keep their explicit width; the other conversions follow C99.
#include <cstdarg>
#include <cstddef>

namespace SkinUI {

// Formats into buffer (count characters including the terminator; buffer may
// be null when count is 0) and returns the length of the whole result, which
// may exceed count - 1; negative for an invalid format. The buffer is always
// terminated when count is above 0, a cut result included.
int FormatWideV(wchar_t* buffer, size_t count, const wchar_t* format, va_list args);

}  // namespace SkinUI
