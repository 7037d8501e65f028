/*
 * Builds and changes rectangles and sizes in place on the inherited Win32 fields, with no state of
 * its own.
 */
#include "uiframework/core/base/ui_rect.h"

namespace SkinUI {

// A new field or a virtual method would change the size and stop the build here.
static_assert(sizeof(CUIRect) == sizeof(RECT), "CUIRect must stay a RECT");
static_assert(sizeof(CUISize) == sizeof(SIZE), "CUISize must stay a SIZE");

CUIRect::CUIRect() {
    left = top = right = bottom = 0;
}

CUIRect::CUIRect(const RECT& src) {
    left = src.left;
    top = src.top;
    right = src.right;
    bottom = src.bottom;
}

CUIRect::CUIRect(int l, int t, int r, int b) {
    left = l;
    top = t;
    right = r;
    bottom = b;
}

void CUIRect::Offset(int dx, int dy) {
    OffsetRect(this, dx, dy);
}

void CUIRect::Deflate(int cx, int cy) {
    // InflateRect grows a rectangle, so shrinking negates both amounts.
    InflateRect(this, -cx, -cy);
}

void CUIRect::MoveToOrigin() {
    // The size must be taken before left and top are cleared: 10,20,110,70 becomes 0,0,100,50.
    right -= left;
    bottom -= top;
    left = 0;
    top = 0;
}

void CUIRect::Union(const RECT& other) {
    if (other.left < left) left = other.left;
    if (other.top < top) top = other.top;
    if (other.right > right) right = other.right;
    if (other.bottom > bottom) bottom = other.bottom;
}

CUISize::CUISize() {
    cx = cy = 0;
}

CUISize::CUISize(int x, int y) {
    cx = x;
    cy = y;
}

CUISize::CUISize(const SIZE& src) {
    cx = src.cx;
    cy = src.cy;
}

}  // namespace SkinUI
