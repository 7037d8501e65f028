#pragma once
// Small string operations used throughout the program.
#include <cstdint>
#include <string>
#include <vector>

// Removes leading, then trailing characters of the set, in place. A text made
// only of set characters is returned unchanged.
std::wstring& Trim(std::wstring& text, const std::wstring& set);
// Empties pieces, then appends every non-empty piece between delimiters.
// Returns the number of pieces.
size_t SplitString(const std::wstring& text, const std::wstring& delimiter, std::vector<std::wstring>& pieces);
// Removes every occurrence of the pattern, in place.
std::string& EraseAll(std::string& text, const std::string& pattern);
std::wstring ToUpper(const std::wstring& text);
std::string ToUpperText(const std::string& text);
bool EqualsNoCase(const std::wstring& a, const std::wstring& b);
std::string UIntToString(uint32_t value);
std::wstring IntToWString(int value);
std::wstring IntToHexWString(int value);
// Local time as "%Y%m%d%H%M%S".
std::wstring GetLocalTimeString();
