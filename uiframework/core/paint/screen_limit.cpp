#include "uiframework/core/paint/screen_limit.h"

namespace SkinUI {

namespace {

// Without a display the metrics are 0: a size no screen of today exceeds.
const int kFallbackSide = 16384;

int Clamp(int value, int high) { return value < 0 ? 0 : value > high ? high : value; }

}  // namespace

SIZE GetLargestWindowSize() {
    SIZE largest = {::GetSystemMetrics(SM_CXMAXTRACK), ::GetSystemMetrics(SM_CYMAXTRACK)};
    if (largest.cx <= 0) largest.cx = kFallbackSide;
    if (largest.cy <= 0) largest.cy = kFallbackSide;
    return largest;
}

SIZE ClampToScreen(int cx, int cy) {
    const SIZE largest = GetLargestWindowSize();
    return SIZE{Clamp(cx, largest.cx), Clamp(cy, largest.cy)};
}

}  // namespace SkinUI
