#pragma once
// The comparison window of the window benchmark: a plain top-level window of
// the skinned window's size holding native STATIC and BUTTON controls.
#include <windows.h>

namespace windowbench {

// Creates the window with `controls` children laid out in rows of `columns`
// cells; null on failure.
HWND CreateNativeWindow(int width, int height, int controls, int columns = 4);

}  // namespace windowbench
