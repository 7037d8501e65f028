#pragma once
// The largest window a screen can show: the system's largest track size,
// which spans the whole virtual screen and a frame. Window sizes a skin
// sets are clamped to it; the offscreen bitmap of a paint never exceeds it.
#include <windows.h>

namespace SkinUI {

SIZE GetLargestWindowSize();

// cx and cy each clamped to 0 .. the largest window size.
SIZE ClampToScreen(int cx, int cy);

}  // namespace SkinUI
