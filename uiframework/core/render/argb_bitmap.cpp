// The 32-bit bitmaps of offscreen painting.
#include "uiframework/core/render/dib32_info.h"
#include "uiframework/core/render/render_engine.h"

namespace SkinUI {

// Creates a bottom-up 32-bit DIB section whose pixels the caller can reach through bits. An empty
// size or a failed creation gives null, with bits null too; the caller owns the bitmap.
HBITMAP CRenderEngine::CreateArgbBitmap(HDC hDC, int width, int height, BYTE** bits) {
    if (bits != nullptr) *bits = nullptr;
    if (width <= 0 || height <= 0) return nullptr;
    const BITMAPINFO info = Dib32Info(width, height);
    void* pixels = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(hDC, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (bitmap != nullptr && bits != nullptr) *bits = static_cast<BYTE*>(pixels);
    return bitmap;
}

}  // namespace SkinUI
