/*
 * Trims, splits, folds and formats text without keeping any state between calls. Trim and EraseAll
 * change their argument and return a reference to it, while the case functions work on a copy.
 * Case folding covers only the letters a to z, whatever the locale, and EqualsNoCase inherits that
 * limit.
 */
#include "foundation/system/string_util.h"

#include <cstdio>
#include <ctime>
#include <cwchar>

std::wstring& Trim(std::wstring& text, const std::wstring& set) {
    size_t first = text.find_first_not_of(set);
    if (first == std::wstring::npos) return text;
    size_t last = text.find_last_not_of(set);
    // For "  ab " and a set of one space, first is 2 and last is 3, so two characters are kept.
    text = text.substr(first, last - first + 1);
    return text;
}

size_t SplitString(const std::wstring& text, const std::wstring& delimiter, std::vector<std::wstring>& pieces) {
    pieces.clear();
    // An empty delimiter would be found at start again and again, and the loop below would never
    // end.
    if (delimiter.empty()) {
        if (!text.empty()) pieces.push_back(text);
        return pieces.size();
    }
    size_t start = 0;
    for (;;) {
        size_t at = text.find(delimiter, start);
        std::wstring piece = text.substr(start, at == std::wstring::npos ? std::wstring::npos : at - start);
        // "a;;b" split at ";" yields "a", an empty piece that is dropped, and "b".
        if (!piece.empty()) pieces.push_back(piece);
        if (at == std::wstring::npos) break;
        start = at + delimiter.size();
    }
    return pieces.size();
}

std::string& EraseAll(std::string& text, const std::string& pattern) {
    // An empty pattern matches everywhere and erases nothing, so the loop would not end.
    if (pattern.empty()) return text;
    for (size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, at))
        text.erase(at, pattern.size());
    return text;
}

std::wstring ToUpper(const std::wstring& text) {
    std::wstring out(text);
    for (wchar_t& c : out)
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    return out;
}

std::string ToUpperText(const std::string& text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool EqualsNoCase(const std::wstring& a, const std::wstring& b) { return ToUpper(a) == ToUpper(b); }

std::string UIntToString(uint32_t value) { return std::to_string(value); }

std::wstring IntToWString(int value) { return std::to_wstring(value); }

std::wstring IntToHexWString(int value) {
    wchar_t text[16];
    // The cast shows negative numbers in two's complement: -1 becomes "FFFFFFFF", and eight digits
    // fit easily.
    swprintf(text, 16, L"%X", static_cast<unsigned>(value));
    return text;
}

std::wstring GetLocalTimeString() {
    time_t now = time(nullptr);
    tm local = {};
    localtime_s(&local, &now);
    wchar_t text[32];
    wcsftime(text, 32, L"%Y%m%d%H%M%S", &local);
    return text;
}
