#pragma once
// Small URL helpers.
#include <string>

// Appends "?" (or "&" when the URL already has a query), "_t=" and the current
// time in seconds since 1970 (low 32 bits, unsigned): defeats caches between
// the program and the server.
std::wstring AppendTimestampParam(const std::wstring& url);

// True for "http://" or "https://" followed by at least one character, after
// blanks around the text are ignored. The scheme is case-sensitive.
bool IsHttpUrl(const std::wstring& text);
