#include "tests/uiframework/support/image_writer.h"

#include "tools/window_kit/png_writer.h"

namespace skinuitest {

RgbaImage::RgbaImage(int w, int h, uint32_t argb) : width(w), height(h), pixels(static_cast<size_t>(w) * h * 4) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) Set(x, y, argb);
}

void RgbaImage::Set(int x, int y, uint32_t argb) {
    uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    p[0] = static_cast<uint8_t>(argb >> 16);
    p[1] = static_cast<uint8_t>(argb >> 8);
    p[2] = static_cast<uint8_t>(argb);
    p[3] = static_cast<uint8_t>(argb >> 24);
}

std::string EncodePng(const RgbaImage& image) {
    return windowkit::EncodeRgbaPng(image.width, image.height, image.pixels.data());
}

}  // namespace skinuitest
