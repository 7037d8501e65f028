#pragma once
// Reading the skin's number lists ("1,2,3,4", "16,16", "#FF336699"). Each
// number is read where the previous one ended plus one character, so any
// single separator works; the list ends with its text, and numbers missing
// at the end are 0. A text never gets read past its terminator.
#include <windows.h>

namespace SkinUI {

// Fills values[0..count) from the text (null: all 0). Returns how many
// numbers the text held before it ended.
int ReadNumberList(const wchar_t* text, long* values, int count);

// left, top, right, bottom.
RECT ReadRectList(const wchar_t* text);
// cx, cy.
SIZE ReadSizeList(const wchar_t* text);

// A hexadecimal ARGB colour, blanks and an optional "#" in front; the full
// unsigned 32-bit range. 0 for a text without digits.
DWORD ReadColorValue(const wchar_t* text);

}  // namespace SkinUI
