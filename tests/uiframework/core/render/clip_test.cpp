/*
 * Checks how a CClipScope narrows the clip of a DC and undoes it. ClipToRect and ClipToRoundRect
 * intersect with the clip in force and tie the change to a scope, whose end brings the earlier
 * clip back. The tests paint over the whole canvas and look at which pixels still hold the
 * sentinel, so a clip is judged by its effect. Nested scopes have to end in reverse order, which
 * C++ guarantees for local variables.
 */
#include <gtest/gtest.h>

#include "tests/uiframework/support/pixel_canvas.h"
#include "uiframework/core/render/render_engine.h"

using skinuitest::PixelCanvas;

namespace SkinUI {
namespace {

const uint32_t kPaint = 0xFF3366CCu;

void PaintEverything(PixelCanvas& canvas) {
    HBRUSH brush = ::CreateSolidBrush(RGB(0x33, 0x66, 0xCC));
    const RECT all = {0, 0, canvas.Width(), canvas.Height()};
    ::FillRect(canvas.GetDC(), &all, brush);
    ::DeleteObject(brush);
}

bool HasClip(HDC dc) {
    // GetClipRgn copies into an existing region, so an empty one is made first and deleted
    // afterwards.
    HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    const int result = ::GetClipRgn(dc, region);
    ::DeleteObject(region);
    // The result is 1 with a clip, 0 without one and -1 on failure, so a failure counts as no
    // clip.
    return result == 1;
}

// FillRect writes the colour with alpha 0.
bool IsPainted(uint32_t pixel) { return (pixel & 0x00FFFFFFu) == (kPaint & 0x00FFFFFFu); }

TEST(Clip, ClipToRectNarrowsAndTheScopeRemovesTheClipItAdded) {
    PixelCanvas canvas(20, 20);
    const RECT rc = {4, 5, 12, 15};
    {
        CClipScope scope;
        CRenderEngine::ClipToRect(canvas.GetDC(), rc, scope);
        PaintEverything(canvas);
        EXPECT_EQ(canvas.CountInside(rc, [](uint32_t p) { return !IsPainted(p); }), 0);
        EXPECT_EQ(canvas.CountDifferentOutside(rc, PixelCanvas::kSentinel), 0);
    }
    // The DC had no clip before the scope, so it must have none now, not merely one that covers
    // the canvas.
    EXPECT_FALSE(HasClip(canvas.GetDC()));
    PaintEverything(canvas);
    EXPECT_TRUE(IsPainted(canvas.At(0, 0)));
}

TEST(Clip, NestedScopeRestoresTheRoundedOuterClipExactly) {
    PixelCanvas canvas(40, 40);
    const RECT item = {0, 0, 39, 39};
    CClipScope outer;
    CRenderEngine::ClipToRoundRect(canvas.GetDC(), {0, 0, 40, 40}, item, 16, 16, outer);
    {
        CClipScope inner;
        // When this scope ends, the round region itself must return. Restoring only its bounding
        // box would let the corners be painted.
        CRenderEngine::ClipToRect(canvas.GetDC(), {10, 10, 30, 30}, inner);
    }
    PaintEverything(canvas);
    // Still rounded: the corner stays out, the middle and the edge centres are in.
    EXPECT_EQ(canvas.At(0, 0), PixelCanvas::kSentinel);
    EXPECT_EQ(canvas.At(39, 39), PixelCanvas::kSentinel);
    EXPECT_TRUE(IsPainted(canvas.At(20, 0)));
    EXPECT_TRUE(IsPainted(canvas.At(0, 20)));
    EXPECT_TRUE(IsPainted(canvas.At(5, 20)));
}

TEST(Clip, InnerScopeIsTheIntersectionAndSavedClipCanBeSelectedBack) {
    PixelCanvas canvas(30, 30);
    CClipScope outer;
    CRenderEngine::ClipToRect(canvas.GetDC(), {0, 0, 20, 20}, outer);
    CClipScope inner;
    CRenderEngine::ClipToRect(canvas.GetDC(), {10, 10, 30, 30}, inner);
    PaintEverything(canvas);
    // 0..20 and 10..30 overlap in 10..20 on both axes, so exactly that square is painted.
    EXPECT_EQ(canvas.CountInside({10, 10, 20, 20}, [](uint32_t p) { return !IsPainted(p); }), 0);
    EXPECT_EQ(canvas.CountDifferentOutside({10, 10, 20, 20}, PixelCanvas::kSentinel), 0);

    canvas.Fill(PixelCanvas::kSentinel);
    // The clip saved by the inner scope is the outer one, 0..20, so (2, 2) can be painted again
    // while both scopes are still open.
    CRenderEngine::SelectSavedClip(canvas.GetDC(), inner);
    PaintEverything(canvas);
    EXPECT_EQ(canvas.CountDifferentOutside({0, 0, 20, 20}, PixelCanvas::kSentinel), 0);
    EXPECT_TRUE(IsPainted(canvas.At(2, 2)));

    canvas.Fill(PixelCanvas::kSentinel);
    // This selects the inner scope's own clip again, the intersection 10..20.
    CRenderEngine::SelectScopeClip(canvas.GetDC(), inner);
    PaintEverything(canvas);
    EXPECT_EQ(canvas.CountDifferentOutside({10, 10, 20, 20}, PixelCanvas::kSentinel), 0);
}

TEST(Clip, ARefilledScopeStartsFromTheClipBeforeIt) {
    PixelCanvas canvas(20, 20);
    {
        CClipScope scope;
        CRenderEngine::ClipToRect(canvas.GetDC(), {0, 0, 5, 5}, scope);
        // Filling the scope again first goes back to the clip before it. Intersecting with the
        // first rectangle would leave nothing, since 0..5 and 10..15 do not meet.
        CRenderEngine::ClipToRect(canvas.GetDC(), {10, 10, 15, 15}, scope);
        PaintEverything(canvas);
        EXPECT_TRUE(IsPainted(canvas.At(12, 12)));
        EXPECT_EQ(canvas.At(2, 2), PixelCanvas::kSentinel);
    }
    EXPECT_FALSE(HasClip(canvas.GetDC()));
}

TEST(Clip, RectanglesAreInTheDCsLogicalCoordinates) {
    // A snapshot paints with the window origin moved to its area.
    PixelCanvas canvas(20, 20);
    ::SetWindowOrgEx(canvas.GetDC(), 100, 50, nullptr);
    {
        CClipScope scope;
        // Clip regions are kept in device units. With the origin at (100, 50), the logical
        // 102..110 by 53..60 has to become 2..10 by 3..10.
        CRenderEngine::ClipToRect(canvas.GetDC(), {102, 53, 110, 60}, scope);
        CClipScope rounded;
        // The rounded clip spans the shifted canvas and its cut corners miss the first rectangle,
        // so it takes nothing more away. Left untranslated, it would lie off the canvas and
        // nothing would be painted.
        CRenderEngine::ClipToRoundRect(canvas.GetDC(), {100, 50, 120, 70}, {100, 50, 119, 69}, 6, 6, rounded);
        HBRUSH brush = ::CreateSolidBrush(RGB(0x33, 0x66, 0xCC));
        const RECT all = {100, 50, 120, 70};
        ::FillRect(canvas.GetDC(), &all, brush);
        ::DeleteObject(brush);
    }
    ::SetWindowOrgEx(canvas.GetDC(), 0, 0, nullptr);
    EXPECT_EQ(canvas.CountInside({2, 3, 10, 10}, [](uint32_t p) { return !IsPainted(p); }), 0);
    EXPECT_EQ(canvas.CountDifferentOutside({2, 3, 10, 10}, PixelCanvas::kSentinel), 0);
}

}  // namespace
}  // namespace SkinUI
