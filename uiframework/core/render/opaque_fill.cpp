/*
 * Draws a solid rectangle as a gradient whose two corner vertices share one colour.
 * CanFillOpaqueRect has to accept the DC and colour first, because FillOpaqueRect calls the
 * GradientFill pointer that it checked.
 */
#include "uiframework/core/render/opaque_fill.h"

#include "uiframework/core/render/msimg32_functions.h"

namespace SkinUI {

TRIVERTEX OpaqueVertex(LONG x, LONG y, DWORD color) {
    TRIVERTEX vertex = {};
    vertex.x = x;
    vertex.y = y;
    // Each 8-bit channel goes into the high byte of a 16-bit one: 0x80 becomes 0x8000.
    vertex.Red = static_cast<COLOR16>(((color >> 16) & 0xFF) << 8);
    vertex.Green = static_cast<COLOR16>(((color >> 8) & 0xFF) << 8);
    vertex.Blue = static_cast<COLOR16>((color & 0xFF) << 8);
    vertex.Alpha = 0xFF00;
    return vertex;
}

bool CanFillOpaqueRect(HDC hDC, DWORD color) {
    if (hDC == nullptr || (color >> 24) != 0xFF) return false;
    if (GetMsimg32Functions().gradientFill == nullptr) return false;
    if (::GetObjectType(hDC) != OBJ_MEMDC) return false;
    if (::GetMapMode(hDC) != MM_TEXT || ::GetGraphicsMode(hDC) != GM_COMPATIBLE) return false;
    HGDIOBJ bitmap = ::GetCurrentObject(hDC, OBJ_BITMAP);
    DIBSECTION dib = {};
    // GetObjectW fills a whole DIBSECTION only for a DIB section; for other bitmaps it returns the
    // smaller BITMAP size.
    if (bitmap == nullptr || ::GetObjectW(bitmap, sizeof(dib), &dib) != sizeof(dib)) return false;
    return dib.dsBm.bmBitsPixel == 32 && dib.dsBmih.biCompression == BI_RGB;
}

void FillOpaqueRect(HDC hDC, const RECT& rc, DWORD color) {
    if (rc.right <= rc.left || rc.bottom <= rc.top) return;
    TRIVERTEX vertices[2] = {OpaqueVertex(rc.left, rc.top, color), OpaqueVertex(rc.right, rc.bottom, color)};
    GRADIENT_RECT rect = {0, 1};
    GetMsimg32Functions().gradientFill(hDC, vertices, 2, &rect, 1, GRADIENT_FILL_RECT_H);
}

}  // namespace SkinUI
