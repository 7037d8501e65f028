/*
 * Draws lines, outlines and rounded outlines through CRenderEngine onto PixelCanvas bitmaps and
 * reads the pixels back. Pixels that still hold kSentinel count as untouched, so the tests can
 * check both where an outline lies and that nothing spills beyond it. The fixture holds the GDI+
 * session and stops a test whose session is not valid. Very large rectangles are checked by
 * comparing two canvases instead.
 */
#include <gtest/gtest.h>

#include "tests/uiframework/support/pixel_canvas.h"
#include "uiframework/core/render/render_engine.h"

using skinuitest::PixelCanvas;

namespace SkinUI {
namespace {

class OutlinesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_gdiplus.IsValid()); }
    skinuitest::GdiplusSession m_gdiplus;
};

// Looks at green and red only; 0xFF00FF00 passes with green 0xFF and red 0.
bool IsGreenish(uint32_t pixel) { return ((pixel >> 8) & 0xFF) > 0x80 && ((pixel >> 16) & 0xFF) < 0x40; }

TEST_F(OutlinesTest, DrawLineUsesTheRgbOfTheColour) {
    PixelCanvas canvas(20, 10);
    CRenderEngine::DrawLine(canvas.GetDC(), {2, 5, 17, 5}, 1, 0x00123456u, PS_SOLID);
    // The line's end is exclusive, so column 16 is the last one. The top byte is masked off
    // because only the RGB part is promised.
    for (int x = 2; x < 17; ++x) EXPECT_EQ(canvas.At(x, 5) & 0x00FFFFFFu, 0x123456u) << x;
    EXPECT_EQ(canvas.CountDifferentOutside({2, 5, 17, 6}, PixelCanvas::kSentinel), 0);
}

TEST_F(OutlinesTest, DrawRectOutlinesInsideTheRectangle) {
    PixelCanvas canvas(30, 30);
    const RECT rc = {5, 5, 25, 20};
    CRenderEngine::DrawRect(canvas.GetDC(), rc, 1, 0xFF00FF00u);
    // The four sides, on the rectangle's first and last pixel rows and columns.
    EXPECT_TRUE(IsGreenish(canvas.At(15, 5)));
    // Right and bottom are exclusive: {5, 5, 25, 20} has its last row at 19 and its last column at
    // 24.
    EXPECT_TRUE(IsGreenish(canvas.At(15, 19)));
    EXPECT_TRUE(IsGreenish(canvas.At(5, 12)));
    EXPECT_TRUE(IsGreenish(canvas.At(24, 12)));
    // Starts two pixels in, so the ring next to the one-pixel outline is not judged.
    EXPECT_EQ(canvas.CountDifferentInside({7, 7, 23, 18}, PixelCanvas::kSentinel), 0);
    EXPECT_EQ(canvas.CountDifferentOutside(rc, PixelCanvas::kSentinel), 0);
}

TEST_F(OutlinesTest, DrawRoundRectLeavesTheCornersOut) {
    PixelCanvas canvas(40, 40);
    const RECT rc = {5, 5, 35, 35};
    CRenderEngine::DrawRoundRect(canvas.GetDC(), rc, 1, 12, 12, 0xFF00FF00u);
    EXPECT_TRUE(IsGreenish(canvas.At(20, 5)));
    EXPECT_TRUE(IsGreenish(canvas.At(5, 20)));
    // With 12 by 12 rounding the curve passes inside the corner, so the rectangle's first and last
    // pixels keep the sentinel.
    EXPECT_EQ(canvas.At(5, 5), PixelCanvas::kSentinel);
    EXPECT_EQ(canvas.At(34, 34), PixelCanvas::kSentinel);
    EXPECT_EQ(canvas.CountDifferentInside({9, 9, 31, 31}, PixelCanvas::kSentinel), 0);
    EXPECT_EQ(canvas.CountDifferentOutside({4, 4, 36, 36}, PixelCanvas::kSentinel), 0);
}

// A control laid out far wider and taller than the target: its outline looks
// where the target shows it as that of one just beyond the target's edges
// (the rounded corners lie outside both), and a clip narrows what counts as
// shown.
TEST_F(OutlinesTest, DrawRoundRectFarBeyondTheTargetShowsWhatANearOneShows) {
    struct Case {
        const char* what;
        RECT huge;
        RECT justBeyond;
        bool clipped;
    };
    // The near rectangles keep their rounded ends out of view: in the clipped case they span
    // columns 10 to 20 and 40 to 50, while the clip shows 20 to 40.
    const Case cases[] = {
        {"wide", {-99999, 10, 99999, 50}, {-40, 10, 100, 50}, false},
        {"tall", {10, -2000000, 50, 2000000}, {10, -40, 50, 100}, false},
        {"both ways", {-99999, -99999, 50, 50}, {-40, -40, 50, 50}, false},
        {"clipped", {-99999, 10, 99999, 50}, {10, 10, 50, 50}, true},
    };
    for (const Case& c : cases) {
        PixelCanvas huge(60, 60);
        PixelCanvas beyond(60, 60);
        for (PixelCanvas* canvas : {&huge, &beyond}) {
            if (c.clipped) {
                HRGN clip = ::CreateRectRgn(20, 0, 40, 60);
                ::SelectClipRgn(canvas->GetDC(), clip);
                ::DeleteObject(clip);
            }
        }
        CRenderEngine::DrawRoundRect(huge.GetDC(), c.huge, 3, 10, 10, 0xFF00FF00u);
        CRenderEngine::DrawRoundRect(beyond.GetDC(), c.justBeyond, 3, 10, 10, 0xFF00FF00u);
        const RECT shown = c.clipped ? RECT{20, 0, 40, 60} : RECT{0, 0, 60, 60};
        int differing = 0;
        for (int y = shown.top; y < shown.bottom; ++y)
            for (int x = shown.left; x < shown.right; ++x)
                if (huge.At(x, y) != beyond.At(x, y)) ++differing;
        EXPECT_EQ(differing, 0) << c.what;
        // Two blank canvases would also be equal, so this makes sure something was drawn.
        EXPECT_GT(huge.CountDifferentInside(shown, PixelCanvas::kSentinel), 0) << c.what << ": an outline is drawn";
    }
    // Wholly outside what the target shows: nothing.
    PixelCanvas canvas(60, 60);
    CRenderEngine::DrawRoundRect(canvas.GetDC(), {-99999, 200, 99999, 260}, 3, 10, 10, 0xFF00FF00u);
    EXPECT_EQ(canvas.CountDifferentInside({0, 0, 60, 60}, PixelCanvas::kSentinel), 0);
}

}  // namespace
}  // namespace SkinUI
