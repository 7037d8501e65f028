#pragma once
// The RGB part of an ARGB colour as a GDI COLORREF (red in the low byte).
#include <windows.h>

namespace SkinUI {

inline COLORREF ArgbToColorRef(DWORD argb) {
    return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

}  // namespace SkinUI
