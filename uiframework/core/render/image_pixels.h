#pragma once
// Decoding a skin image file into 8-bit RGBA pixels, within bounds. Skin
// images are PNG, JPEG, BMP or GIF; nothing else is decoded. Images are also
// read from any path a skin names, so the bytes may be hostile: the size an
// image claims is checked before any pixel is decoded, and every block the
// decoder asks for is bounded and starts zeroed. No platform code here: the
// same file builds natively for runs under sanitizers.
#include <cstddef>
#include <string>

namespace SkinUI {

// The largest image decoded: no side longer than kMaxImageSide and no more
// than kMaxImagePixels pixels (a 4096 x 4096 image; 64 MiB once decoded).
const int kMaxImageSide = 16384;
const int kMaxImagePixels = 4096 * 4096;
// No single block the decoder asks for may be larger: a maximal image with
// 16-bit channels needs 8 bytes a pixel while it is decoded.
const size_t kMaxDecoderBlock = static_cast<size_t>(kMaxImagePixels) * 8 + 16 * 1024 * 1024;

// Decoded pixels, rows top-down, 4 bytes each (red, green, blue, alpha).
class CImagePixels {
public:
    CImagePixels() = default;
    ~CImagePixels();
    CImagePixels(const CImagePixels&) = delete;
    CImagePixels& operator=(const CImagePixels&) = delete;

    // False, with why in reason (when given), when the bytes are no image the
    // decoder knows, the image is too large or broken.
    bool Decode(const unsigned char* data, size_t size, std::string* reason = nullptr);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    const unsigned char* Rgba() const { return m_rgba; }

private:
    void Release();

    unsigned char* m_rgba = nullptr;
    int m_width = 0;
    int m_height = 0;
};

}  // namespace SkinUI
