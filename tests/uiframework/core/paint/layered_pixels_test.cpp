#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/uiframework/support/guarded_memory.h"
#include "uiframework/core/paint/layered_pixels.h"

using namespace SkinUI;

namespace {

// A bottom-up 32-bit buffer addressed in client (top-down) coordinates, as
// the offscreen bitmap is.
class BottomUpPixels {
public:
    BottomUpPixels(int width, int height, uint32_t fill) : m_width(width), m_height(height), m_pixels(width * height, fill) {}
    TPixelBuffer Buffer() { return {reinterpret_cast<BYTE*>(m_pixels.data()), m_width, m_height}; }
    uint32_t& At(int x, int y) { return m_pixels[(m_height - 1 - y) * m_width + x]; }
    // Pixels outside rc that differ from value.
    int CountChangedOutside(const RECT& rc, uint32_t value) {
        int count = 0;
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x)
                if (!(x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom) && At(x, y) != value) ++count;
        return count;
    }

private:
    int m_width;
    int m_height;
    std::vector<uint32_t> m_pixels;
};

}  // namespace

TEST(LayeredPixelsTest, RestoresAlphaOnlyOfColouredPixelsInsideThePartialRectangle) {
    // Text drawn by GDI: colour with alpha 0. The rectangle covers client rows
    // 1-2 of 6, which lie at the END of the bottom-up memory.
    const uint32_t gdiText = 0x00102030;
    BottomUpPixels pixels(5, 6, gdiText);
    pixels.At(2, 1) = 0x00000000;  // untouched: stays transparent
    pixels.At(3, 2) = 0x80402010;  // already has alpha: kept
    const RECT rc = {1, 1, 4, 3};

    RestoreOpaqueAlpha(pixels.Buffer(), rc);

    EXPECT_EQ(0xFF102030u, pixels.At(1, 1));
    EXPECT_EQ(0xFF102030u, pixels.At(3, 1));
    EXPECT_EQ(0xFF102030u, pixels.At(1, 2));
    EXPECT_EQ(0x00000000u, pixels.At(2, 1));
    EXPECT_EQ(0x80402010u, pixels.At(3, 2));
    EXPECT_EQ(0, pixels.CountChangedOutside(rc, gdiText));
}

TEST(LayeredPixelsTest, MaskAlphaScalesEveryChannelAndBecomesThePixelsAlpha) {
    struct Case {
        uint32_t pixel;
        BYTE maskAlpha;
        uint32_t expected;
    };
    const Case cases[] = {
        {0xFFFFFFFF, 0x00, 0x00000000},  // a transparent mask pixel hides whatever was painted
        {0xFFFFFFFF, 0xFF, 0xFFFFFFFF},
        {0x00C86432, 0x80, 0x80643219},  // 200*128/255 = 100, 100*128/255 = 50, 50*128/255 = 25
        {0xFF0A0B0C, 0x01, 0x01000000},  // integer division rounds down
    };
    for (const Case& c : cases) {
        BottomUpPixels pixels(3, 2, 0x11223344);
        BottomUpPixels mask(3, 2, 0xFF000000);
        pixels.At(1, 0) = c.pixel;
        mask.At(1, 0) = static_cast<uint32_t>(c.maskAlpha) << 24;
        mask.At(1, 1) = 0;  // outside the rectangle: no effect
        const RECT rc = {1, 0, 2, 1};
        ApplyLayeredMask(pixels.Buffer(), mask.Buffer(), rc);
        EXPECT_EQ(c.expected, pixels.At(1, 0)) << std::hex << c.pixel << " / " << int(c.maskAlpha);
        EXPECT_EQ(0, pixels.CountChangedOutside(rc, 0x11223344));
    }
}

TEST(LayeredPixelsTest, ClearZeroesOnlyTheRectangle) {
    BottomUpPixels pixels(4, 4, 0xFFABCDEF);
    const RECT rc = {0, 3, 2, 4};  // the bottom client row: the first row in memory
    ClearLayeredPixels(pixels.Buffer(), rc);
    EXPECT_EQ(0u, pixels.At(0, 3));
    EXPECT_EQ(0u, pixels.At(1, 3));
    EXPECT_EQ(0, pixels.CountChangedOutside(rc, 0xFFABCDEF));
}

TEST(LayeredPixelsTest, RectanglesBeyondTheBufferStayWithinItsOwnSize) {
    // The buffer ends where an inaccessible page begins: a write one pixel
    // past its end crashes the test.
    const int width = 3, height = 2;
    std::vector<uint32_t> fill(width * height, 0x00FFFFFF);
    skinuitest::GuardedBytes guarded(fill.data(), fill.size() * 4);
    ASSERT_TRUE(guarded.IsValid());
    TPixelBuffer buffer = {const_cast<BYTE*>(guarded.Data()), width, height};
    std::vector<uint32_t> maskFill(width * height, 0x80000000);
    skinuitest::GuardedBytes maskBytes(maskFill.data(), maskFill.size() * 4);
    TPixelBuffer mask = {const_cast<BYTE*>(maskBytes.Data()), width, height};

    const RECT huge = {-5, -5, 50, 50};
    RestoreOpaqueAlpha(buffer, huge);
    const uint32_t* pixels = reinterpret_cast<const uint32_t*>(guarded.Data());
    for (int i = 0; i < width * height; ++i) EXPECT_EQ(0xFFFFFFFFu, pixels[i]) << i;
    ApplyLayeredMask(buffer, mask, huge);
    for (int i = 0; i < width * height; ++i) EXPECT_EQ(0x80808080u, pixels[i]) << i;
    ClearLayeredPixels(buffer, huge);
    for (int i = 0; i < width * height; ++i) EXPECT_EQ(0u, pixels[i]) << i;
}

TEST(LayeredPixelsTest, NoBufferOrAMismatchedMaskChangesNothing) {
    const RECT rc = {0, 0, 10, 10};
    const TPixelBuffer none = {nullptr, 0, 0};  // a zero-sized client area has no bitmap
    RestoreOpaqueAlpha(none, rc);
    ClearLayeredPixels(none, rc);
    ApplyLayeredMask(none, none, rc);
    const TPixelBuffer sizeless = {nullptr, 10, 10};
    RestoreOpaqueAlpha(sizeless, rc);

    BottomUpPixels pixels(2, 2, 0xFF123456);
    BottomUpPixels smallMask(1, 2, 0);
    ApplyLayeredMask(pixels.Buffer(), smallMask.Buffer(), rc);
    EXPECT_EQ(0, pixels.CountChangedOutside({0, 0, 0, 0}, 0xFF123456));
    RECT clipped;
    EXPECT_FALSE(ClipToPixelBuffer(pixels.Buffer(), {2, 0, 5, 2}, &clipped));
}
