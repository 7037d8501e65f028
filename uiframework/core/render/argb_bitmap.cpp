// The 32-bit bitmaps of offscreen painting.
#include "uiframework/core/render/render_engine.h"

namespace SkinUI {

HBITMAP CRenderEngine::CreateArgbBitmap(HDC hDC, int width, int height, BYTE** bits) {
    if (bits != nullptr) *bits = nullptr;
    if (width <= 0 || height <= 0) return nullptr;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = 0;
    void* pixels = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(hDC, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (bitmap != nullptr && bits != nullptr) *bits = static_cast<BYTE*>(pixels);
    return bitmap;
}

}  // namespace SkinUI
