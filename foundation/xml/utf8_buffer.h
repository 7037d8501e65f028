#pragma once
// UTF-8 <-> UTF-16 conversion over plain buffers, for XML files and the
// embedded XML resources. Both directions accept a null target to count the
// units they would write, and never write past the target's size.
#include <cstddef>

// DecodeUtf8Char results besides a code point.
const int kUtf8Malformed = -1;   // not a valid sequence; pos has moved past the broken part
const int kUtf8Truncated = -2;   // cut off by the end of the input; pos unchanged

// Decodes the character at bytes[pos] (pos < length) and moves pos past it.
// Overlong forms, encoded surrogates and values above U+10FFFF are malformed.
int DecodeUtf8Char(const char* bytes, size_t length, size_t& pos);

// Writes the UTF-8 form of a code point (1 to 4 bytes) to out, which must hold
// 4 bytes; returns the byte count, 0 for a surrogate or a value above U+10FFFF.
int EncodeUtf8Char(unsigned int codePoint, char out[4]);

// UTF-8 bytes to UTF-16 units. A malformed sequence becomes "?", a code point
// above U+FFFF a surrogate pair; a NUL byte ends the text, and so does a
// sequence cut off by the end of the input. With a null target only counts.
// Stops before a character whose units would not fit in targetSize.
// Returns the number of units written (or counted).
size_t Utf8BufferToWide(const char* bytes, size_t length, wchar_t* target, size_t targetSize);

// UTF-16 units to UTF-8 bytes. A high surrogate followed by a low surrogate
// forms one code point; any other surrogate becomes "?". With a null buffer
// only counts. Stops before a sequence that would not fit in bufferSize.
// Returns the number of bytes written (or counted).
size_t WideToUtf8Buffer(const wchar_t* text, size_t length, char* buffer, size_t bufferSize);
