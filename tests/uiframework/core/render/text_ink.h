#pragma once
// What the text tests look for on a white canvas: ink (any pixel that is not
// white) and red ink.
#include <cstdint>

#include "tests/uiframework/support/pixel_canvas.h"

namespace skinuitest {

const uint32_t kWhite = 0xFFFFFFFFu;

inline bool IsInk(uint32_t argb) { return (argb & 0xFFFFFF) != 0xFFFFFF; }

inline bool IsRed(uint32_t argb) { return RedOf(argb) > 150 && GreenOf(argb) < 100 && BlueOf(argb) < 100; }

}  // namespace skinuitest
