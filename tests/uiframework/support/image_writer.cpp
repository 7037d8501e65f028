/*
 * Turns RGBA pixels into PNG, BMP and JPEG bytes held in a std::string, without touching the disk.
 * The well-formed images go through library encoders. PngWithImageData instead assembles the PNG
 * chunk by chunk, so that the size in the header and the amount of image data can disagree while
 * lengths and checksums stay correct.
 */
#include "tests/uiframework/support/image_writer.h"

#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>
#include <zlib.h>

#include "tools/window_kit/png_writer.h"

namespace skinuitest {
namespace {

// The encoder may deliver its output in several pieces, so each call appends to the string passed
// as context.
void AppendBytes(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

void AppendBigEndian(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

void AppendChunk(std::string& png, const char* type, const std::string& data) {
    AppendBigEndian(png, static_cast<uint32_t>(data.size()));
    // The checksum covers the type and the data but not the length, so these two are joined first
    // and the length is written separately.
    const std::string typed = std::string(type, 4) + data;
    png += typed;
    AppendBigEndian(png, static_cast<uint32_t>(
                             crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

}  // namespace

RgbaImage::RgbaImage(int w, int h, uint32_t argb) : width(w), height(h), pixels(static_cast<size_t>(w) * h * 4) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) Set(x, y, argb);
}

// The bytes are stored in red, green, blue, alpha order whatever the machine's byte order:
// 0x80FF4000 becomes FF 40 00 80. x and y must lie inside the image, as nothing checks them.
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

std::string EncodeBmp(const RgbaImage& image) {
    std::string bytes;
    stbi_write_bmp_to_func(AppendBytes, &bytes, image.width, image.height, 4, image.pixels.data());
    return bytes;
}

std::string EncodeJpeg(const RgbaImage& image) {
    std::string bytes;
    // Even at quality 100 JPEG is lossy and has no alpha, so decoded pixels may differ slightly
    // from the source.
    stbi_write_jpg_to_func(AppendBytes, &bytes, image.width, image.height, 4, image.pixels.data(), 100);
    return bytes;
}

std::string PngWithImageData(uint32_t width, uint32_t height, const std::string& scanlines) {
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    AppendBigEndian(header, width);
    AppendBigEndian(header, height);
    // The explicit length keeps the zero bytes, at the first of which a plain literal would end.
    header += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA, no interlace
    AppendChunk(png, "IHDR", header);
    // size goes in as the buffer's capacity, the worst case for this input, and comes back as the
    // length really written; the resize below cuts the unused tail so that it does not end up in
    // the chunk.
    uLongf size = compressBound(static_cast<uLong>(scanlines.size()));
    std::string deflated(size, '\0');
    compress2(reinterpret_cast<Bytef*>(&deflated[0]), &size, reinterpret_cast<const Bytef*>(scanlines.data()),
              static_cast<uLong>(scanlines.size()), 1);
    deflated.resize(size);
    AppendChunk(png, "IDAT", deflated);
    AppendChunk(png, "IEND", std::string());
    return png;
}

}  // namespace skinuitest
