/*
 * Checks how a progress bar maps its value within a range to the part it fills, with a plain
 * colour and with an image. The painting tests build a bar of 200 x 40 from a skin, print the
 * window to a canvas and count pixels of exact colours on both sides of the expected border. One
 * test uses a bare bar without a window to check the setters and the corrections made on painting.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "tests/support/test_paths.h"
#include "tests/uiframework/support/control_window.h"
#include "tests/uiframework/support/image_writer.h"
#include "tests/uiframework/support/message_pump.h"
#include "uiframework/controls/progress.h"

using namespace SkinUI;
using skinuitest::ControlWindow;
using skinuitest::PixelCanvas;

namespace {

// The two bar colours without their alpha byte, matching the forecolor and bkcolor that BarSkin
// writes.
const uint32_t kFill = 0x00FF00;
const uint32_t kBack = 0x0000FF;

int Area(const RECT& rc) { return (rc.right - rc.left) * (rc.bottom - rc.top); }

// A 200 x 40 bar at the window's origin with the given attributes.
std::wstring BarSkin(const std::wstring& attributes) {
    // The bar has a fixed size, so the numbers of filled columns and rows in the tests are
    // absolute pixels. The empty control takes up what is left of the layout.
    return L"<Window><VerticalLayout><Progress name=\"bar\" width=\"200\" height=\"40\" forecolor=\"#FF00FF00\" "
           L"bkcolor=\"#FF0000FF\" " +
           attributes + L"/><Control/></VerticalLayout></Window>";
}

TEST(ProgressTest, TheForeColourFillsTheShareOfTheValue) {
    skinuitest::Watchdog dog(30000, "progress fill");
    struct Case {
        const wchar_t* attributes;
        bool horizontal;
        int filled;  // columns from the left, or rows from the bottom
    };
    // For min -50, max 50 and value -25 the bar is 25 of 100 along, so 50 of 200 columns. A
    // vertical bar truncates its top edge, not its height: value 2 of 3 leaves 40 * 1 / 3 = 13
    // rows above, so 27 are filled. The rows with the limits of int need a span of 4294967295,
    // which does not fit into 32 signed bits; value 0 there puts the vertical top at 19 and fills
    // 21.
    const Case cases[] = {
        {L"min=\"0\" max=\"100\" value=\"50\"", true, 100},
        {L"min=\"0\" max=\"100\" value=\"0\"", true, 0},
        {L"min=\"0\" max=\"100\" value=\"100\"", true, 200},
        {L"min=\"0\" max=\"3\" value=\"1\"", true, 66},  // truncated
        {L"min=\"-50\" max=\"50\" value=\"-25\"", true, 50},
        {L"value=\"150\"", true, 0},                    // outside the range: ignored
        {L"min=\"5\" max=\"5\" value=\"5\"", true, 0},  // an empty range ends one above the minimum
        {L"min=\"7\" max=\"3\"", true, 0},
        {L"min=\"-2147483648\" max=\"2147483647\" value=\"0\"", true, 100},
        {L"min=\"-2147483648\" max=\"2147483647\" value=\"2147483647\"", true, 200},
        {L"min=\"-2147483648\" max=\"2147483647\" value=\"-2147483647\"", true, 0},
        {L"min=\"2147483647\" max=\"2147483647\"", true, 0},
        {L"min=\"2147483646\" max=\"2147483647\" value=\"2147483647\"", true, 200},
        {L"hor=\"false\" min=\"0\" max=\"100\" value=\"25\"", false, 10},
        {L"hor=\"false\" min=\"0\" max=\"100\" value=\"100\"", false, 40},
        {L"hor=\"false\" min=\"0\" max=\"3\" value=\"2\"", false, 27},  // the top edge is truncated
        {L"hor=\"false\" min=\"-2147483648\" max=\"2147483647\" value=\"0\"", false, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.attributes, c.attributes + wcslen(c.attributes)));
        ControlWindow window(BarSkin(c.attributes).c_str(), 220, 60);
        ASSERT_TRUE(window.IsBuilt());
        PixelCanvas canvas(220, 60);
        window.PrintTo(canvas);
        const RECT bar = window.Find(L"bar")->GetPos();
        // The expected numbers in the table hold for this size alone.
        ASSERT_EQ(200, bar.right - bar.left);
        ASSERT_EQ(40, bar.bottom - bar.top);
        RECT filled = bar;
        RECT rest = bar;
        // Splits the bar at one shared border, so filled and rest cover it without a gap or
        // overlap. With 0 filled the first rectangle is empty and its expected count is 0.
        if (c.horizontal) {
            filled.right = rest.left = bar.left + c.filled;
        } else {
            filled.top = rest.bottom = bar.bottom - c.filled;
        }
        EXPECT_EQ(Area(filled), canvas.CountColourInside(filled, kFill));
        EXPECT_EQ(Area(rest), canvas.CountColourInside(rest, kBack));
        // Nothing may be painted beside the bar, even for ranges that could overflow the
        // arithmetic.
        EXPECT_EQ(0, canvas.CountDifferentOutside(bar, PixelCanvas::kSentinel));
    }
}

TEST(ProgressTest, RangeAndValueRules) {
    CProgressUI bar;
    EXPECT_EQ(12, bar.GetFixedHeight());
    EXPECT_EQ(static_cast<UINT>(DT_SINGLELINE | DT_CENTER), bar.GetTextStyle());
    bar.SetText(L"Downloading");
    bar.SetValue(40);
    EXPECT_EQ(40, bar.GetValue());
    // The default range is 0 to 100. Values outside it are dropped, not clamped, so 40 stays.
    bar.SetValue(101);
    bar.SetValue(-1);
    EXPECT_EQ(40, bar.GetValue());
    EXPECT_STREQ(L"Downloading", bar.GetText().GetData());
    // Limits are stored as given; painting makes them usable.
    bar.SetMinValue(60);
    bar.SetMaxValue(60);
    EXPECT_EQ(60, bar.GetMaxValue());
    PixelCanvas canvas(10, 10);
    bar.SetForeColor(0xFF00FF00);
    bar.SetPos({0, 0, 10, 10}, false);
    // Painting widens the empty range 60 to 60 by one, so the maximum becomes 61, and the value
    // 40, now below the minimum, becomes 60.
    bar.PaintForeColor(canvas.GetDC());
    EXPECT_EQ(61, bar.GetMaxValue());
    EXPECT_EQ(60, bar.GetValue());
    EXPECT_EQ(&bar, bar.GetInterface(L"progress"));
    EXPECT_NE(nullptr, bar.GetInterface(L"Label"));
}

TEST(ProgressTest, TheForeImageIsSqueezedOrUncovered) {
    skinuitest::Watchdog dog(20000, "progress fore image");
    testsupport::ScratchDir dir;
    // As wide as the bar: the left half red, the right half blue.
    skinuitest::RgbaImage image(200, 40, 0xFFFF0000u);
    // The colour border in the middle tells the two modes apart: at value 50 a squeezed image
    // shows both colours, an uncovered one just its red half.
    for (int x = 100; x < 200; ++x)
        for (int y = 0; y < 40; ++y) image.Set(x, y, 0xFF0000FFu);
    const std::wstring path = dir.File(L"fore.png");
    // The file has to exist before the window is built, because the skin refers to it by path.
    ASSERT_TRUE(testsupport::WriteFileBytes(path, skinuitest::EncodePng(image)));
    for (bool stretch : {true, false}) {
        SCOPED_TRACE(stretch ? "stretched" : "uncovered");
        const std::wstring skin = L"<Window><VerticalLayout><Progress name=\"bar\" width=\"200\" height=\"40\" "
                                  L"bkcolor=\"#FF202020\" value=\"50\" isstretchfore=\"" +
                                  std::wstring(stretch ? L"true" : L"false") + L"\" foreimage=\"file='" + path +
                                  L"'\"/><Control/></VerticalLayout></Window>";
        ControlWindow window(skin.c_str(), 220, 60);
        ASSERT_TRUE(window.IsBuilt());
        PixelCanvas canvas(220, 60);
        window.PrintTo(canvas);
        if (stretch) {
            // Squeezed to 100 columns, the image changes colour at column 50. Columns 49 to 51 are
            // left out, as scaling may blend the two colours there.
            EXPECT_EQ(49 * 40, canvas.CountColourInside({0, 0, 49, 40}, 0xFF0000));
            EXPECT_EQ(48 * 40, canvas.CountColourInside({52, 0, 100, 40}, 0x0000FF));
        } else {
            EXPECT_EQ(100 * 40, canvas.CountColourInside({0, 0, 100, 40}, 0xFF0000));
        }
        EXPECT_EQ(100 * 40, canvas.CountColourInside({100, 0, 200, 40}, 0x202020));
        // No value: nothing of the image.
        window.Find<CProgressUI>(L"bar")->SetValue(0);
        // A new canvas, so that no pixels of the first printing can be counted.
        PixelCanvas empty(220, 60);
        window.PrintTo(empty);
        EXPECT_EQ(200 * 40, empty.CountColourInside({0, 0, 200, 40}, 0x202020));
    }
}

}  // namespace
