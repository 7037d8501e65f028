#pragma once
// Turning the bytes of an image file into a premultiplied 32-bit DIB section
// (the decoding itself and its bounds: image_pixels.h).
#include <cstddef>
#include <string>

#include "uiframework/core/render/render_engine.h"

namespace SkinUI {

// Null when the bytes are no image the decoder knows, the image is too large
// or broken, or the bitmap cannot be made; why (for the log) goes to reason
// when given. A pixel whose premultiplied ARGB value equals mask (not 0)
// becomes fully transparent.
TImageData* DecodeImage(const unsigned char* data, size_t size, DWORD mask, std::string* reason = nullptr);

}  // namespace SkinUI
