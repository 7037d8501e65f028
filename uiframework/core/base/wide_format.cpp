/*
 * Translates a Windows-style wide format into its C99 form and passes it with the arguments to
 * MinGW's formatter. The translation changes only the format text, never the order or number of
 * arguments. FormatWideV then makes sure that the buffer ends in a terminator.
 */
#include "uiframework/core/base/wide_format.h"

#include <cwchar>
#include <string>

namespace SkinUI {

namespace {

bool IsFlag(wchar_t c) {
    return c == L'-' || c == L'+' || c == L' ' || c == L'#' || c == L'0' || c == L'\'';
}

bool IsDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

// Rewrites the Windows-style text conversions for the C99 formatter: a "%s" or
// "%c" without a size prefix becomes "%ls"/"%lc", "%S"/"%C" become "%hs"/"%hc",
// and the Microsoft size prefixes "w", "I64", "I32" and "I" become "l", "ll",
// none and "z".
std::wstring TranslateFormat(const wchar_t* format) {
    std::wstring out;
    const wchar_t* p = format;
    // Each pass copies one plain character or one whole conversion: "%-10s" becomes "%-10ls",
    // "%I64d" becomes "%lld" and "%hs" stays.
    while (*p) {
        if (*p != L'%') {
            out.push_back(*p++);
            continue;
        }
        out.push_back(*p++);
        if (*p == L'%') {
            // Both signs are consumed together, so the "s" in "100%%s" remains plain text.
            out.push_back(*p++);
            continue;
        }
        while (IsFlag(*p)) out.push_back(*p++);
        if (*p == L'*') {
            out.push_back(*p++);
        } else {
            while (IsDigit(*p)) out.push_back(*p++);
        }
        if (*p == L'.') {
            out.push_back(*p++);
            if (*p == L'*') {
                out.push_back(*p++);
            } else {
                while (IsDigit(*p)) out.push_back(*p++);
            }
        }
        // An explicit size wins: only conversions without one get a width below.
        bool sized = false;
        if (*p == L'w') {
            out.push_back(L'l');
            ++p;
            sized = true;
        } else if (p[0] == L'I' && p[1] == L'6' && p[2] == L'4') {
            out.append(L"ll");
            p += 3;
            sized = true;
        } else if (p[0] == L'I' && p[1] == L'3' && p[2] == L'2') {
            p += 3;
            sized = true;
        } else {
            // A loop, because "hh" and "ll" take two letters.
            while (*p == L'h' || *p == L'l' || *p == L'L' || *p == L'j' || *p == L'z' || *p == L't' ||
                   *p == L'q' || *p == L'I') {
                // A bare "I" is the Microsoft pointer-sized prefix.
                out.push_back(*p == L'I' ? L'z' : *p);
                ++p;
                sized = true;
            }
        }
        // The format ended inside a conversion, so there is no letter to translate.
        if (*p == 0) break;
        wchar_t conversion = *p++;
        if (!sized && (conversion == L's' || conversion == L'c')) {
            out.push_back(L'l');
            out.push_back(conversion);
        } else if (!sized && (conversion == L'S' || conversion == L'C')) {
            out.push_back(L'h');
            out.push_back(conversion == L'S' ? L's' : L'c');
        } else {
            out.push_back(conversion);
        }
    }
    return out;
}

}  // namespace

int FormatWideV(wchar_t* buffer, size_t count, const wchar_t* format, va_list args) {
    if (buffer && count > 0) buffer[0] = 0;
    if (!format) return -1;
    std::wstring translated = TranslateFormat(format);
    // With count 0 the formatter only measures, which is how callers learn the size they need.
    int length = __mingw_vsnwprintf(count > 0 ? buffer : nullptr, count, translated.c_str(), args);
    if (buffer && count > 0) {
        if (length < 0) {
            buffer[0] = 0;
        } else if (static_cast<size_t>(length) >= count) {
            // A length equal to count is cut too, since the terminator needs the last place.
            buffer[count - 1] = 0;
        }
    }
    return length;
}

}  // namespace SkinUI
