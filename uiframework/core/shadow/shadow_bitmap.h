#pragma once
// The picture of a computed window shadow, over a plain pixel buffer: the
// colour premultiplication, the blur kernel and the outline of the window's
// region, eroded, blurred and cut open where the window itself lies. Pixels
// are 0xAARRGGBB with premultiplied colour; the shadow bitmap has bottom-up
// rows, like the DIB section it is drawn into.
#include <windows.h>

namespace SkinUI {

struct TShadowParams {
    int size;        // how far the shadow reaches beyond the window on every side
    int sharpness;
    int darkness;    // the alpha of the shadow's solid part
    int xOffset;     // where the window lies inside its shadow, moved by these
    int yOffset;
    DWORD color;     // 0xRRGGBB
};

// Each of the colour's three low bytes times alpha / 255 (integer division),
// each in its own byte; the top byte is 0.
DWORD ShadowPreMultiply(DWORD color, unsigned int alpha);

// The kernel's radius: the larger of size and sharpness (never negative).
int ShadowKernelRadius(const TShadowParams& params);

// The (2K + 1) x (2K + 1) blur kernel, rows top-down, K the radius above.
void MakeShadowKernel(const TShadowParams& params, DWORD* kernel);

// Fills bits, a zeroed bottom-up bitmap of (width + 2 size) x (height + 2
// size) pixels, with the shadow of a window of width x height whose outline
// is the region (window coordinates); a null region stands for the whole
// window rectangle. Nothing is drawn when the bitmap size is not positive.
void MakeShadowBitmap(DWORD* bits, HRGN region, int width, int height, const TShadowParams& params);

}  // namespace SkinUI
