// The image decoder of the framework (image_pixels.cpp), built natively with
// libFuzzer and the address and undefined-behaviour sanitizers: what Wine
// cannot show (reads of uninitialised or freed memory, reads past a block,
// signed overflow) shows here. Every input that decodes must come out at
// the size it claims and within the decoder's bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "uiframework/core/render/image_pixels.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SkinUI::CImagePixels pixels;
    if (!pixels.Decode(data, size)) return 0;
    const long long count = static_cast<long long>(pixels.Width()) * pixels.Height();
    if (pixels.Width() <= 0 || pixels.Height() <= 0 || pixels.Width() > SkinUI::kMaxImageSide ||
        pixels.Height() > SkinUI::kMaxImageSide || count > SkinUI::kMaxImagePixels || pixels.Rgba() == nullptr)
        abort();
    // Every pixel is read, so that a short block shows.
    unsigned sum = 0;
    for (long long i = 0; i < count * 4; ++i) sum += pixels.Rgba()[i];
    return sum == 0x7FFFFFFF ? 1 : 0;
}
