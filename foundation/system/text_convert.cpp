/*
 * Converts text by three separate routes. WideToUtf8 and Utf8ToWide use the standard library's
 * converter and turn its exceptions into empty text. The functions with Unicode in their names,
 * apart from AnsiToUnicode, share two helpers that call Windows once to measure and once to
 * convert. AnsiToUnicode goes character by character through a C runtime locale, so it can keep
 * the part before a bad byte.
 */
#include "foundation/system/text_convert.h"

#include <windows.h>

#include <codecvt>
#include <locale.h>
#include <locale>
#include <stdlib.h>

namespace {

using Utf16Converter = std::wstring_convert<std::codecvt_utf8_utf16<wchar_t>, wchar_t>;

std::string WideToCodePage(const std::wstring& text, UINT codePage) {
    // Windows reports a length of 0 as an error, so empty text is answered before the call.
    if (text.empty()) return std::string();
    // With an explicit length no terminator is counted, and embedded NULs are converted like other
    // characters.
    int size = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    if (size <= 0) return std::string();
    std::string out(static_cast<size_t>(size), '\0');
    if (WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), &out[0], size, nullptr, nullptr) != size)
        return std::string();
    return out;
}

std::wstring CodePageToWide(const std::string& text, UINT codePage) {
    if (text.empty()) return std::wstring();
    int size = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (size <= 0) return std::wstring();
    std::wstring out(static_cast<size_t>(size), L'\0');
    if (MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), &out[0], size) != size)
        return std::wstring();
    return out;
}

// The user's default locale as a locale object of our own: converting with it
// never touches the process-wide C locale that other threads format under.
_locale_t UserLocale() {
    // Created once, on first use, and kept for the life of the process; a failed creation is
    // remembered as null too.
    static _locale_t locale = _create_locale(LC_ALL, "");
    return locale;
}

}  // namespace

std::string WideToUtf8(const std::wstring& text) {
    try {
        return Utf16Converter().to_bytes(text);
    } catch (...) {
        return std::string();
    }
}

std::wstring Utf8ToWide(const std::string& text) {
    try {
        return Utf16Converter().from_bytes(text);
    } catch (...) {
        return std::wstring();
    }
}

std::string UnicodeToUtf8(const std::wstring& text) { return WideToCodePage(text, CP_UTF8); }
std::wstring Utf8ToUnicode(const std::string& text) { return CodePageToWide(text, CP_UTF8); }
std::string UnicodeToAnsi(const std::wstring& text) { return WideToCodePage(text, CP_ACP); }

std::wstring AnsiToUnicode(const std::string& text) {
    std::wstring out;
    _locale_t locale = UserLocale();
    if (!locale) return out;
    // Each wide character uses up at least one byte, so the byte count is enough room.
    out.reserve(text.size());
    const char* p = text.c_str();
    size_t left = text.size();
    while (left > 0) {
        wchar_t wc = 0;
        // Returns the bytes used, for example 1 for an ASCII letter or 2 for a double-byte
        // character; left keeps it from reading past the end.
        int used = _mbtowc_l(&wc, p, left, locale);
        if (used <= 0) break;  // invalid sequence or an embedded terminator
        out.push_back(wc);
        p += used;
        left -= static_cast<size_t>(used);
    }
    return out;
}
