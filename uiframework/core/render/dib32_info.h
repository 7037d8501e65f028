#pragma once
// The header of a 32-bit BI_RGB DIB section: a positive height gives
// bottom-up rows, a negative one top-down rows.
#include <windows.h>

namespace SkinUI {

inline BITMAPINFO Dib32Info(int width, int height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

}  // namespace SkinUI
