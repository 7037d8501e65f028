/*
 * Checks rectangle arithmetic and size construction. One rectangle is carried through a chain of
 * operations, so each expected result depends on the step before it.
 */
#include "uiframework/core/base/ui_rect.h"

#include <gtest/gtest.h>

using SkinUI::CUIRect;
using SkinUI::CUISize;

namespace {

void ExpectRect(const RECT& r, int l, int t, int rr, int b) {
    EXPECT_EQ(l, r.left);
    EXPECT_EQ(t, r.top);
    EXPECT_EQ(rr, r.right);
    EXPECT_EQ(b, r.bottom);
}

}  // namespace

TEST(UIRectTest, OperationsOnARectangle) {
    CUIRect empty;
    ExpectRect(empty, 0, 0, 0, 0);
    RECT win = {1, 2, 11, 22};
    CUIRect r(win);
    EXPECT_EQ(10, r.GetWidth());
    EXPECT_EQ(20, r.GetHeight());

    r.Offset(5, -2);
    ExpectRect(r, 6, 0, 16, 20);
    // Each side moves inwards, so the width falls by twice the amount: 6 and 16 become 8 and 14.
    // Negative amounts move the sides outwards.
    r.Deflate(2, 3);
    ExpectRect(r, 8, 3, 14, 17);
    r.Deflate(-1, -1);
    ExpectRect(r, 7, 2, 15, 18);
    r.MoveToOrigin();
    ExpectRect(r, 0, 0, 8, 16);

    CUIRect u(10, 10, 20, 20);
    // Takes the smaller left and top and the larger right and bottom, giving 5, 10, 20, 30.
    u.Union(CUIRect(5, 15, 12, 30));
    ExpectRect(u, 5, 10, 20, 30);
    // No special case for an empty rectangle: its corner still counts.
    CUIRect withEmpty(10, 10, 20, 20);
    withEmpty.Union(CUIRect());
    ExpectRect(withEmpty, 0, 0, 20, 20);

    // Passes to Win32 as a RECT.
    CUIRect a(0, 0, 10, 10);
    CUIRect b(5, 5, 20, 20);
    RECT out = {};
    EXPECT_TRUE(IntersectRect(&out, &a, &b));
    ExpectRect(out, 5, 5, 10, 10);
}

TEST(UIRectTest, SizeConstruction) {
    CUISize zero;
    EXPECT_EQ(0, zero.cx);
    EXPECT_EQ(0, zero.cy);
    CUISize s(3, -4);
    CUISize copy(s);
    EXPECT_EQ(3, copy.cx);
    EXPECT_EQ(-4, copy.cy);
}
