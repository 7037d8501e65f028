#include "uiframework/core/render/image_decoder.h"

#include <climits>
#include <cstring>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#include <stb_image.h>

#include "uiframework/core/render/dib32_info.h"

namespace SkinUI {
namespace {

struct StbPixels {
    stbi_uc* data = nullptr;
    ~StbPixels() { stbi_image_free(data); }
};

}  // namespace

TImageData* DecodeImage(const unsigned char* data, size_t size, DWORD mask) {
    if (data == nullptr || size == 0 || size > static_cast<size_t>(INT_MAX)) return nullptr;
    int width = 0, height = 0, channels = 0;
    StbPixels pixels;
    pixels.data = stbi_load_from_memory(data, static_cast<int>(size), &width, &height, &channels, 4);
    if (pixels.data == nullptr || width <= 0 || height <= 0) return nullptr;

    const BITMAPINFO info = Dib32Info(width, -height);  // top-down rows, as decoded
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr || bits == nullptr) {
        if (bitmap != nullptr) ::DeleteObject(bitmap);
        return nullptr;
    }

    bool hasAlpha = false;
    const stbi_uc* src = pixels.data;
    DWORD* dst = static_cast<DWORD*>(bits);
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < count; ++i, src += 4) {
        DWORD r = src[0], g = src[1], b = src[2];
        const DWORD a = src[3];
        if (a < 255) {
            // Premultiplied, so that drawing is one AlphaBlend.
            r = r * a / 255;
            g = g * a / 255;
            b = b * a / 255;
            hasAlpha = true;
        }
        DWORD value = (a << 24) | (r << 16) | (g << 8) | b;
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
