/*
 * Checks a vertical layout's stacking, its scaling with DPI, and the separator strip that lets the
 * user resize it. Stacking runs the shared case table unmirrored. The separator tests send mouse
 * events straight to HandleEvent in the order press, move, release, and read the layout's bottom
 * edge after them. With immediate mode the edge follows the mouse; without it a strip is drawn at
 * the new edge and the size changes on release.
 */
#include <gtest/gtest.h>

#include "tests/uiframework/core/controls/stack_layout_cases.h"
#include "tests/uiframework/support/host_window.h"
#include "tests/uiframework/support/pixel_canvas.h"
#include "uiframework/core/base/dpi_scaler.h"
#include "uiframework/core/controls/vertical_layout.h"
#include "uiframework/core/paint/paint_manager.h"

using namespace SkinUI;
using stacktest::RectText;

namespace {

TEST(VerticalLayoutTest, StacksChildrenAsTheTableSays) {
    // A new layout for each case keeps children and settings from carrying over. The runner
    // returns the wrong rectangles as text, so comparing with "" prints them on failure.
    for (const stacktest::StackCase& c : stacktest::StackCases()) {
        CVerticalLayoutUI layout;
        EXPECT_EQ("", stacktest::RunStackCase(layout, c, false)) << c.name;
    }
}

TEST(VerticalLayoutTest, LengthsScaleAt144Dpi) {
    CPaintManagerUI pm;
    skinuitest::HostWindow host(pm, 400, 400);
    // 144 DPI is 1.5 times the standard 96, so 10 becomes 15, 20 becomes 30 and the left padding
    // of 2 becomes 3. The fixed child therefore starts at 15 + 3 = 18 and ends at 15 + 30 = 45.
    pm.GetDpiScaler()->SetDPI(144);
    CVerticalLayoutUI layout;
    layout.SetInset({10, 10, 10, 10});
    layout.SetChildPadding(10);
    CControlUI* fixed = new CControlUI;
    fixed->SetFixedHeight(20);
    fixed->SetPadding({2, 0, 0, 0});
    CControlUI* stretch = new CControlUI;
    stretch->SetMinHeight(100);
    layout.Add(fixed);
    layout.Add(stretch);
    layout.SetManager(&pm, nullptr, false);
    layout.SetPos({0, 0, 300, 200});
    EXPECT_EQ(RectText({18, 15, 285, 45}), RectText(fixed->GetPos()));
    // 200 - 2 x 15 inset - 30 - 15 padding leaves 125, below the scaled minimum of 150.
    EXPECT_EQ(RectText({15, 60, 285, 210}), RectText(stretch->GetPos()));
}

// The floating child sits at its own offset from the layout's corner, 100 + 5 = 105. The stretch
// child still gets the full area, as if it were alone.
TEST(VerticalLayoutTest, FloatingChildrenKeepOutOfTheStack) {
    CVerticalLayoutUI layout;
    CControlUI* floating = new CControlUI;
    floating->SetFloat(true);
    floating->SetFixedXY({5, 5});
    floating->SetFixedWidth(10);
    floating->SetFixedHeight(10);
    CControlUI* stretch = new CControlUI;
    layout.Add(floating);
    layout.Add(stretch);
    layout.SetPos({100, 100, 200, 200});
    EXPECT_EQ(RectText({105, 105, 115, 115}), RectText(floating->GetPos()));
    EXPECT_EQ(RectText({100, 100, 200, 200}), RectText(stretch->GetPos()));
}

// The separator strip at the bottom edge resizes the layout itself.
TEST(VerticalLayoutTest, SeparatorDragStopsAtTheLimits) {
    CPaintManagerUI pm;
    skinuitest::HostWindow host(pm, 300, 300);
    CVerticalLayoutUI layout;
    layout.SetAttribute(L"sepheight", L"4");
    layout.SetAttribute(L"sepimm", L"true");
    layout.SetMinHeight(50);
    layout.SetMaxHeight(150);
    layout.SetManager(&pm, nullptr, false);
    layout.SetPos({0, 0, 100, 100});
    EXPECT_EQ(static_cast<UINT>(InputSetCursor), layout.GetInputFlags());

    // x stays at 50, inside the layout's width, so y alone decides whether the strip is hit.
    auto send = [&](int type, int y) {
        TControlEvent event;
        event.type = type;
        event.sender = &layout;
        event.mousePos = {50, y};
        layout.HandleEvent(event);
    };
    struct Step {
        int type;
        int y;
        int expectedBottom;
    };
    // The steps share one layout, and each starts from the state the last one left. Pressing at 98
    // and moving to 118 is 20 pixels, so the bottom goes from 100 to 120. A press at 50 misses the
    // strip, which is why the move after it changes nothing.
    const Step steps[] = {
        {EventMouseMove, 120, 100},  // not captured: nothing
        {EventButtonDown, 50, 100},  // outside the strip: no drag
        {EventMouseMove, 40, 100},
        {EventButtonDown, 98, 100},  // in the strip {0,96,100,100}
        {EventMouseMove, 118, 120},
        {EventMouseMove, 200, 150},  // held at the maximum
        {EventMouseMove, 250, 150},  // already there: ignored
        {EventMouseMove, 20, 50},    // back past the minimum: held there
        {EventMouseMove, 10, 50},
        {EventButtonUp, 10, 50},
        {EventMouseMove, 200, 50},  // released
    };
    for (const Step& step : steps) {
        send(step.type, step.y);
        EXPECT_EQ(step.expectedBottom, layout.GetPos().bottom) << "event " << step.type << " at y " << step.y;
    }
    // The drag leaves its result in the fixed height, so a later layout pass by a parent can keep
    // the new size.
    EXPECT_EQ(50, layout.GetFixedHeight());
}

// Without immediate mode the layout keeps its place during the drag and only
// the strip at the new edge is drawn after the tree; the release applies it.
TEST(VerticalLayoutTest, SeparatorDragOutsideImmediateModeShowsTheStripUntilRelease) {
    CPaintManagerUI pm;
    skinuitest::HostWindow host(pm, 300, 300);
    CVerticalLayoutUI layout;
    layout.SetAttribute(L"sepheight", L"4");
    layout.SetManager(&pm, nullptr, false);
    layout.SetPos({0, 0, 100, 100});
    auto send = [&](int type, int y) {
        TControlEvent event;
        event.type = type;
        event.sender = &layout;
        event.mousePos = {50, y};
        layout.HandleEvent(event);
    };
    send(EventButtonDown, 98);
    send(EventMouseMove, 118);
    EXPECT_EQ(100, layout.GetPos().bottom);
    // The edge would move from 100 to 120, and the strip is the last 4 pixels before it. Passing
    // true asks for the strip at the dragged edge, while the layout itself still ends at 100.
    EXPECT_EQ(RectText({0, 116, 100, 120}), RectText(layout.GetThumbRect(true)));

    // The canvas is 150 high, taller than the layout, because the strip is drawn below the
    // layout's current bottom edge.
    skinuitest::PixelCanvas canvas(100, 150);
    layout.PaintAfterChildren(canvas.GetDC(), {0, 0, 100, 150});
    EXPECT_EQ(0, canvas.CountDifferentOutside({0, 116, 100, 120}, skinuitest::PixelCanvas::kSentinel));
    // 100 x 4 = 400 means that every pixel of the strip was painted.
    EXPECT_EQ(400, canvas.CountInside({0, 116, 100, 120},
                                      [](uint32_t argb) { return argb != skinuitest::PixelCanvas::kSentinel; }));

    send(EventButtonUp, 118);
    EXPECT_EQ(120, layout.GetPos().bottom);
    skinuitest::PixelCanvas after(100, 150);
    layout.PaintAfterChildren(after.GetDC(), {0, 0, 100, 150});
    // Nothing lies inside an empty rectangle, so this counts changes over the whole canvas: once
    // the button is up, no strip is drawn.
    EXPECT_EQ(0, after.CountDifferentOutside({0, 0, 0, 0}, skinuitest::PixelCanvas::kSentinel));
}

// The strip never reaches outside the layout, even when the layout is lower
// than the separator.
TEST(VerticalLayoutTest, SeparatorStripStaysInsideALowLayout) {
    struct Case {
        const wchar_t* sepheight;
        RECT strip;
    };
    // The layout is 3 pixels high, from 10 to 13. A separator of 4 at the bottom would start at 9
    // and is cut to 10; one of -4 at the top would end at 14 and is cut to 13. Both come out as
    // the full layout, while 2 fits and stays whole.
    const Case cases[] = {
        {L"2", {0, 11, 100, 13}},
        {L"4", {0, 10, 100, 13}},
        {L"-4", {0, 10, 100, 13}},
    };
    for (const Case& c : cases) {
        CVerticalLayoutUI layout;
        layout.SetAttribute(L"sepheight", c.sepheight);
        layout.SetPos({0, 10, 100, 13});
        EXPECT_EQ(RectText(c.strip), RectText(layout.GetThumbRect(false))) << "sepheight " << c.sepheight;
    }
}

}  // namespace
