/*
 * Checks that TakeSnapshot turns an area of a window into a bitmap of that area's size. The tests
 * pass painter lambdas that draw in window coordinates, then read the result back through
 * PixelOfBitmap, where window point (10,20) has become bitmap point (0,0). The caller owns the
 * returned bitmap and deletes it.
 */
#include "uiframework/core/render/snapshot.h"

#include <gtest/gtest.h>

#include "tests/uiframework/support/pixel_canvas.h"

using skinuitest::PixelCanvas;

namespace SkinUI {
namespace {

void Fill(HDC dc, const RECT& rc, COLORREF colour) {
    HBRUSH brush = ::CreateSolidBrush(colour);
    ::FillRect(dc, &rc, brush);
    ::DeleteObject(brush);
}

// GetPixel needs a DC, so the bitmap is selected into a temporary one. The old bitmap goes back
// before DeleteDC, which leaves the caller's bitmap free to be deleted.
COLORREF PixelOfBitmap(HBITMAP bitmap, int x, int y) {
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    const COLORREF colour = ::GetPixel(dc, x, y);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    return colour;
}

TEST(Snapshot, CapturesWhatThePainterDrawsInWindowCoordinates) {
    skinuitest::GdiplusSession gdiplus;
    PixelCanvas reference(1, 1);
    const RECT area = {10, 20, 30, 35};
    RECT given = {};
    auto painter = [&given](HDC dc, const RECT& rc) {
        given = rc;
        // Black lies under both colours, and red meets blue at window x 20, which is bitmap column
        // 10.
        Fill(dc, {0, 0, 100, 100}, RGB(0, 0, 0));
        Fill(dc, {10, 20, 20, 35}, RGB(255, 0, 0));
        Fill(dc, {20, 20, 30, 35}, RGB(0, 0, 255));
    };
    HBITMAP plain = TakeSnapshot(reference.GetDC(), area, 0x00FFFFFFu, painter);
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(::EqualRect(&given, &area));
    DIBSECTION section = {};
    // GetObjectW fills a whole DIBSECTION only for a DIB section; for another bitmap it returns
    // the smaller size of BITMAP.
    ASSERT_EQ(::GetObjectW(plain, sizeof(section), &section), static_cast<int>(sizeof(section)));
    EXPECT_EQ(section.dsBm.bmWidth, 20);
    EXPECT_EQ(section.dsBm.bmHeight, 15);
    EXPECT_EQ(section.dsBm.bmBitsPixel, 32);
    EXPECT_EQ(PixelOfBitmap(plain, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(PixelOfBitmap(plain, 9, 14), RGB(255, 0, 0));
    EXPECT_EQ(PixelOfBitmap(plain, 10, 0), RGB(0, 0, 255));
    EXPECT_EQ(PixelOfBitmap(plain, 19, 14), RGB(0, 0, 255));
    ::DeleteObject(plain);

    // A translucent overlay darkens the copy; the painter's area is the same.
    HBITMAP overlaid = TakeSnapshot(reference.GetDC(), area, 0x80000000u, painter);
    ASSERT_NE(overlaid, nullptr);
    const COLORREF darkened = PixelOfBitmap(overlaid, 0, 0);
    // Black at alpha 128 leaves 255 * 127 / 255 = 127 of the red; the tolerance of 1 allows for
    // rounding.
    EXPECT_NEAR(GetRValue(darkened), 127, 1);
    EXPECT_EQ(GetBValue(darkened), 0);
    ::DeleteObject(overlaid);
}

TEST(Snapshot, EmptyAreaGivesNothing) {
    bool painted = false;
    auto painter = [&painted](HDC, const RECT&) { painted = true; };
    // The first area is 5 - 5 = 0 wide, the second 2 - 5 = -3 high.
    EXPECT_EQ(TakeSnapshot(nullptr, {5, 5, 5, 10}, 0, painter), nullptr);
    EXPECT_EQ(TakeSnapshot(nullptr, {5, 5, 10, 2}, 0, painter), nullptr);
    EXPECT_FALSE(painted);
}

}  // namespace
}  // namespace SkinUI
