#pragma once
// Fixture images made by the tests themselves: RGBA pixels encoded as PNG
// bytes, ready for a zip entry or a file (testsupport::WriteFileBytes).
#include <cstdint>
#include <string>
#include <vector>

namespace skinuitest {

// width × height pixels, 4 bytes each in the order red, green, blue, alpha.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    RgbaImage() = default;
    RgbaImage(int w, int h, uint32_t argb);
    void Set(int x, int y, uint32_t argb);
};

std::string EncodePng(const RgbaImage& image);
std::string EncodeBmp(const RgbaImage& image);
std::string EncodeJpeg(const RgbaImage& image);

// A PNG that claims width x height RGBA pixels and whose image data is the
// given bytes deflated (scanlines with their filter bytes; fewer or many more
// than the size claims, to make broken images).
std::string PngWithImageData(uint32_t width, uint32_t height, const std::string& scanlines);

}  // namespace skinuitest
