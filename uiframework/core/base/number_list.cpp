/*
 * Turns skin text into numbers with the C library's wide parsers, the rectangle and size readers
 * going through one list reader that zeroes its output first.
 */
#include "uiframework/core/base/number_list.h"

#include <cwchar>

namespace SkinUI {

int ReadNumberList(const wchar_t* text, long* values, int count) {
    for (int i = 0; i < count; ++i) values[i] = 0;
    if (text == nullptr) return 0;
    const wchar_t* p = text;
    int read = 0;
    while (read < count && *p != 0) {
        wchar_t* end = nullptr;
        values[read++] = std::wcstol(p, &end, 10);
        // Without digits, end stays at p and the value is 0, so "1,,3" gives 1, 0, 3.
        p = end;
        if (*p == 0) break;
        ++p;  // the separator
    }
    return read;
}

RECT ReadRectList(const wchar_t* text) {
    long values[4];
    ReadNumberList(text, values, 4);
    RECT rc = {values[0], values[1], values[2], values[3]};
    return rc;
}

SIZE ReadSizeList(const wchar_t* text) {
    long values[2];
    ReadNumberList(text, values, 2);
    SIZE size = {values[0], values[1]};
    return size;
}

DWORD ReadColorValue(const wchar_t* text) {
    if (text == nullptr) return 0;
    while (*text != 0 && *text <= L' ') ++text;
    if (*text == L'#') ++text;
    wchar_t* end = nullptr;
    // Unsigned parsing, since a signed 32-bit long would clamp FF336699 to 7FFFFFFF.
    return static_cast<DWORD>(std::wcstoul(text, &end, 16));
}

}  // namespace SkinUI
