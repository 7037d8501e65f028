#pragma once
// The pixel work of a layered window's paint, over a 32-bit BGRA buffer with
// bottom-up rows (the offscreen bitmap): clearing the update rectangle before
// the tree paints, giving back the alpha that GDI drawing leaves at 0, and
// shaping the window by the alpha of its mask image. The rectangle is in
// client (top-down) coordinates; every function clips it to the buffer's own
// size and does nothing for a null buffer or an empty size.
#include <windows.h>

namespace SkinUI {

struct TPixelBuffer {
    BYTE* bits;  // width * height pixels of 4 bytes, bottom-up rows
    int width;
    int height;
};

// The rectangle clipped to the buffer; false when nothing is left.
bool ClipToPixelBuffer(const TPixelBuffer& buffer, const RECT& rc, RECT* clipped);

// Every pixel of the rectangle becomes 0 (transparent black).
void ClearLayeredPixels(const TPixelBuffer& buffer, const RECT& rc);

// GDI writes colour and leaves alpha 0: every pixel of the rectangle whose
// alpha is 0 but whose colour is not black becomes opaque. Untouched pixels
// (all 0) stay transparent.
void RestoreOpaqueAlpha(const TPixelBuffer& buffer, const RECT& rc);

// Every pixel of the rectangle takes the mask's alpha a, its colour channels
// scaled by a / 255. The mask must have the buffer's size and orientation;
// nothing happens when it does not.
void ApplyLayeredMask(const TPixelBuffer& buffer, const TPixelBuffer& mask, const RECT& rc);

}  // namespace SkinUI
