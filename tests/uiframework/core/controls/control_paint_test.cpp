// The control base's paint steps, drawn into a DIB canvas prefilled with a
// sentinel colour.
#include <gtest/gtest.h>

#include "tests/support/test_paths.h"
#include "tests/uiframework/support/image_writer.h"
#include "tests/uiframework/support/message_pump.h"
#include "tests/uiframework/support/pixel_canvas.h"
#include "uiframework/core/controls/control.h"
#include "uiframework/core/paint/paint_manager.h"

using skinuitest::PixelCanvas;
using skinuitest::RedOf;
using skinuitest::GreenOf;
using skinuitest::BlueOf;

using namespace SkinUI;

namespace {

// Colours are 0xAARRGGBB with full alpha. The attribute strings in the tests spell the same
// values, so #FFC02010 is kRed, #FF1030C0 is kBlue and #FF20B040 is kGreen; change both together.
const uint32_t kRed = 0xFFC02010u;
const uint32_t kBlue = 0xFF1030C0u;
const uint32_t kGreen = 0xFF20B040u;

// Keeps a GDI+ session open around each test. As a fixture member it outlives the canvases and
// controls, which are locals of the test bodies. A fatal assertion in SetUp makes gtest skip the
// body, so nothing is drawn without a valid session.
class ControlPaintTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_gdiplus.IsValid()); }
    skinuitest::GdiplusSession m_gdiplus;
};

// GDI lines and image copies leave the alpha byte alone: compare colours only.
bool SameRgb(uint32_t a, uint32_t b) { return ((a ^ b) & 0x00FFFFFFu) == 0; }
// Counts the pixels inside rc whose red, green or blue differs from the wanted colour, so 0 means
// that the rectangle has the colour throughout, whatever its alpha bytes hold.
int WrongRgb(const PixelCanvas& canvas, const RECT& rc, uint32_t colour) {
    return canvas.CountInside(rc, [colour](uint32_t p) { return !SameRgb(p, colour); });
}

RECT Intersect(const RECT& a, const RECT& b) {
    // IntersectRect writes an empty rectangle when the two do not overlap, so rc is set on either
    // outcome.
    RECT rc;
    ::IntersectRect(&rc, &a, &b);
    return rc;
}

// The paint rectangle {10,5,40,12} and the control {2,2,30,20} share {10,5,30,12}. That overlap
// must be red, and the rest of the canvas, including the rest of the control, must keep the
// sentinel.
TEST_F(ControlPaintTest, AnOpaqueBackgroundFillsOnlyThePaintRectangle) {
    PixelCanvas canvas(50, 30);
    CControlUI control;
    control.SetPos({2, 2, 30, 20});
    control.SetBkColor(kRed);
    const RECT paint = {10, 5, 40, 12};
    EXPECT_TRUE(control.Paint(canvas.GetDC(), paint, nullptr));
    const RECT painted = Intersect(paint, control.GetPos());
    EXPECT_EQ(0, canvas.CountDifferentInside(painted, kRed));
    EXPECT_EQ(0, canvas.CountDifferentOutside(painted, PixelCanvas::kSentinel));
}

// Unlike an opaque fill, a translucent one is not cut down to the paint rectangle. The canvas
// starts out white so that the blended result can be worked out by hand.
TEST_F(ControlPaintTest, ATranslucentBackgroundCoversTheWholeControl) {
    PixelCanvas canvas(50, 30, 0xFFFFFFFFu);
    CControlUI control;
    control.SetPos({2, 2, 30, 20});
    control.SetBkColor(0x80FF0000u);
    EXPECT_TRUE(control.Paint(canvas.GetDC(), {10, 5, 40, 12}, nullptr));
    // (2, 2) lies in the control but outside the paint rectangle, so a blended value here already
    // shows that the fill went beyond that rectangle.
    const uint32_t blended = canvas.At(2, 2);
    EXPECT_EQ(255, RedOf(blended));
    // Alpha 0x80 is 128 of 255, which leaves 127/255 of the white underneath: 255 * 127 / 255 =
    // 127, with a tolerance of 1 for rounding. Red stays at 255 because both layers have it full.
    EXPECT_NEAR(127, GreenOf(blended), 1);
    EXPECT_EQ(0, canvas.CountDifferentInside(control.GetPos(), blended));
    EXPECT_EQ(0, canvas.CountDifferentOutside(control.GetPos(), 0xFFFFFFFFu));
}

// Paint's result tells the caller whether to go on. A control outside the paint rectangle (its
// right edge is 20, the rectangle starts at 25) draws nothing and returns true, while the stop
// control returns false before it draws itself. That is why one check of an untouched canvas can
// cover both calls.
TEST_F(ControlPaintTest, PaintSkipsAMissedControlAndStopsAtTheStopControl) {
    PixelCanvas canvas(50, 30);
    CControlUI control;
    control.SetPos({2, 2, 20, 20});
    control.SetBkColor(kRed);
    EXPECT_TRUE(control.Paint(canvas.GetDC(), {25, 0, 50, 30}, nullptr));
    EXPECT_FALSE(control.Paint(canvas.GetDC(), {0, 0, 50, 30}, &control));
    EXPECT_EQ(0, canvas.CountDifferentInside({0, 0, 50, 30}, PixelCanvas::kSentinel));
}

// The outline of rc one pixel wide: what a border of size 1 must cover.
int WrongOutline(const PixelCanvas& canvas, const RECT& rc, uint32_t colour) {
    int wrong = 0;
    for (int x = rc.left; x < rc.right; ++x) {
        wrong += !SameRgb(canvas.At(x, rc.top), colour);
        // Right and bottom are exclusive: for {4,4,24,20} the last row is y = 19 and the last
        // column is x = 23.
        wrong += !SameRgb(canvas.At(x, rc.bottom - 1), colour);
    }
    // The corner pixels are visited by both loops, so a wrong corner counts twice. Compare the
    // result with 0 and do not read it as an exact number of pixels.
    for (int y = rc.top; y < rc.bottom; ++y) {
        wrong += !SameRgb(canvas.At(rc.left, y), colour);
        wrong += !SameRgb(canvas.At(rc.right - 1, y), colour);
    }
    return wrong;
}

// Runs each way of writing a one-pixel border against a fresh canvas and control. The focus colour
// replaces the border colour only while the control has the focus; without it the ordinary colour
// is still used.
TEST_F(ControlPaintTest, BordersRunAlongTheEdgesInsideTheControl) {
    struct Case {
        const char* what;
        const wchar_t* attributes;
        bool focused;
        uint32_t colour;
    };
    const Case cases[] = {
        {"single size", L"bordercolor=\"#FFC02010\" bordersize=\"1\"", false, kRed},
        {"per side", L"bordercolor=\"#FFC02010\" bordersize=\"1,1,1,1\"", false, kRed},
        {"one side at a time",
         L"bordercolor=\"#FFC02010\" leftbordersize=\"1\" topbordersize=\"1\" rightbordersize=\"1\" "
         L"bottombordersize=\"1\"",
         false, kRed},
        {"focused with a focus colour", L"bordercolor=\"#FFC02010\" focusbordercolor=\"#FF1030C0\" bordersize=\"1\"",
         true, kBlue},
        {"focus colour without focus", L"bordercolor=\"#FFC02010\" focusbordercolor=\"#FF1030C0\" bordersize=\"1\"",
         false, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PixelCanvas canvas(40, 30);
        CControlUI control;
        control.SetPos({4, 4, 24, 20});
        control.ApplyAttributeList(c.attributes);
        // The control has no manager here, so the focus flag is set by handing it the focus event
        // directly.
        if (c.focused) {
            TControlEvent event;
            event.type = EventSetFocus;
            control.HandleEvent(event);
        }
        EXPECT_TRUE(control.Paint(canvas.GetDC(), {0, 0, 40, 30}, nullptr));
        EXPECT_EQ(0, WrongOutline(canvas, control.GetPos(), c.colour));
        // This is the control's {4,4,24,20} drawn in by one pixel on each side. Together with the
        // next check it pins the border to exactly one pixel, lying inside the edges.
        EXPECT_EQ(0, canvas.CountDifferentInside({5, 5, 23, 19}, PixelCanvas::kSentinel));
        EXPECT_EQ(0, canvas.CountDifferentOutside(control.GetPos(), PixelCanvas::kSentinel));
    }
}

TEST_F(ControlPaintTest, OnlyTheSidesThatHaveASizeAreDrawn) {
    PixelCanvas canvas(40, 30);
    CControlUI control;
    control.SetPos({4, 4, 24, 20});
    // The four sizes stand for left, top, right and bottom, so only the last two sides get a line.
    control.ApplyAttributeList(L"bordercolor=\"#FFC02010\" bordersize=\"0,0,1,1\"");
    control.Paint(canvas.GetDC(), {0, 0, 40, 30}, nullptr);
    EXPECT_EQ(0, WrongRgb(canvas, {23, 4, 24, 20}, kRed));  // right: x = right - 1
    EXPECT_EQ(0, WrongRgb(canvas, {4, 19, 24, 20}, kRed));  // bottom: y = bottom - 1
    // The control without its last column and last row: the left and top edges belong to it and
    // must stay untouched.
    EXPECT_EQ(0, canvas.CountDifferentInside({4, 4, 23, 19}, PixelCanvas::kSentinel));
    EXPECT_EQ(0, canvas.CountDifferentOutside(control.GetPos(), PixelCanvas::kSentinel));
}

// A border a million pixels wide draws as one as wide as the control: its
// pen would otherwise hang the paint. The control is covered, and nothing
// lies farther out than half the control's larger side.
TEST_F(ControlPaintTest, ABorderIsNeverWiderThanItsControl) {
    skinuitest::Watchdog watchdog(60000, "borders a million pixels wide");
    // The cases reach the size through the single value, the four-value list, the per-side
    // attributes and a rounded border with a focus colour. 2147483647 is the largest 32-bit int,
    // so even adding 1 to it would overflow.
    const wchar_t* cases[] = {
        L"bordercolor=\"#FFC02010\" bordersize=\"1000000\"",
        L"bordercolor=\"#FFC02010\" bordersize=\"1000000,1000000,1000000,1000000\"",
        L"bordercolor=\"#FFC02010\" leftbordersize=\"2147483647\" bottombordersize=\"2147483647\"",
        L"bordercolor=\"#FFC02010\" focusbordercolor=\"#FFC02010\" bordersize=\"1000000\" borderround=\"4,4\"",
    };
    for (const wchar_t* attributes : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(attributes)));
        PixelCanvas canvas(80, 60);
        CControlUI control;
        control.SetPos({30, 20, 50, 36});
        control.ApplyAttributeList(attributes);
        EXPECT_TRUE(control.Paint(canvas.GetDC(), {0, 0, 80, 60}, nullptr));
        EXPECT_GT(canvas.CountInside(control.GetPos(), [](uint32_t p) { return SameRgb(p, kRed); }), 0);
        // The control is 20 by 16, so half of its larger side is 10. {30,20,50,36} grown by 10 on
        // each side gives {20,10,60,46}, the farthest a pen centred on the edge may reach.
        EXPECT_EQ(0, canvas.CountDifferentOutside({20, 10, 60, 46}, PixelCanvas::kSentinel));
    }
}

TEST_F(ControlPaintTest, NoBorderWithoutAColourOrASize) {
    // The third string has a blank before the '#'. Such a colour is not accepted, so the control
    // is left with a size but no colour and draws no border.
    for (const wchar_t* attributes : {L"bordersize=\"2\"", L"bordercolor=\"#FFC02010\"",
                                      L"bordercolor=\" #FFC02010\" bordersize=\"2\""}) {
        PixelCanvas canvas(30, 30);
        CControlUI control;
        control.SetPos({4, 4, 24, 20});
        control.ApplyAttributeList(attributes);
        control.Paint(canvas.GetDC(), {0, 0, 30, 30}, nullptr);
        EXPECT_EQ(0, canvas.CountDifferentInside({0, 0, 30, 30}, PixelCanvas::kSentinel));
    }
}

// The three layers overlap on purpose: blue must hide the red background inside, and green must
// hide the blue along the edge. Swapping any two neighbouring steps would leave the wrong colour
// on top.
TEST_F(ControlPaintTest, StepsPaintInOrderBackgroundForegroundBorder) {
    PixelCanvas canvas(40, 30);
    CControlUI control;
    control.SetPos({4, 4, 24, 20});
    control.ApplyAttributeList(L"bkcolor=\"#FFC02010\" forecolor=\"#FF1030C0\" bordercolor=\"#FF20B040\" "
                               L"bordersize=\"1\"");
    control.Paint(canvas.GetDC(), {0, 0, 40, 30}, nullptr);
    EXPECT_EQ(0, WrongOutline(canvas, control.GetPos(), kGreen));
    EXPECT_EQ(0, canvas.CountDifferentInside({5, 5, 23, 19}, kBlue));

    // A foreground colour without alpha draws nothing.
    control.SetForeColor(0x001030C0u);
    // The canvas is not refilled first. The opaque background covers the blue of the first paint
    // again, so red inside proves that the foreground step added nothing this time.
    control.Paint(canvas.GetDC(), {0, 0, 40, 30}, nullptr);
    EXPECT_EQ(0, canvas.CountDifferentInside({5, 5, 23, 19}, kRed));
}

// Paints a black to red gradient over a 32 by 32 square. "HOR" makes it run from left to right; an
// empty or different word leaves it running from top to bottom.
TEST_F(ControlPaintTest, GradientsRunVerticallyUnlessHorizontal) {
    struct Case {
        const char* what;
        const wchar_t* gradient;
        bool vertical;
    };
    for (const Case& c : {Case{"default", L"", true}, Case{"hor", L"HOR", false}, Case{"other", L"ver", true}}) {
        SCOPED_TRACE(c.what);
        PixelCanvas canvas(40, 40);
        CControlUI control;
        control.SetPos({0, 0, 32, 32});
        control.SetBkColor(0xFF000000u);
        control.SetBkColor2(0xFFFF0000u);
        control.SetGradient(c.gradient);
        control.Paint(canvas.GetDC(), {0, 0, 40, 40}, nullptr);
        // Darkest at the start, brightest at the end, constant across.
        const uint32_t start = canvas.At(0, 0);
        const uint32_t end = c.vertical ? canvas.At(0, 31) : canvas.At(31, 0);
        // The neighbouring corner at right angles to the gradient. It is as far along the gradient
        // as the start, so the two must match exactly.
        const uint32_t across = c.vertical ? canvas.At(31, 0) : canvas.At(0, 31);
        // The limits are loose because the first and last pixels need not hit the end colours
        // exactly.
        EXPECT_LT(RedOf(start), 20);
        EXPECT_GT(RedOf(end), 200);
        EXPECT_EQ(start, across);
        EXPECT_EQ(0, canvas.CountDifferentOutside(control.GetPos(), PixelCanvas::kSentinel));
    }
}

// With three colours the 40 rows split at y = 20: rows 0 to 19 run from black to red, rows 20 to
// 39 from red to blue. One row is a step of about 255 / 20, or 13, so the last row is close to
// blue without having to reach it, which the limits of 200 and 60 allow for.
TEST_F(ControlPaintTest, ThreeColoursMeetAtTheMiddle) {
    PixelCanvas canvas(20, 40);
    CControlUI control;
    control.SetPos({0, 0, 20, 40});
    control.SetBkColor(0xFF000000u);
    control.SetBkColor2(0xFFFF0000u);
    control.SetBkColor3(0xFF0000FFu);
    control.Paint(canvas.GetDC(), {0, 0, 20, 40}, nullptr);
    EXPECT_LT(RedOf(canvas.At(5, 0)), 20);
    EXPECT_GT(RedOf(canvas.At(5, 20)), 230);  // the lower half starts at colour 2
    EXPECT_LT(BlueOf(canvas.At(5, 20)), 30);
    EXPECT_GT(BlueOf(canvas.At(5, 39)), 200);
    EXPECT_LT(RedOf(canvas.At(5, 39)), 60);
}

TEST_F(ControlPaintTest, ARoundBorderClipsTheCorners) {
    PixelCanvas canvas(40, 40);
    CControlUI control;
    control.SetPos({4, 4, 36, 36});
    control.ApplyAttributeList(L"bkcolor=\"#FFC02010\" borderround=\"16,16\"");
    control.Paint(canvas.GetDC(), {0, 0, 40, 40}, nullptr);
    // (4, 4) and (35, 35) are the control's first and last pixels and lie outside the rounded
    // shape. (20, 4) is on the top edge midway between the corners, where the rounding does not
    // reach, so it must be filled.
    EXPECT_EQ(PixelCanvas::kSentinel, canvas.At(4, 4));
    EXPECT_EQ(PixelCanvas::kSentinel, canvas.At(35, 35));
    EXPECT_EQ(kRed, canvas.At(20, 20));
    EXPECT_EQ(kRed, canvas.At(20, 4));
    EXPECT_EQ(0, canvas.CountDifferentOutside(control.GetPos(), PixelCanvas::kSentinel));

    // The clip is given back: a later fill of the whole canvas reaches the corners.
    ::SetPixelV(canvas.GetDC(), 4, 4, RGB(1, 2, 3));
    ::GdiFlush();
    // GDI batches its calls, so the flush has to come before the bitmap's memory is read. RGB(1,
    // 2, 3) keeps red in the low byte while the canvas keeps it in the third, hence 0x010203 here.
    EXPECT_EQ(0x00010203u, canvas.At(4, 4) & 0x00FFFFFFu);
}

// Adds a 4 by 4 green PNG in a scratch directory and points the resource path at it, so that the
// tests can name the image by its bare file name. Members are destroyed in reverse order, so the
// manager goes before the directory.
class ControlImagePaintTest : public ControlPaintTest {
protected:
    void SetUp() override {
        ControlPaintTest::SetUp();
        ASSERT_TRUE(testsupport::WriteFileBytes(m_dir.File(L"green.png"),
                                                skinuitest::EncodePng(skinuitest::RgbaImage(4, 4, kGreen))));
        CPaintManagerUI::SetResourcePath(m_dir.Path().c_str());
    }
    // The path is set through a static call and would outlast the fixture, so it is reset here;
    // otherwise later tests in the same process would still look in this scratch directory.
    void TearDown() override { CPaintManagerUI::SetResourcePath(L""); }
    testsupport::ScratchDir m_dir;
    CPaintManagerUI m_manager;
};

TEST_F(ControlImagePaintTest, ImagesCoverThePositionWithinThePaintRectangle) {
    PixelCanvas canvas(50, 30);
    CControlUI control;
    control.SetManager(&m_manager, nullptr, false);
    control.SetPos({2, 2, 30, 20});
    control.ApplyAttributeList(L"bkcolor=\"#FFC02010\" bkimage=\"green.png\"");
    const RECT paint = {10, 0, 50, 30};
    control.Paint(canvas.GetDC(), paint, nullptr);
    // The overlap of {10,0,50,30} and {2,2,30,20} is {10,2,30,20}. The image must fill it, hiding
    // the red background, although the source is only 4 by 4 pixels.
    const RECT painted = Intersect(paint, control.GetPos());
    EXPECT_EQ(0, WrongRgb(canvas, painted, kGreen));
    EXPECT_EQ(0, canvas.CountDifferentOutside(painted, PixelCanvas::kSentinel));

    // The foreground image lies over the foreground colour.
    control.ApplyAttributeList(L"bkimage=\"\" forecolor=\"#FF1030C0\" foreimage=\"green.png\"");
    // Clears the green left by the first paint, which would otherwise satisfy the next check by
    // itself.
    canvas.Fill(PixelCanvas::kSentinel);
    control.Paint(canvas.GetDC(), {0, 0, 50, 30}, nullptr);
    EXPECT_EQ(0, WrongRgb(canvas, control.GetPos(), kGreen));

    // A missing image draws nothing and says so.
    EXPECT_FALSE(control.DrawImage(canvas.GetDC(), L"missing.png"));
    control.SetManager(nullptr, nullptr, false);
}

}  // namespace
