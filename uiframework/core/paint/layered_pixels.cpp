/*
 * Edits rectangles of a 4-byte-per-pixel buffer in place. The clear, alpha and mask functions pass
 * their rectangle through ClipToPixelBuffer first, so their loops index only inside the buffer.
 * They then walk client rows from top to bottom while RowOf maps each row to its place in memory.
 */
#include "uiframework/core/paint/layered_pixels.h"

namespace SkinUI {

namespace {

// The first byte of client row y, x = 0.
BYTE* RowOf(const TPixelBuffer& buffer, int y) {
    // Client row 0 is the last in memory: with width 10 and height 100, y = 0 starts at byte 99 *
    // 10 * 4 = 3960 and y = 99 at byte 0.
    return buffer.bits + static_cast<size_t>(buffer.height - 1 - y) * static_cast<size_t>(buffer.width) * 4;
}

}  // namespace

bool ClipToPixelBuffer(const TPixelBuffer& buffer, const RECT& rc, RECT* clipped) {
    if (!buffer.bits || buffer.width <= 0 || buffer.height <= 0) return false;
    RECT bounds = {0, 0, buffer.width, buffer.height};
    RECT result = {};
    // With no overlap the caller's *clipped is left unwritten.
    if (!IntersectRect(&result, &bounds, &rc)) return false;
    *clipped = result;
    return true;
}

void ClearLayeredPixels(const TPixelBuffer& buffer, const RECT& rc) {
    RECT clip;
    if (!ClipToPixelBuffer(buffer, rc, &clip)) return;
    const size_t bytes = static_cast<size_t>(clip.right - clip.left) * 4;
    for (int y = clip.top; y < clip.bottom; ++y) ZeroMemory(RowOf(buffer, y) + clip.left * 4, bytes);
}

void RestoreOpaqueAlpha(const TPixelBuffer& buffer, const RECT& rc) {
    RECT clip;
    if (!ClipToPixelBuffer(buffer, rc, &clip)) return;
    for (int y = clip.top; y < clip.bottom; ++y) {
        BYTE* pixel = RowOf(buffer, y) + clip.left * 4;
        for (int x = clip.left; x < clip.right; ++x, pixel += 4) {
            if (pixel[3] == 0 && (pixel[0] | pixel[1] | pixel[2]) != 0) pixel[3] = 0xFF;
        }
    }
}

void ApplyLayeredMask(const TPixelBuffer& buffer, const TPixelBuffer& mask, const RECT& rc) {
    // One clipped rectangle indexes both buffers, so their sizes must match exactly.
    if (!mask.bits || mask.width != buffer.width || mask.height != buffer.height) return;
    RECT clip;
    if (!ClipToPixelBuffer(buffer, rc, &clip)) return;
    for (int y = clip.top; y < clip.bottom; ++y) {
        BYTE* pixel = RowOf(buffer, y) + clip.left * 4;
        const BYTE* shape = RowOf(mask, y) + clip.left * 4;
        for (int x = clip.left; x < clip.right; ++x, pixel += 4, shape += 4) {
            const unsigned a = shape[3];
            // Division rounds down: colour 200 under alpha 128 gives 25600 / 255 = 100. No channel
            // ends above a, as premultiplied alpha requires.
            pixel[0] = static_cast<BYTE>(pixel[0] * a / 255);
            pixel[1] = static_cast<BYTE>(pixel[1] * a / 255);
            pixel[2] = static_cast<BYTE>(pixel[2] * a / 255);
            pixel[3] = static_cast<BYTE>(a);
        }
    }
}

}  // namespace SkinUI
