/*
 * Checks how pixel values are scaled up from 96 dots per inch and back again, for single values,
 * points, sizes and rectangles. The resolution is set first and turned into a percentage, 144
 * giving 150, which the conversions then use. The awareness mode can override it, so the order of
 * SetDPI and SetAwareness calls in a test matters.
 */
#include "uiframework/core/base/dpi_scaler.h"

#include <gtest/gtest.h>

using SkinUI::CDpiScaler;

TEST(DpiScalerTest, ScalesAt96And144DotsPerInchRoundingHalvesAwayFromZero) {
    // Both results start from value; scaledBack does not undo scaled. At 144, 15 * 150 / 100 =
    // 22.5 becomes 23, and 15 * 100 / 150 = 10. At 192, -5 scales back to -2.5 and so to -3.
    struct Case {
        int dpi, value, scaled, scaledBack;
    } cases[] = {
        {96, 37, 37, 37},   {96, -37, -37, -37}, {144, 10, 15, 7},   {144, 15, 23, 10},
        {144, 3, 5, 2},     {144, -3, -5, -2},   {144, -1, -2, -1},  {144, 0, 0, 0},
        {120, 7, 9, 6},     {192, -5, -10, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi * 1000 + c.value);
        CDpiScaler scaler;
        scaler.SetDPI(c.dpi);
        EXPECT_EQ(c.scaled, scaler.Scale(c.value));
        EXPECT_EQ(c.scaledBack, scaler.ScaleBack(c.value));
    }
}

TEST(DpiScalerTest, ResolutionScaleAndAwareness) {
    CDpiScaler scaler;
    EXPECT_EQ(96, scaler.GetDPI());
    EXPECT_EQ(100, scaler.GetScale());
    scaler.SetDPI(144);
    EXPECT_EQ(150, scaler.GetScale());
    // The system scale does not follow SetDPI.
    EXPECT_EQ(100, scaler.GetSystemScale());
    EXPECT_EQ(144, scaler.GetDPI());
    EXPECT_EQ(10, scaler.ScaleBack(15));

    // Zero and negative resolutions are ignored: no division by zero later.
    for (int bad : {0, -96, -1}) {
        scaler.SetDPI(bad);
        EXPECT_EQ(150, scaler.GetScale());
        EXPECT_EQ(10, scaler.ScaleBack(15));
    }

    // In this mode the 144 set earlier no longer counts, and 96 and 100 percent are reported.
    scaler.SetAwareness(CDpiScaler::kSystemAware);
    EXPECT_EQ(100, scaler.GetScale());
    EXPECT_EQ(10, scaler.Scale(10));
    EXPECT_EQ(96, scaler.GetDPI());

    scaler.SetAwareness(CDpiScaler::kNotAware);
    // Has no effect in this mode, so values and rectangles pass through unchanged.
    scaler.SetDPI(192);
    EXPECT_EQ(96, scaler.GetDPI());
    EXPECT_EQ(100, scaler.GetScale());
    EXPECT_EQ(37, scaler.Scale(37));
    EXPECT_EQ(37, scaler.ScaleBack(37));
    RECT r = {1, 1, 4, 4};
    scaler.ScaleRectInPlace(&r);
    EXPECT_EQ(4, r.right);
}

TEST(DpiScalerTest, RectanglesScaleByOriginAndExtent) {
    CDpiScaler scaler;
    scaler.SetDPI(144);
    // The origin 1 becomes 1.5 and rounds to 2. The extent is rounded separately, so rectangles of
    // equal size stay equal wherever they lie.
    SkinUI::CUIRect r = scaler.ScaleRect(1, 1, 4, 4);
    EXPECT_EQ(2, r.left);
    EXPECT_EQ(2, r.top);
    EXPECT_EQ(7, r.right);  // 2 + MulDiv(3, 150, 100) = 2 + 5; corner by corner would give 6
    EXPECT_EQ(7, r.bottom);

    RECT inPlace = {1, 1, 4, 4};
    scaler.ScaleRectInPlace(&inPlace);
    EXPECT_EQ(7, inPlace.right);

    RECT back = {2, 2, 7, 7};
    scaler.ScaleBackRect(&back);
    EXPECT_EQ(1, back.left);
    EXPECT_EQ(1, back.top);
    EXPECT_EQ(4, back.right);  // 1 + MulDiv(5, 100, 150) = 1 + 3
    EXPECT_EQ(4, back.bottom);

    SkinUI::CUISize size = scaler.ScaleSize(10, -10);
    EXPECT_EQ(15, size.cx);
    EXPECT_EQ(-15, size.cy);
    int x = 2, y = 3;
    // Changes both arguments in place: 2 becomes 3, and 3 becomes 4.5, rounded to 5.
    scaler.ScalePoint(x, y);
    EXPECT_EQ(3, x);
    EXPECT_EQ(5, y);
}
