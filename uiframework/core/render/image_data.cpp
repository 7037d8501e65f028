// The loaded-image record: its lifetime and the pixel copy kept for colour
// adjustment.
#include <cstdlib>
#include <cstring>

#include "uiframework/core/render/render_engine.h"

namespace SkinUI {

TImageData::TImageData()
    : bitmap(nullptr), bits(nullptr), srcBits(nullptr), width(0), height(0), alpha(false), useHSL(false), mask(0) {}

void CRenderEngine::FreeImage(TImageData* image) {
    if (image == nullptr) return;
    // bits belongs to the DIB section and goes with it.
    if (image->bitmap != nullptr) ::DeleteObject(image->bitmap);
    std::free(image->srcBits);
    delete image;
}

bool CRenderEngine::KeepPixelCopy(TImageData* image) {
    if (image == nullptr || image->bits == nullptr || image->width <= 0 || image->height <= 0) return false;
    const size_t bytes = static_cast<size_t>(image->width) * static_cast<size_t>(image->height) * 4;
    if (image->srcBits == nullptr) {
        image->srcBits = static_cast<BYTE*>(std::malloc(bytes));
        if (image->srcBits == nullptr) return false;
    }
    std::memcpy(image->srcBits, image->bits, bytes);
    return true;
}

}  // namespace SkinUI
