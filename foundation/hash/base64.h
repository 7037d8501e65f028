#pragma once
// Base64 (RFC 4648) with the standard alphabet and "=" padding: analytics
// payloads, texts put into URLs, and stored values read back.
#include <cstddef>
#include <string>

// "A"-"Z", "a"-"z", "0"-"9", "+", "/".
extern const char g_base64Alphabet[65];

// Every 3 bytes give 4 characters; a final 1 or 2 bytes give 2 or 3 characters
// and "=" padding to 4.
std::string Base64Encode(const std::string& bytes);

// Decodes 4 characters at a time; a "=" in the third or fourth place of a group
// ends decoding there. Characters outside the alphabet are not rejected: they
// decode as if all six of their bits were set. Blanks and line breaks are not
// skipped. A text whose length is not a multiple of 4 never reads past its
// end: a final group of 2 or 3 characters gives 1 or 2 bytes, a lone final
// character carries no whole byte and is dropped (logged).
std::string Base64Decode(const std::string& text);

// Converts the text to the ANSI code page, encodes it and returns the Base64
// text as wide text in out; returns the length of out.
size_t Base64EncodeText(const std::wstring& text, std::wstring& out);
