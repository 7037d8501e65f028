/*
 * Checks solid and gradient fills by comparing pixels inside the target rectangle and around it.
 * The drawing tests run with a GDI+ session held by the fixture; the colour table at the end needs
 * none. DrawGradient uses GradientFill from msimg32 when its pointer is set and draws bands of
 * solid colour otherwise. A helper clears that pointer during one call to reach the bands.
 */
#include <gtest/gtest.h>

#include <set>

#include "tests/uiframework/support/pixel_canvas.h"
#include "uiframework/core/render/msimg32_functions.h"
#include "uiframework/core/render/render_engine.h"

using skinuitest::AlphaOf;
using skinuitest::BlueOf;
using skinuitest::GreenOf;
using skinuitest::PixelCanvas;
using skinuitest::RedOf;

namespace SkinUI {
namespace {

class FillsTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no fill is judged without
    // GDI+.
    void SetUp() override { ASSERT_TRUE(m_gdiplus.IsValid()); }
    skinuitest::GdiplusSession m_gdiplus;
};

// Runs a body with GradientFill missing, as on a system without msimg32.
template <typename Body>
void WithoutGradientFill(Body body) {
    // The table is taken by reference, so DrawGradient sees the change too. The pointer has to be
    // put back, or later tests would get bands as well.
    Msimg32Functions& functions = GetMsimg32Functions();
    const GradientFillFunc saved = functions.gradientFill;
    functions.gradientFill = nullptr;
    body();
    functions.gradientFill = saved;
}

TEST_F(FillsTest, DrawColorFillsExactlyTheRectangle) {
    PixelCanvas canvas(20, 16);
    const RECT rc = {3, 4, 15, 11};
    CRenderEngine::DrawColor(canvas.GetDC(), rc, 0xFF2040C0u);
    // The inner count finds a missing edge, the outer one a fill that is too large. Right and
    // bottom are exclusive: column 15 and row 11 keep the sentinel.
    EXPECT_EQ(canvas.CountDifferentInside(rc, 0xFF2040C0u), 0);
    EXPECT_EQ(canvas.CountDifferentOutside(rc, PixelCanvas::kSentinel), 0);
}

TEST_F(FillsTest, DrawColorFollowsTheWindowOrigin) {
    PixelCanvas canvas(20, 20);
    ::SetWindowOrgEx(canvas.GetDC(), 30, 40, nullptr);
    // With the origin at (30, 40), the logical 32..40 by 43..50 falls on the pixels 2..10 by
    // 3..10.
    CRenderEngine::DrawColor(canvas.GetDC(), {32, 43, 40, 50}, 0xFF2040C0u);
    ::SetWindowOrgEx(canvas.GetDC(), 0, 0, nullptr);
    EXPECT_EQ(canvas.CountDifferentInside({2, 3, 10, 10}, 0xFF2040C0u), 0);
    EXPECT_EQ(canvas.CountDifferentOutside({2, 3, 10, 10}, PixelCanvas::kSentinel), 0);
}

TEST_F(FillsTest, DrawColorWithoutAlphaDrawsNothingAndHalfAlphaBlends) {
    PixelCanvas canvas(10, 10, 0xFFFFFFFFu);
    const RECT rc = {2, 2, 8, 8};
    CRenderEngine::DrawColor(canvas.GetDC(), rc, 0x00FF0000u);
    EXPECT_EQ(canvas.CountDifferentInside({0, 0, 10, 10}, 0xFFFFFFFFu), 0);

    CRenderEngine::DrawColor(canvas.GetDC(), rc, 0x80FF0000u);
    const uint32_t blended = canvas.At(4, 4);
    EXPECT_EQ(RedOf(blended), 255);
    // Alpha 0x80 is 128, so green and blue of the white ground become 255 * (255 - 128) / 255 =
    // 127. The tolerance of 1 allows for rounding.
    EXPECT_NEAR(GreenOf(blended), 127, 1);
    EXPECT_NEAR(BlueOf(blended), 127, 1);
    EXPECT_EQ(canvas.CountDifferentInside(rc, blended), 0);
    EXPECT_EQ(canvas.CountDifferentOutside(rc, 0xFFFFFFFFu), 0);
}

TEST_F(FillsTest, OpaqueGradientRunsFromTheFirstColourToTheSecond) {
    for (bool vertical : {false, true}) {
        PixelCanvas canvas(40, 40);
        const RECT rc = {4, 6, 36, 30};
        CRenderEngine::DrawGradient(canvas.GetDC(), rc, 0xFF000000u, 0xFFFF0000u, vertical, 64);
        const uint32_t first = canvas.At(4, 6);
        const uint32_t last = canvas.At(35, 29);
        EXPECT_LE(RedOf(first), 10) << vertical;
        // The last pixel row or column is one step short of the second colour.
        const int extent = vertical ? 24 : 32;
        // Across 32 columns the last red is 255 * 31 / 32 = 247, down 24 rows it is 255 * 23 / 24
        // = 244.
        EXPECT_NEAR(RedOf(last), 255 * (extent - 1) / extent, 2) << vertical;
        EXPECT_EQ(GreenOf(last), 0);
        // Rising along the gradient, constant across it.
        int previous = -1;
        for (int i = 0; i < (vertical ? 24 : 32); ++i) {
            const uint32_t pixel = vertical ? canvas.At(10, 6 + i) : canvas.At(4 + i, 12);
            // The previous value starts at -1, so a first red of 0 passes. Equal neighbours are
            // allowed, a step back is not.
            EXPECT_GE(RedOf(pixel), previous) << vertical << " step " << i;
            previous = RedOf(pixel);
            const uint32_t across = vertical ? canvas.At(30, 6 + i) : canvas.At(4 + i, 25);
            EXPECT_EQ(RedOf(across), RedOf(pixel));
        }
        EXPECT_EQ(canvas.CountDifferentOutside(rc, PixelCanvas::kSentinel), 0) << vertical;
    }
}

TEST_F(FillsTest, TranslucentGradientBlendsAtTheMeanAlpha) {
    PixelCanvas canvas(30, 10, 0xFFFFFFFFu);
    const RECT rc = {5, 2, 25, 8};
    // Alphas 255 and 0: mean 127; red over white.
    CRenderEngine::DrawGradient(canvas.GetDC(), rc, 0xFFFF0000u, 0x00FF0000u, false, 64);
    // Both ends have the same red, so only the mean alpha shows: green and blue become 255 - 127 =
    // 128, here as along the rest of the run.
    const uint32_t pixel = canvas.At(15, 5);
    EXPECT_EQ(RedOf(pixel), 255);
    EXPECT_NEAR(GreenOf(pixel), 128, 1);
    EXPECT_NEAR(BlueOf(pixel), 128, 1);
    EXPECT_EQ(canvas.CountDifferentOutside(rc, 0xFFFFFFFFu), 0);

    PixelCanvas untouched(10, 10);
    // Alphas 0 and 1 have the mean 0 in whole numbers, and then nothing is drawn although one end
    // is not fully transparent.
    CRenderEngine::DrawGradient(untouched.GetDC(), {1, 1, 9, 9}, 0x00FF0000u, 0x01FF0000u, true, 8);
    EXPECT_EQ(untouched.CountDifferentInside({0, 0, 10, 10}, PixelCanvas::kSentinel), 0);
}

TEST_F(FillsTest, WithoutGradientFillTheBandsFollowTheStepCount) {
    // The step count is rounded down to a power of two and capped at 64: 15 gives 8 bands, 63
    // gives 32 and 500 gives 64.
    struct Case {
        int steps;
        int bands;
    } cases[] = {{2, 2}, {4, 4}, {15, 8}, {16, 16}, {63, 32}, {64, 64}, {500, 64}};
    for (const Case& c : cases) {
        PixelCanvas canvas(132, 6);
        // The rectangle is 128 wide, so even 64 bands get two whole columns each and none is lost
        // to rounding.
        const RECT rc = {2, 1, 130, 5};
        WithoutGradientFill(
            [&] { CRenderEngine::DrawGradient(canvas.GetDC(), rc, 0xFF000000u, 0xFF0000FFu, false, c.steps); });
        std::set<uint32_t> colours;
        // The set keeps each colour once, so its size is the number of distinct bands along one
        // row.
        for (int x = rc.left; x < rc.right; ++x) colours.insert(canvas.At(x, 3) & 0x00FFFFFFu);
        EXPECT_EQ(static_cast<int>(colours.size()), c.bands) << c.steps;
        EXPECT_EQ(canvas.At(2, 1) & 0x00FFFFFFu, 0x000000u) << c.steps;
        // The last band has the full second colour, unlike GradientFill, which ends one step short
        // of it. Two bands are therefore pure black and pure blue.
        EXPECT_EQ(canvas.At(129, 4) & 0x00FFFFFFu, 0x0000FFu) << c.steps;
        EXPECT_EQ(canvas.CountDifferentOutside(rc, PixelCanvas::kSentinel), 0) << c.steps;
    }
    // Vertical bands run top to bottom.
    PixelCanvas canvas(4, 8);
    // Two bands share 8 rows, so rows 0 to 3 are red and 4 to 7 green. The pixels checked lie on
    // either side of that border.
    WithoutGradientFill([&] { CRenderEngine::DrawGradient(canvas.GetDC(), {0, 0, 4, 8}, 0xFFFF0000u, 0xFF00FF00u, true, 2); });
    EXPECT_EQ(canvas.At(3, 3) & 0x00FFFFFFu, 0xFF0000u);
    EXPECT_EQ(canvas.At(0, 4) & 0x00FFFFFFu, 0x00FF00u);
}

TEST(ArgbColour, AvoidPureBlackKeepsAlphaAndOnlyMovesBlack) {
    // Only the colour bytes decide: 0x80000000 is black and gets a blue of 1 with its alpha kept,
    // while 0xFF010000 has some red and stays.
    struct Case {
        DWORD in, out;
    } cases[] = {{0xFF000000u, 0xFF000001u}, {0x00000000u, 0x00000001u}, {0x80000000u, 0x80000001u},
                 {0xFF000001u, 0xFF000001u}, {0xFF010000u, 0xFF010000u}, {0x00FFFFFFu, 0x00FFFFFFu}};
    for (const Case& c : cases) EXPECT_EQ(CRenderEngine::AvoidPureBlack(c.in), c.out) << std::hex << c.in;
}

}  // namespace
}  // namespace SkinUI
