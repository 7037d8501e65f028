#include "uiframework/core/render/image_pixels.h"

#include "uiframework/core/render/jpeg_tables.h"

#include <climits>
#include <cstdlib>

namespace SkinUI {
namespace {

// Set when the decoder asked for a block larger than kMaxDecoderBlock; the
// decoder runs on any thread that loads an image.
thread_local bool t_blockRefused = false;

// Zeroed: a JPEG whose scan uses a Huffman table it never defines reads the
// table from the decoder's state as it was allocated.
void* AllocateBlock(size_t size) {
    if (size > kMaxDecoderBlock) {
        t_blockRefused = true;
        return nullptr;
    }
    return calloc(1, size);
}

void* ReallocateBlock(void* block, size_t size) {
    if (size > kMaxDecoderBlock) {
        t_blockRefused = true;
        return nullptr;
    }
    return realloc(block, size);
}

}  // namespace
}  // namespace SkinUI

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_GIF
#define STBI_MALLOC(size) SkinUI::AllocateBlock(size)
#define STBI_REALLOC(block, size) SkinUI::ReallocateBlock(block, size)
#define STBI_FREE(block) free(block)
#include <stb_image.h>

namespace SkinUI {
namespace {

void SetReason(std::string* reason, const std::string& text) {
    if (reason != nullptr) *reason = text;
}

std::string DecoderFailure(const char* what) {
    const char* why = stbi_failure_reason();
    return std::string(what) + ": " + (why != nullptr ? why : "unknown");
}

}  // namespace

CImagePixels::~CImagePixels() { Release(); }

void CImagePixels::Release() {
    stbi_image_free(m_rgba);
    m_rgba = nullptr;
    m_width = m_height = 0;
}

bool CImagePixels::Decode(const unsigned char* data, size_t size, std::string* reason) {
    Release();
    if (data == nullptr || size == 0 || size > static_cast<size_t>(INT_MAX)) {
        SetReason(reason, "no bytes");
        return false;
    }
    // Even reading a JPEG's header defines the Huffman tables before it.
    std::string unsound;
    if (!CheckJpegTables(data, size, &unsound)) {
        SetReason(reason, "broken: " + unsound);
        return false;
    }
    // What the image claims, read from its header before any pixel.
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(data, static_cast<int>(size), &width, &height, &channels)) {
        SetReason(reason, DecoderFailure("no PNG, JPEG, BMP or GIF image it can read"));
        return false;
    }
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide ||
        static_cast<long long>(width) * height > kMaxImagePixels) {
        SetReason(reason, "too large: " + std::to_string(width) + " x " + std::to_string(height) + " pixels");
        return false;
    }

    t_blockRefused = false;
    int decodedWidth = 0, decodedHeight = 0;
    unsigned char* rgba = stbi_load_from_memory(data, static_cast<int>(size), &decodedWidth, &decodedHeight, &channels, 4);
    if (rgba == nullptr) {
        SetReason(reason, t_blockRefused ? std::string("needs more memory than an image may") : DecoderFailure("broken"));
        return false;
    }
    if (decodedWidth != width || decodedHeight != height) {
        stbi_image_free(rgba);
        SetReason(reason, "broken: its size changed while it was decoded");
        return false;
    }
    m_rgba = rgba;
    m_width = width;
    m_height = height;
    return true;
}

}  // namespace SkinUI
