#pragma once
// Conversions between the program's three encodings: wide (UTF-16) text for
// paths and everything shown, UTF-8 for network bodies and files, and the ANSI
// code page for log messages. None throws; invalid input gives an empty text
// (AnsiToUnicode: what was converted so far).
#include <string>

std::string WideToUtf8(const std::wstring& text);
std::wstring Utf8ToWide(const std::string& text);
std::string UnicodeToUtf8(const std::wstring& text);
std::wstring Utf8ToUnicode(const std::string& text);
std::string UnicodeToAnsi(const std::wstring& text);
std::wstring AnsiToUnicode(const std::string& text);
