// The software blend must give what the system's AlphaBlend gives, pixel for
// pixel, so that machines without msimg32 draw the same skin.
#include "uiframework/core/render/software_alpha_blend.h"

#include <gtest/gtest.h>

#include "tests/uiframework/support/pixel_canvas.h"
#include "uiframework/core/render/msimg32_functions.h"

using skinuitest::PixelCanvas;

namespace SkinUI {
namespace {

// One pair of colours, as 0xAARRGGBB, with the blend settings to try on them. When perPixel is
// false the source's alpha byte does not weight the blend; constantAlpha alone does.
struct BlendCase {
    uint32_t source;       // premultiplied when perPixel
    uint32_t destination;
    BYTE constantAlpha;
    bool perPixel;
};

class SoftwareAlphaBlendTest : public ::testing::TestWithParam<BlendCase> {};

// Blends the same 3x2 source into two equal 5x4 canvases, once through the system and once in
// software. The target starts at (1,1), which leaves a border one pixel wide, and the loop
// compares the border too, so a write outside the target also fails.
TEST_P(SoftwareAlphaBlendTest, MatchesTheSystemBlend) {
    const BlendCase& c = GetParam();
    // The system function is the reference here, so the test stops if msimg32 did not supply it.
    AlphaBlendFunc systemBlend = GetMsimg32Functions().alphaBlend;
    ASSERT_NE(systemBlend, nullptr);

    PixelCanvas source(3, 2, c.source);
    PixelCanvas bySystem(5, 4, c.destination);
    PixelCanvas bySoftware(5, 4, c.destination);
    const BLENDFUNCTION blend = {AC_SRC_OVER, 0, c.constantAlpha, static_cast<BYTE>(c.perPixel ? AC_SRC_ALPHA : 0)};
    ASSERT_TRUE(systemBlend(bySystem.GetDC(), 1, 1, 3, 2, source.GetDC(), 0, 0, 3, 2, blend));
    ASSERT_TRUE(SoftwareAlphaBlend(bySoftware.GetDC(), 1, 1, 3, 2, source.GetDC(), 0, 0, 3, 2, blend));

    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(bySoftware.At(x, y), bySystem.At(x, y)) << "at " << x << "," << y;
}

// The rows cover half, full and zero source alpha, per-pixel alpha combined with a constant alpha,
// and constant alpha alone down to 1, where rounding matters most.
INSTANTIATE_TEST_SUITE_P(Pixels, SoftwareAlphaBlendTest,
                         ::testing::Values(BlendCase{0x80800000u, 0xFFFFFFFFu, 255, true},
                                           BlendCase{0xFF102030u, 0xFF808080u, 255, true},
                                           BlendCase{0x00000000u, 0xFF406080u, 255, true},
                                           BlendCase{0x40201008u, 0xC0A0B0C0u, 200, true},
                                           BlendCase{0xFFFF0000u, 0xFF0000FFu, 128, true},
                                           BlendCase{0x7F7F7F7Fu, 0x00000000u, 77, true},
                                           BlendCase{0xFFFF0000u, 0xFF0000FFu, 128, false},
                                           BlendCase{0x12345678u, 0xFFFFFFFFu, 255, false},
                                           BlendCase{0x80FF8040u, 0x80102030u, 1, false}));

// Two source pixels spread over a 4x2 target, so each becomes a 2x2 block: red in columns 1 and 2,
// blue in columns 3 and 4. The colours are exact, with no mixing where the blocks meet.
TEST(SoftwareAlphaBlend, StretchesTheSourceToTheDestination) {
    PixelCanvas source(2, 1);
    source.Set(0, 0, 0xFFFF0000u);
    source.Set(1, 0, 0xFF0000FFu);
    PixelCanvas target(6, 4);
    const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ASSERT_TRUE(SoftwareAlphaBlend(target.GetDC(), 1, 1, 4, 2, source.GetDC(), 0, 0, 2, 1, blend));
    for (int y = 1; y < 3; ++y) {
        EXPECT_EQ(target.At(1, y), 0xFFFF0000u);
        EXPECT_EQ(target.At(2, y), 0xFFFF0000u);
        EXPECT_EQ(target.At(3, y), 0xFF0000FFu);
        EXPECT_EQ(target.At(4, y), 0xFF0000FFu);
    }
    // RECT's right and bottom are exclusive: columns 1 to 4 and rows 1 to 2 may change, and the
    // rest must still hold the sentinel.
    const RECT drawn = {1, 1, 5, 3};
    EXPECT_EQ(target.CountDifferentOutside(drawn, PixelCanvas::kSentinel), 0);
}

TEST(SoftwareAlphaBlend, RefusesWhatTheSystemRefusesAndDrawsNothing) {
    PixelCanvas source(4, 4, 0xFFFF0000u);
    PixelCanvas target(8, 8);
    const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    // The source is 4x4, so the first row reaches column 2 + 3 = 5 and the second reaches row 3 +
    // 2 = 5. Drawn at (2,2), no row would leave the 8x8 target, so the refusal has to come from
    // the named argument.
    struct Case {
        const char* what;
        HDC src;
        int xSrc, ySrc, cxSrc, cySrc, cxDst, cyDst;
    } cases[] = {
        {"source beyond the right edge", source.GetDC(), 2, 0, 3, 2, 3, 2},
        {"source beyond the bottom", source.GetDC(), 0, 3, 2, 2, 2, 2},
        {"negative source origin", source.GetDC(), -1, 0, 2, 2, 2, 2},
        {"zero source width", source.GetDC(), 0, 0, 0, 2, 2, 2},
        {"zero destination height", source.GetDC(), 0, 0, 2, 2, 2, 0},
        {"negative destination width", source.GetDC(), 0, 0, 2, 2, -2, 2},
        {"no source DC", nullptr, 0, 0, 2, 2, 2, 2},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(SoftwareAlphaBlend(target.GetDC(), 2, 2, c.cxDst, c.cyDst, c.src, c.xSrc, c.ySrc, c.cxSrc,
                                        c.cySrc, blend))
            << c.what;
        // The target is shared by the rows, so a stray pixel from one would make the later ones
        // fail as well.
        EXPECT_EQ(target.CountDifferentInside({0, 0, 8, 8}, PixelCanvas::kSentinel), 0) << c.what;
    }
}

TEST(SoftwareAlphaBlend, TakesOverWhenMsimg32LacksAlphaBlend) {
    Msimg32Functions& functions = GetMsimg32Functions();
    const AlphaBlendFunc saved = functions.alphaBlend;
    // GetMsimg32Functions returns a reference, so this changes the table that CallAlphaBlend
    // consults. The saved pointer goes back straight after the call, before the checks, so that
    // later tests find the system function again.
    functions.alphaBlend = nullptr;
    PixelCanvas source(1, 1, 0x80800000u);
    PixelCanvas target(3, 3, 0xFFFFFFFFu);
    const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    const BOOL drawn = CallAlphaBlend(target.GetDC(), 1, 1, 1, 1, source.GetDC(), 0, 0, 1, 1, blend);
    functions.alphaBlend = saved;
    EXPECT_TRUE(drawn);
    // Source alpha 128 leaves 127/255 of the white: red is 128 + 127 = 255, while green and blue
    // are 0 + 127 = 0x7F.
    EXPECT_EQ(target.At(1, 1), 0xFFFF7F7Fu);
    EXPECT_EQ(target.At(0, 0), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace SkinUI
