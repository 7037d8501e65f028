#pragma once
// Opaque solid fills through GDI where they come out as GDI+ draws them.
// GDI+ fills a DC that holds a 32-bit DIB section through a temporary bitmap
// of the whole shape and a blend; under Wine that costs milliseconds for a
// window-sized rectangle, where msimg32's gradient fill between two equal
// opaque vertices writes the same pixels (the colour, alpha 0xFF) in a
// hundredth of the time. Everything else (translucent colours, other
// targets, mapped or transformed DCs) stays with GDI+.
#include <windows.h>

namespace SkinUI {

// A gradient vertex of the colour's red, green and blue, fully opaque.
TRIVERTEX OpaqueVertex(LONG x, LONG y, DWORD color);

// True when an opaque fill of the colour on this DC may go through
// FillOpaqueRect: the colour's alpha is 0xFF, msimg32 has GradientFill, and
// the DC draws into a 32-bit BI_RGB DIB section in plain device units (text
// mapping mode, no world transform; window and viewport origins and clip
// regions are fine).
bool CanFillOpaqueRect(HDC hDC, DWORD color);

// Fills the rectangle with the colour, alpha 0xFF; an empty rectangle draws
// nothing. Only for a DC and colour that CanFillOpaqueRect accepted.
void FillOpaqueRect(HDC hDC, const RECT& rc, DWORD color);

}  // namespace SkinUI
