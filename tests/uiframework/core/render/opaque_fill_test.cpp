// Opaque fills and one-pixel outlines that skip GDI+ must leave exactly the
// pixels GDI+ leaves, whatever the DC's clip and origin; the shapes and DCs
// that stay with GDI+ are checked the same way.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/uiframework/support/pixel_canvas.h"
#include "uiframework/core/render/gdiplus_api.h"
#include "uiframework/core/render/msimg32_functions.h"
#include "uiframework/core/render/render_engine.h"

using skinuitest::PixelCanvas;

namespace SkinUI {
namespace {

// The first four name a drawing state set on the DC; kNoGradientFill leaves the DC plain, and
// Compare acts on it by emptying a function pointer instead.
enum class DcState { kPlain, kClipped, kMovedAndClipped, kScaled, kNoGradientFill };

// Puts the DC into the state; undone by RestoreDC.
void Prepare(HDC dc, DcState state) {
    // Logical (-3, 2) becomes device (0, 0), so everything drawn moves 3 right and 2 up: a corner
    // at (3, 4) lands on (6, 2).
    if (state == DcState::kMovedAndClipped) ::SetWindowOrgEx(dc, -3, 2, nullptr);
    if (state == DcState::kClipped || state == DcState::kMovedAndClipped) {
        // Clip regions are in device units, so the moved origin does not shift this one.
        // SelectClipRgn copies the region, which is why it can be deleted straight away.
        HRGN region = ::CreateRectRgn(4, 3, 21, 15);
        ::SelectClipRgn(dc, region);
        ::DeleteObject(region);
    }
    // SetWorldTransform works only in the advanced graphics mode, so the mode has to be set first.
    if (state == DcState::kScaled) {
        ::SetGraphicsMode(dc, GM_ADVANCED);
        // Doubles both axes: {3, 4, 15, 11} covers 6 to 30 by 8 to 22, running off the 26 by 18
        // canvas.
        const XFORM twice = {2, 0, 0, 2, 0, 0};
        ::SetWorldTransform(dc, &twice);
    }
}

// What GDI+ itself draws for DrawColor and DrawRect.
void GdiplusFill(HDC dc, const RECT& rc, DWORD color) {
    Gdiplus::Graphics graphics(dc);
    Gdiplus::SolidBrush brush(Gdiplus::Color(static_cast<Gdiplus::ARGB>(color)));
    // GDI+ takes a width and height, not a far corner, so the inverted shape {12, 12, 8, 8}
    // arrives as -4 by -4.
    graphics.FillRectangle(&brush, static_cast<INT>(rc.left), static_cast<INT>(rc.top),
                           static_cast<INT>(rc.right - rc.left), static_cast<INT>(rc.bottom - rc.top));
}

void GdiplusOutline(HDC dc, const RECT& rc, int width, DWORD color) {
    Gdiplus::Graphics graphics(dc);
    Gdiplus::Pen pen(Gdiplus::Color(static_cast<Gdiplus::ARGB>(color)), static_cast<Gdiplus::REAL>(width));
    pen.SetAlignment(Gdiplus::PenAlignmentInset);
    // The outline includes the column at x + width and the row at y + height, hence the 1 taken
    // off: {3, 4, 15, 11} goes in as 11 by 6 and ends at column 14, row 10.
    graphics.DrawRectangle(&pen, static_cast<INT>(rc.left), static_cast<INT>(rc.top),
                           static_cast<INT>(rc.right - rc.left - 1), static_cast<INT>(rc.bottom - rc.top - 1));
}

class OpaqueFillTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running without GDI+.
    void SetUp() override { ASSERT_TRUE(m_gdiplus.IsValid()); }

    // Draws through the render engine and through GDI+ on two equal canvases
    // and returns how many pixels differ.
    template <typename Ours, typename Theirs>
    int Compare(DcState state, uint32_t background, Ours ours, Theirs theirs) {
        PixelCanvas mine(26, 18, background), reference(26, 18, background);
        Msimg32Functions& functions = GetMsimg32Functions();
        // The function table is reached by reference, so a change to it outlasts this call; the
        // pointer is kept to be put back.
        const GradientFillFunc saved = functions.gradientFill;
        for (PixelCanvas* canvas : {&mine, &reference}) {
            ::SaveDC(canvas->GetDC());
            Prepare(canvas->GetDC(), state);
        }
        if (state == DcState::kNoGradientFill) functions.gradientFill = nullptr;
        ours(mine.GetDC());
        // Put back before the reference is drawn, so only our own drawing goes without the
        // function, and the next comparison starts with it again.
        functions.gradientFill = saved;
        theirs(reference.GetDC());
        const std::vector<uint32_t> a = mine.Pixels(), b = reference.Pixels();
        int different = 0;
        // The comparison yields 0 or 1, so the sum is the number of differing pixels.
        for (size_t i = 0; i < a.size(); ++i) different += a[i] != b[i];
        return different;
    }

    skinuitest::GdiplusSession m_gdiplus;
};

const DcState kStates[] = {DcState::kPlain, DcState::kClipped, DcState::kMovedAndClipped, DcState::kScaled,
                           DcState::kNoGradientFill};
const uint32_t kBackgrounds[] = {PixelCanvas::kSentinel, 0xFFFFFFFFu, 0x00000000u};
// The last colour has alpha 0x80 and blends with what lies beneath, which is why DrawColor is
// tried over several backgrounds.
const DWORD kColours[] = {0xFF2040C0u, 0xFF000000u, 0xFFFFFFFFu, 0x80FF0000u};

TEST_F(OpaqueFillTest, DrawColorLeavesTheSamePixelsAsGdiplus) {
    // An inner shape, the whole canvas, one hanging over each of two opposite corners, a single
    // pixel, a single column and an inverted rectangle.
    const RECT shapes[] = {{3, 4, 15, 11}, {0, 0, 26, 18}, {-4, -3, 6, 5}, {20, 12, 40, 30},
                           {7, 7, 8, 8},   {9, 9, 9, 14},  {12, 12, 8, 8}};
    for (DcState state : kStates)
        for (uint32_t background : kBackgrounds)
            for (DWORD colour : kColours)
                for (const RECT& rc : shapes) {
                    char trace[96];
                    snprintf(trace, sizeof trace, "state %d background %08x colour %08lx rect %ld,%ld,%ld,%ld",
                             static_cast<int>(state), background, colour, rc.left, rc.top, rc.right, rc.bottom);
                    SCOPED_TRACE(trace);
                    EXPECT_EQ(0, Compare(
                                     state, background, [&](HDC dc) { CRenderEngine::DrawColor(dc, rc, colour); },
                                     [&](HDC dc) { GdiplusFill(dc, rc, colour); }));
                }
}

TEST_F(OpaqueFillTest, DrawRectLeavesTheSamePixelsAsGdiplus) {
    // The added 2 by 2, one-column, one-row and two-column shapes have no interior: their opposite
    // sides touch or coincide.
    const RECT shapes[] = {{3, 4, 15, 11}, {0, 0, 26, 18}, {-4, -3, 6, 5}, {20, 12, 40, 30}, {7, 7, 8, 8},
                           {7, 7, 9, 9},   {5, 5, 6, 12},  {5, 5, 12, 6}, {5, 5, 7, 12},    {12, 12, 8, 8}};
    for (int width : {1, 2, 3})
        for (DcState state : kStates)
            for (DWORD colour : kColours)
                for (const RECT& rc : shapes) {
                    char trace[96];
                    snprintf(trace, sizeof trace, "width %d state %d colour %08lx rect %ld,%ld,%ld,%ld", width,
                             static_cast<int>(state), colour, rc.left, rc.top, rc.right, rc.bottom);
                    SCOPED_TRACE(trace);
                    EXPECT_EQ(0, Compare(
                                     state, PixelCanvas::kSentinel,
                                     [&](HDC dc) { CRenderEngine::DrawRect(dc, rc, width, colour); },
                                     [&](HDC dc) { GdiplusOutline(dc, rc, width, colour); }));
                }
}

}  // namespace
}  // namespace SkinUI
