#pragma once
// CUIRect and CUISize: the Win32 RECT and SIZE with the few operations the
// framework's layout needs; laid out exactly as the Win32 records, so they
// pass straight to Win32 calls. CUISize also serves as a point.
#include <windows.h>

namespace SkinUI {

class CUIRect : public RECT {
public:
    CUIRect();
    CUIRect(const RECT& src);
    CUIRect(int left, int top, int right, int bottom);

    int GetWidth() const { return right - left; }
    int GetHeight() const { return bottom - top; }
    void Offset(int dx, int dy);
    // Shrinks every side by cx (left and right) and cy (top and bottom).
    void Deflate(int cx, int cy);
    // Left and top become 0; the size is kept.
    void MoveToOrigin();
    // The smaller left and top and the larger right and bottom of both; empty
    // rectangles are not treated specially.
    void Union(const RECT& other);
};

class CUISize : public SIZE {
public:
    CUISize();
    CUISize(int cx, int cy);
    CUISize(const SIZE& src);
};

}  // namespace SkinUI
