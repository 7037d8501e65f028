/*
 * Turns encoded image bytes into a TImageData that GDI can draw. CImagePixels decodes to RGBA,
 * then a single pass writes each pixel into a new DIB section as premultiplied ARGB, applies the
 * mask and notes whether anything is not opaque. That note decides later whether drawing has to
 * blend. The result owns the bitmap and is released with CRenderEngine::FreeImage.
 */
#include "uiframework/core/render/image_decoder.h"

#include "uiframework/core/render/dib32_info.h"
#include "uiframework/core/render/image_pixels.h"

namespace SkinUI {

TImageData* DecodeImage(const unsigned char* data, size_t size, DWORD mask, std::string* reason) {
    CImagePixels pixels;
    if (!pixels.Decode(data, size, reason)) return nullptr;
    const int width = pixels.Width();
    const int height = pixels.Height();

    const BITMAPINFO info = Dib32Info(width, -height);  // top-down rows, as decoded
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr || bits == nullptr) {
        if (bitmap != nullptr) ::DeleteObject(bitmap);
        if (reason != nullptr) *reason = "no bitmap of " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
        return nullptr;
    }

    bool hasAlpha = false;
    const unsigned char* src = pixels.Rgba();
    DWORD* dst = static_cast<DWORD*>(bits);
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < count; ++i, src += 4) {
        DWORD r = src[0], g = src[1], b = src[2];
        const DWORD a = src[3];
        if (a < 255) {
            // Premultiplied, so that drawing is one AlphaBlend.
            r = r * a / 255;
            // The division rounds down: a channel of 200 at alpha 128 gives 25600 / 255 = 100.
            g = g * a / 255;
            b = b * a / 255;
            hasAlpha = true;
        }
        DWORD value = (a << 24) | (r << 16) | (g << 8) | b;
        // The comparison includes the alpha byte, so a mask of 0xFFFF00FF matches only opaque
        // magenta. hasAlpha must be set here too, or an otherwise opaque image would be copied
        // without blending and show black in the masked places.
        if (mask != 0 && value == mask) {
            value = 0;
            hasAlpha = true;
        }
        dst[i] = value;
    }

    TImageData* image = new TImageData;
    image->bitmap = bitmap;
    image->bits = static_cast<BYTE*>(bits);
    image->width = width;
    image->height = height;
    image->alpha = hasAlpha;
    image->mask = mask;
    return image;
}

}  // namespace SkinUI
