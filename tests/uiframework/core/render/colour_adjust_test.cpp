#include <gtest/gtest.h>

#include <cstring>

#include "uiframework/core/render/render_engine.h"

namespace SkinUI {
namespace {

TEST(ColourAdjust, AdjustColorHslTable) {
    struct Case {
        DWORD in;
        short hue, saturation, lightness;
        DWORD out;
    } cases[] = {
        {0xFFFF0000u, 180, 100, 100, 0xFFFF0000u},  // neutral: unchanged
        {0x12345678u, 180, 100, 100, 0x12345678u},
        {0xFFFF0000u, 0, 100, 100, 0xFF00FFFFu},    // red turned by 180 degrees is cyan
        {0x80FF0000u, 0, 100, 100, 0x8000FFFFu},    // alpha kept
        {0xFFFF0000u, 300, 100, 100, 0xFF00FF00u},  // +120 degrees: green
        {0xFF00FF00u, 60, 100, 100, 0xFFFF0000u},   // -120 degrees: red
        {0xFFFF0000u, 180, 0, 100, 0xFF808080u},    // no saturation: grey of the same lightness
        {0xFFFFFFFFu, 180, 100, 50, 0xFF808080u},   // half lightness of white
        {0xFF000000u, 0, 100, 100, 0xFF000000u},    // black has no hue
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CRenderEngine::AdjustColorHsl(c.in, c.hue, c.saturation, c.lightness), c.out)
            << std::hex << c.in << " " << std::dec << c.hue << "/" << c.saturation << "/" << c.lightness;
    }
}

// A 2×1 image loaded for adjustment: opaque red and half-transparent red
// (premultiplied).
struct HslImage {
    HslImage() {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = 2;
        info.bmiHeader.biHeight = -1;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        image->bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        image->bits = static_cast<BYTE*>(bits);
        image->width = 2;
        image->height = 1;
        image->useHSL = true;
        Pixels()[0] = 0xFFFF0000u;
        Pixels()[1] = 0x80800000u;
    }
    ~HslImage() { CRenderEngine::FreeImage(image); }
    uint32_t* Pixels() { return reinterpret_cast<uint32_t*>(image->bits); }
    TImageData* image = new TImageData;
};

TEST(ColourAdjust, AdjustImageHslWorksFromTheSavedCopyAndRestoresIt) {
    HslImage fixture;
    ASSERT_TRUE(CRenderEngine::KeepPixelCopy(fixture.image));

    CRenderEngine::AdjustImageHsl(true, fixture.image, 0, 100, 100);
    EXPECT_EQ(fixture.Pixels()[0], 0xFF00FFFFu);
    EXPECT_EQ(fixture.Pixels()[1], 0x80008080u);  // still premultiplied by its alpha
    // A second adjustment starts from the saved pixels, not the adjusted ones.
    CRenderEngine::AdjustImageHsl(true, fixture.image, 0, 100, 100);
    EXPECT_EQ(fixture.Pixels()[0], 0xFF00FFFFu);

    CRenderEngine::AdjustImageHsl(false, fixture.image, 0, 100, 100);
    EXPECT_EQ(fixture.Pixels()[0], 0xFFFF0000u);
    EXPECT_EQ(fixture.Pixels()[1], 0x80800000u);
}

TEST(ColourAdjust, AdjustImageHslLeavesImagesWithoutACopyAlone) {
    HslImage noCopy;
    CRenderEngine::AdjustImageHsl(true, noCopy.image, 0, 100, 100);
    EXPECT_EQ(noCopy.Pixels()[0], 0xFFFF0000u);

    HslImage notForHsl;
    ASSERT_TRUE(CRenderEngine::KeepPixelCopy(notForHsl.image));
    notForHsl.image->useHSL = false;
    CRenderEngine::AdjustImageHsl(true, notForHsl.image, 0, 100, 100);
    EXPECT_EQ(notForHsl.Pixels()[0], 0xFFFF0000u);

    CRenderEngine::AdjustImageHsl(true, nullptr, 0, 100, 100);  // no crash
}

}  // namespace
}  // namespace SkinUI
