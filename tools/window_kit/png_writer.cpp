/*
 * Encodes RGBA pixels as a PNG in memory, with the stb writer passing its output to a callback
 * that appends to a string.
 */
#include "tools/window_kit/png_writer.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace windowkit {
namespace {

void AppendBytes(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

}  // namespace

std::string EncodeRgbaPng(int width, int height, const uint8_t* rgba) {
    std::string bytes;
    if (width <= 0 || height <= 0 || rgba == nullptr) return bytes;
    // Rows are packed without padding: 10 pixels make a stride of 40 bytes.
    stbi_write_png_to_func(AppendBytes, &bytes, width, height, 4, rgba, width * 4);
    return bytes;
}

}  // namespace windowkit
