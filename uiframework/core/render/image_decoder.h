#pragma once
// Turning the bytes of an image file into a premultiplied 32-bit DIB section.
#include <cstddef>

#include "uiframework/core/render/render_engine.h"

namespace SkinUI {

// Null when the bytes are no image the decoder knows or the bitmap cannot be
// made. A pixel whose premultiplied ARGB value equals mask (not 0) becomes
// fully transparent.
TImageData* DecodeImage(const unsigned char* data, size_t size, DWORD mask);

}  // namespace SkinUI
