#pragma once
// The replacement for AlphaBlend when msimg32 lacks it: the same parameters
// and the same result. With AC_SRC_ALPHA the source is premultiplied, as the
// system takes it; without, the source counts as opaque.
#include <windows.h>

namespace SkinUI {

// False (and nothing drawn) for a missing DC, an empty or negative extent,
// a source part outside the source bitmap, or when the work bitmaps cannot
// be made.
BOOL WINAPI SoftwareAlphaBlend(HDC dst, int xDst, int yDst, int cxDst, int cyDst, HDC src, int xSrc, int ySrc,
                               int cxSrc, int cySrc, BLENDFUNCTION blend);

}  // namespace SkinUI
