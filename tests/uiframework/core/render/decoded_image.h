#pragma once
// Test images made in memory: a PNG of the pixels, decoded as the loader
// decodes files, owned by a pointer that frees it the framework's way.
#include <memory>
#include <string>

#include "tests/uiframework/support/image_writer.h"
#include "uiframework/core/render/image_decoder.h"
#include "uiframework/core/render/render_engine.h"

namespace SkinUI {

struct ImageDeleter {
    void operator()(TImageData* image) const { CRenderEngine::FreeImage(image); }
};
using ImagePtr = std::unique_ptr<TImageData, ImageDeleter>;

inline ImagePtr Decode(const skinuitest::RgbaImage& rgba, DWORD mask = 0) {
    const std::string png = skinuitest::EncodePng(rgba);
    return ImagePtr(DecodeImage(reinterpret_cast<const unsigned char*>(png.data()), png.size(), mask));
}

}  // namespace SkinUI
