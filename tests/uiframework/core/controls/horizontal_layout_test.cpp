#include <gtest/gtest.h>

#include "tests/uiframework/core/controls/stack_layout_cases.h"
#include "tests/uiframework/support/host_window.h"
#include "uiframework/core/controls/horizontal_layout.h"
#include "uiframework/core/controls/scroll_bar.h"
#include "uiframework/core/paint/paint_manager.h"

using namespace SkinUI;

namespace {

// Every vertical case mirrored across the diagonal must give the mirrored
// rectangles.
TEST(HorizontalLayoutTest, PlacesChildrenAsTheMirroredTableSays) {
    for (const stacktest::StackCase& c : stacktest::StackCases()) {
        CHorizontalLayoutUI layout;
        EXPECT_EQ("", stacktest::RunStackCase(layout, c, true)) << c.name;
    }
}

// A strip at the left edge (negative width) drags the left edge; the move
// is taken only while the mouse is on the side it moves to.
TEST(HorizontalLayoutTest, LeftSeparatorDragMovesTheLeftEdge) {
    CPaintManagerUI pm;
    skinuitest::HostWindow host(pm, 300, 300);
    CHorizontalLayoutUI layout;
    layout.SetAttribute(L"sepwidth", L"-4");
    layout.SetAttribute(L"sepimm", L"true");
    layout.SetMaxWidth(110);
    layout.SetManager(&pm, nullptr, false);
    layout.SetPos({100, 0, 200, 100});

    auto send = [&](int type, int x) {
        TControlEvent event;
        event.type = type;
        event.sender = &layout;
        event.mousePos = {x, 50};
        layout.HandleEvent(event);
    };
    struct Step {
        int type;
        int x;
        int expectedLeft;
    };
    const Step steps[] = {
        {EventButtonDown, 102, 100},  // in the strip {100,0,104,100}
        {EventMouseMove, 90, 90},     // grows to the maximum of 110 and stops there
        {EventMouseMove, 80, 90},     // at the maximum: ignored
        {EventMouseMove, 85, 90},     // moving right but still left of the edge: ignored
        {EventMouseMove, 120, 125},   // moving right past the edge: taken
        {EventButtonUp, 120, 125},
        {EventMouseMove, 150, 125},  // released
    };
    for (const Step& step : steps) {
        send(step.type, step.x);
        EXPECT_EQ(step.expectedLeft, layout.GetPos().left) << "event " << step.type << " at x " << step.x;
    }
    EXPECT_EQ(75, layout.GetFixedWidth());
}

// Content wider than the layout brings the horizontal bar in under it; the
// children scroll sideways and the bar leaves again when they fit.
TEST(HorizontalLayoutTest, WideContentShowsTheHorizontalBar) {
    CHorizontalLayoutUI layout;
    layout.SetAttribute(L"hscrollbar", L"true");
    for (int i = 0; i < 3; ++i) {
        CControlUI* column = new CControlUI;
        column->SetFixedWidth(50);
        layout.Add(column);
    }
    layout.SetPos({0, 0, 100, 100});
    CScrollBarUI* bar = layout.GetHorizontalScrollBar();
    ASSERT_NE(nullptr, bar);
    EXPECT_TRUE(bar->IsVisible());
    EXPECT_EQ(50, layout.GetScrollRange().cx);
    EXPECT_EQ(stacktest::RectText({0, 84, 100, 100}), stacktest::RectText(bar->GetPos()));
    EXPECT_EQ(stacktest::RectText({100, 0, 150, 84}), stacktest::RectText(layout.GetItemAt(2)->GetPos()));

    layout.SetScrollPos({30, 0}, false);
    EXPECT_EQ(stacktest::RectText({70, 0, 120, 84}), stacktest::RectText(layout.GetItemAt(2)->GetPos()));

    layout.SetPos({0, 0, 200, 100});
    EXPECT_FALSE(bar->IsVisible());
    EXPECT_EQ(0, layout.GetScrollPos().cx);
    EXPECT_EQ(stacktest::RectText({100, 0, 150, 100}), stacktest::RectText(layout.GetItemAt(2)->GetPos()));
}

// Unlike the vertical strip, the horizontal one keeps the separator's full
// width on a layout narrower than the separator.
TEST(HorizontalLayoutTest, SeparatorStripKeepsItsWidthOnANarrowLayout) {
    struct Case {
        const wchar_t* sepwidth;
        RECT strip;
    };
    const Case cases[] = {
        {L"2", {11, 0, 13, 100}},
        {L"4", {9, 0, 13, 100}},
        {L"-4", {10, 0, 14, 100}},
    };
    for (const Case& c : cases) {
        CHorizontalLayoutUI layout;
        layout.SetAttribute(L"sepwidth", c.sepwidth);
        layout.SetPos({10, 0, 13, 100});
        EXPECT_EQ(stacktest::RectText(c.strip), stacktest::RectText(layout.GetThumbRect(false)))
            << "sepwidth " << c.sepwidth;
    }
}

}  // namespace
