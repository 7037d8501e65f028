/*
 * Tests how a container manages, places, finds and scrolls its children. Many tests build a
 * container on the stack, add heap children that it then owns, call SetPos to run the layout and
 * compare the resulting rectangles. Where deferred deletion, scaling or notifications matter, a
 * paint manager with a host window is created first and linked through SetManager, without
 * attaching a root. The scrolling tests use a vertical layout, whose stacked rows can outgrow its
 * area, and drive the scrolling it shares with the plain container. Small control classes report
 * their deletion, change height with width, or pose as list items.
 */
#include <gtest/gtest.h>

#include "tests/uiframework/core/controls/stack_layout_cases.h"
#include "tests/uiframework/support/host_window.h"
#include "tests/uiframework/support/message_pump.h"
#include "tests/uiframework/support/notification_recorder.h"
#include "uiframework/core/base/dpi_scaler.h"
#include "uiframework/core/controls/container.h"
#include "uiframework/core/controls/scroll_bar.h"
#include "uiframework/core/controls/vertical_layout.h"
#include "uiframework/core/paint/paint_manager.h"

using namespace SkinUI;
using stacktest::RectText;

namespace {

// A search callback that takes the first control the walk offers.
CControlUI* CALLBACK AnyControl(CControlUI* control, void*) { return control; }

// A control that reports its own deletion.
class WatchedControl : public CControlUI {
public:
    // The flag is borrowed and written by the destructor, so it must live at least as long as the
    // control.
    explicit WatchedControl(bool* deleted) : m_deleted(deleted) {}
    ~WatchedControl() override { *m_deleted = true; }

private:
    bool* m_deleted;
};

// A control that is as high as it is told, by height per width: narrower
// makes it taller, as wrapped text does.
class WrappingControl : public CControlUI {
public:
    WrappingControl(int wideHeight, int narrowHeight, int wideFrom)
        : m_wide(wideHeight), m_narrow(narrowHeight), m_wideFrom(wideFrom) {}
    SIZE GetDesiredSize(SIZE available) override {
        // Counting the calls lets a test put a bound on how often a layout pass measures the
        // control.
        ++asked;
        // The limit is inclusive: with a wideFrom of 90, a width of 90 gives the wide height and
        // 89 the narrow one.
        return {0, available.cx >= m_wideFrom ? m_wide : m_narrow};
    }
    int asked = 0;

private:
    int m_wide;
    int m_narrow;
    int m_wideFrom;
};

TEST(ContainerTest, ChildManagementRefusesBadInputAndChangesNothing) {
    CContainerUI container;
    CControlUI* a = new CControlUI;
    CControlUI* b = new CControlUI;
    // This control lives on the stack and never joins the container, so a Remove that wrongly took
    // it for a child could end up deleting stack memory.
    CControlUI stranger;
    EXPECT_FALSE(container.Add(nullptr));
    EXPECT_FALSE(container.AddAt(nullptr, 0));
    EXPECT_TRUE(container.Add(a));
    // With one child present, index 2 would leave a gap. A refused child is not taken over, so b
    // can be offered again below.
    EXPECT_FALSE(container.AddAt(b, 2));
    EXPECT_FALSE(container.AddAt(b, -1));
    EXPECT_TRUE(container.AddAt(b, 0));
    EXPECT_EQ(2, container.GetCount());
    EXPECT_EQ(b, container.GetItemAt(0));
    EXPECT_EQ(a, container.GetItemAt(1));
    EXPECT_EQ(nullptr, container.GetItemAt(-1));
    EXPECT_EQ(nullptr, container.GetItemAt(2));
    EXPECT_EQ(-1, container.GetItemIndex(&stranger));
    EXPECT_FALSE(container.Remove(&stranger));
    EXPECT_FALSE(container.Remove(nullptr));
    EXPECT_FALSE(container.RemoveAt(5));
    EXPECT_FALSE(container.SetItemIndex(&stranger, 0));
    EXPECT_FALSE(container.SetItemIndex(a, 7));
    // The order is b, a at this point. Moving a to the front shifts b to index 1, and the count
    // stays the same.
    EXPECT_TRUE(container.SetItemIndex(a, 0));
    EXPECT_EQ(a, container.GetItemAt(0));
    EXPECT_EQ(b, container.GetItemAt(1));
    EXPECT_EQ(2, container.GetCount());
}

TEST(ContainerTest, InterfacesAndClass) {
    CContainerUI container;
    EXPECT_STREQ(L"ContainerUI", container.GetClass());
    // GetInterface returns an untyped pointer that callers cast straight back to the interface, so
    // it must be the address of the IContainerUI part and not just of the object. The name is
    // matched without regard to case.
    EXPECT_EQ(static_cast<IContainerUI*>(&container), container.GetInterface(L"icontainer"));
    EXPECT_EQ(&container, container.GetInterface(L"Container"));
    EXPECT_NE(nullptr, container.GetInterface(L"Control"));
    EXPECT_EQ(nullptr, container.GetInterface(L"ScrollBar"));
}

TEST(ContainerTest, RemovedChildrenDieAtOnceOrAfterTheManagersCleanUp) {
    CPaintManagerUI pm;
    skinuitest::HostWindow host(pm);
    CContainerUI container;
    // Deferred deletion goes through the manager, so the container has to know it before a child
    // is removed.
    container.SetManager(&pm, nullptr, false);
    bool deletedLater = false;
    bool deletedNow = false;
    bool kept = false;
    WatchedControl* later = new WatchedControl(&deletedLater);
    WatchedControl* now = new WatchedControl(&deletedNow);
    WatchedControl keptChild(&kept);
    container.Add(later);
    container.Add(now);
    container.Add(&keptChild);

    EXPECT_TRUE(container.Remove(later));
    // Removal takes the child out of the container at once but leaves the object alive until
    // messages are pumped, so code still running in the child can finish.
    EXPECT_FALSE(deletedLater);
    skinuitest::PumpMessages();
    EXPECT_TRUE(deletedLater);

    container.SetDelayedDestroy(false);
    // The first child is already gone, so index 0 is now the second one. With the delay off it is
    // deleted inside the call, with no pumping.
    EXPECT_TRUE(container.RemoveAt(0));
    EXPECT_TRUE(deletedNow);

    // The last child lives on the stack, so the container must give up ownership before removing
    // it; a delete here would hit stack memory. It also has to be out of the container before both
    // leave scope.
    container.SetAutoDestroy(false);
    EXPECT_TRUE(container.Remove(&keptChild));
    EXPECT_FALSE(kept);
    EXPECT_EQ(0, container.GetCount());
}

TEST(ContainerTest, DestructorDeletesOwnedChildrenAtOnce) {
    CPaintManagerUI pm;
    skinuitest::HostWindow host(pm);
    bool deleted = false;
    {
        // The inner block ends the container's life while the manager still exists. The flag is
        // checked without pumping messages, so a destructor that deferred the deletion, as Remove
        // does by default, would fail.
        CContainerUI container;
        container.SetManager(&pm, nullptr, false);
        container.Add(new WatchedControl(&deleted));
    }
    EXPECT_TRUE(deleted);
}

TEST(ContainerTest, AttributesFollowTheirGrammar) {
    struct Case {
        const wchar_t* name;
        const wchar_t* value;
        RECT inset;
        UINT align;
        UINT valign;
        int padding;
    };
    // Name matching differs by attribute: "INSET" works in capitals, while "ChildAlign" is not
    // taken as "childalign" and leaves the alignment at its default. The value "Center" is
    // likewise ignored. An inset may be split by commas or spaces, and missing numbers become 0,
    // so "5 6" gives {5, 6, 0, 0}.
    const Case cases[] = {
        {L"inset", L"1,2,3,4", {1, 2, 3, 4}, DT_LEFT, DT_TOP, 0},
        {L"INSET", L"5 6", {5, 6, 0, 0}, DT_LEFT, DT_TOP, 0},
        {L"childalign", L"center", {0, 0, 0, 0}, DT_CENTER, DT_TOP, 0},
        {L"childalign", L"Center", {0, 0, 0, 0}, DT_LEFT, DT_TOP, 0},
        {L"childalign", L"right", {0, 0, 0, 0}, DT_RIGHT, DT_TOP, 0},
        {L"childvalign", L"bottom", {0, 0, 0, 0}, DT_LEFT, DT_BOTTOM, 0},
        {L"childvalign", L"vcenter", {0, 0, 0, 0}, DT_LEFT, DT_VCENTER, 0},
        {L"ChildAlign", L"right", {0, 0, 0, 0}, DT_LEFT, DT_TOP, 0},
        {L"childpadding", L"7", {0, 0, 0, 0}, DT_LEFT, DT_TOP, 7},
    };
    for (const Case& c : cases) {
        // A fresh container for each row means the columns a row does not set also prove that the
        // defaults are untouched.
        CContainerUI container;
        container.SetAttribute(c.name, c.value);
        EXPECT_EQ(RectText(c.inset), RectText(container.GetInset())) << c.name << "=" << c.value;
        EXPECT_EQ(c.align, container.GetChildAlign()) << c.name;
        EXPECT_EQ(c.valign, container.GetChildVAlign()) << c.name;
        EXPECT_EQ(c.padding, container.GetChildPadding()) << c.name;
    }
    CContainerUI container;
    // A name the container does not recognise is kept as a custom attribute, so the misspelt case
    // can still be read back under exactly that name.
    container.SetAttribute(L"ChildAlign", L"right");
    EXPECT_STREQ(L"right", container.GetCustomAttribute(L"ChildAlign"));
    // A negative step is raised to 0 rather than stored.
    container.SetAttribute(L"scrollstepsize", L"-3");
    EXPECT_EQ(0, container.GetScrollStepSize());
    container.SetAttribute(L"scrollstepsize", L"12");
    EXPECT_EQ(12, container.GetScrollStepSize());
    // Unlike the alignment values, the boolean is read without regard to case, and a word such as
    // "no" counts as false.
    container.SetAttribute(L"mousechild", L"TRUE");
    EXPECT_TRUE(container.IsMouseChildEnabled());
    container.SetAttribute(L"mousechild", L"no");
    EXPECT_FALSE(container.IsMouseChildEnabled());
}

TEST(ContainerTest, ScrollBarStylesCreateOnlyTheirBar) {
    CContainerUI container;
    // Giving a style is enough to create the bar, even though "hscrollbar" was never set. The
    // style sets only the line size; the height of 16 checked below is the bar's own default.
    container.SetAttribute(L"hscrollbarstyle", L"linesize=\"20\"");
    ASSERT_NE(nullptr, container.GetHorizontalScrollBar());
    EXPECT_EQ(nullptr, container.GetVerticalScrollBar());
    EXPECT_TRUE(container.GetHorizontalScrollBar()->IsHorizontal());
    EXPECT_EQ(20, container.GetHorizontalScrollBar()->GetLineSize());
    EXPECT_EQ(16, container.GetHorizontalScrollBar()->GetFixedHeight());
    container.SetAttribute(L"vscrollbar", L"true");
    ASSERT_NE(nullptr, container.GetVerticalScrollBar());
    EXPECT_NE(nullptr, container.GetHorizontalScrollBar());
    EXPECT_FALSE(container.GetVerticalScrollBar()->IsHorizontal());
    // Switching a bar off drops it altogether, so the getter returns null and callers must not
    // hold on to the old pointer.
    container.SetAttribute(L"hscrollbar", L"false");
    EXPECT_EQ(nullptr, container.GetHorizontalScrollBar());
    EXPECT_NE(nullptr, container.GetVerticalScrollBar());
}

TEST(ContainerTest, SetPosOverlaysChildrenInsideTheInsetWithinTheirLimits) {
    CContainerUI container;
    container.SetInset({10, 10, 10, 10});
    CControlUI* free = new CControlUI;
    CControlUI* limited = new CControlUI;
    limited->SetMaxWidth(30);
    limited->SetMinHeight(200);
    CControlUI* hidden = new CControlUI;
    hidden->SetVisible(false);
    container.Add(free);
    container.Add(limited);
    container.Add(hidden);
    // Each visible child starts at the inset corner (10, 10) and is offered 80 by 80. The maximum
    // width of 30 ends the limited child at x 40, and its minimum height of 200 takes it down to
    // 210, past the container's bottom. The hidden child is skipped and keeps its empty rectangle.
    container.SetPos({0, 0, 100, 100});
    EXPECT_EQ(RectText({10, 10, 90, 90}), RectText(free->GetPos()));
    EXPECT_EQ(RectText({10, 10, 40, 210}), RectText(limited->GetPos()));
    EXPECT_EQ(RectText({0, 0, 0, 0}), RectText(hidden->GetPos()));
}

// One row describes a floating child and where it must land. Percentages are fractions of the
// container's size, in the order left, top, right, bottom.
struct FloatCase {
    const char* name;
    SIZE xy;
    SIZE size;
    UINT align;
    TPercentInfo percent;
    RECT expected;  // at 96 dpi, container at {10,10,110,210}
};

// The container is 100 wide and 200 high. A negative x places the child's left edge from the right
// side: 110 - 30 = 80. Percentages are added to the anchored point, so -10 with 0.5 gives 110 - 10
// + 50 = 150. On an aligned axis the offset is ignored: a centred child 20 wide spans 60 - 10 to
// 60 + 10, whatever its x of 5 says.
const FloatCase kFloatCases[] = {
    {"plain offset", {5, 6}, {20, 10}, 0, {}, {15, 16, 35, 26}},
    {"negative anchors: right and bottom edges", {-30, -20}, {20, 10}, 0, {}, {80, 190, 100, 200}},
    {"negative x only", {-30, 6}, {20, 10}, 0, {}, {80, 16, 100, 26}},
    {"percentages stretch with the container", {0, 0}, {0, 0}, 0, {0.5, 0.25, 1.0, 0.75}, {60, 60, 110, 160}},
    {"percentages with a negative anchor", {-10, 0}, {0, 0}, 0, {0.5, 0, 0.5, 0}, {150, 10, 150, 10}},
    {"centre and bottom alignment", {5, 5}, {20, 10}, FloatAlignCenter | FloatAlignBottom, {}, {50, 200, 70, 210}},
    {"right and vertical centre", {5, 5}, {20, 10}, FloatAlignRight | FloatAlignVCenter, {}, {90, 105, 110, 115}},
};

TEST(ContainerTest, FloatingChildrenArePlacedByAnchorPercentageAndAlignment) {
    for (const FloatCase& c : kFloatCases) {
        CContainerUI container;
        CControlUI* child = new CControlUI;
        child->SetFloat(true);
        child->SetFixedXY(c.xy);
        child->SetFixedWidth(c.size.cx);
        child->SetFixedHeight(c.size.cy);
        child->SetFloatAlign(c.align);
        child->SetFloatPercent(c.percent);
        container.Add(child);
        // Placement happens in this call, so all the child's float settings must be made before
        // it.
        container.SetPos({10, 10, 110, 210});
        EXPECT_EQ(RectText(c.expected), RectText(child->GetPos())) << c.name;
    }
}

TEST(ContainerTest, FloatingChildrenScaleAt144Dpi) {
    CPaintManagerUI pm;
    skinuitest::HostWindow host(pm, 400, 400);
    // 144 dpi is one and a half times 96, so offsets and sizes set on the child grow by 1.5.
    pm.GetDpiScaler()->SetDPI(144);
    CContainerUI container;
    CControlUI* child = new CControlUI;
    child->SetFloat(true);
    child->SetFixedXY({-30, -20});
    child->SetFixedWidth(20);
    child->SetFixedHeight(10);
    container.Add(child);
    // The container reaches the scaler through its manager, so this must come before SetPos;
    // otherwise the child would be placed unscaled.
    container.SetManager(&pm, nullptr, false);
    // This rectangle is already in device pixels and is not scaled: the child's left edge is 310 -
    // 45 = 265 and its top 210 - 30 = 180.
    container.SetPos({10, 10, 310, 210});
    // x -45, y -30, 30 by 15 from the bottom-right corner.
    EXPECT_EQ(RectText({265, 180, 295, 195}), RectText(child->GetPos()));
}

TEST(ContainerTest, HitTestsFindChildrenOnlyInsideTheClientArea) {
    CContainerUI container;
    container.SetInset({10, 10, 10, 10});
    CControlUI* covered = new CControlUI;
    CControlUI* floating = new CControlUI;
    floating->SetFloat(true);
    container.Add(covered);
    container.Add(floating);
    container.SetPos({0, 0, 100, 100});
    // Set after the container's layout, which would overwrite these positions. The covered child
    // now reaches under the inset, and the floating one lies wholly in it.
    covered->SetPos({0, 0, 50, 50});
    floating->SetPos({60, 0, 100, 10});
    auto hit = [&](POINT pt) {
        // The callback accepts whatever it is offered, so the result shows the order of the walk:
        // a child under the point must be offered before the container itself.
        return container.FindControl(&AnyControl, &pt,
                                     FindVisible | FindHitTest | FindLastChildFirst);
    };
    EXPECT_EQ(&container, hit({5, 5}));   // the child lies under the inset there
    EXPECT_EQ(covered, hit({20, 20}));
    EXPECT_EQ(floating, hit({70, 5}));    // floating children need no client area
    EXPECT_EQ(nullptr, hit({150, 5}));
    // With this off the children are no longer searched, and the container answers for a point
    // that found the child above.
    container.SetMouseChildEnabled(false);
    EXPECT_EQ(&container, hit({20, 20}));
}

// A list item as far as the search is concerned.
class ListItemControl : public CControlUI {
public:
    void* GetInterface(const wchar_t* name) override {
        // The search knows an item only by this interface, so answering the name is enough to be
        // selectable. Other names go to the base class and the control stays an ordinary one
        // otherwise.
        if (::lstrcmpiW(name, L"ListItem") == 0) return this;
        return CControlUI::GetInterface(name);
    }
};

TEST(ContainerTest, FindSelectableItemSkipsWhatCannotBeSelected) {
    // Children: 0 plain, 1 item, 2 hidden item, 3 disabled item, 4 item, 5 plain.
    CContainerUI container;
    container.Add(new CControlUI);
    container.Add(new ListItemControl);
    CControlUI* hidden = new ListItemControl;
    hidden->SetVisible(false);
    container.Add(hidden);
    CControlUI* disabled = new ListItemControl;
    disabled->SetEnabled(false);
    container.Add(disabled);
    container.Add(new ListItemControl);
    container.Add(new CControlUI);
    struct Case {
        int start;
        bool forward;
        int expected;
    };
    // From 2 forward, the hidden and the disabled item are passed over and 4 is found. A start out
    // of range is brought to the nearest end, so -7 forward finds 1 and 99 backward finds 4. A
    // backward search that finds nothing turns forward: from 0 it gives 1, not the last item.
    const Case cases[] = {
        {0, true, 1},  {2, true, 4},  {5, true, -1}, {-7, true, 1},  {99, true, -1},
        {3, false, 1}, {5, false, 4}, {0, false, 1}, {99, false, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, container.FindSelectableItem(c.start, c.forward))
            << "from " << c.start << (c.forward ? " forward" : " backward");
    CContainerUI empty;
    EXPECT_EQ(-1, empty.FindSelectableItem(0, true));
}

TEST(ContainerTest, VisibilityEnablingAndMovesReachEveryChild) {
    CContainerUI container;
    CContainerUI* inner = new CContainerUI;
    CControlUI* leaf = new CControlUI;
    inner->Add(leaf);
    container.Add(inner);
    container.SetPos({0, 0, 100, 100});

    container.SetVisible(false);
    EXPECT_FALSE(leaf->IsVisible());
    container.SetVisible(true);
    EXPECT_TRUE(leaf->IsVisible());
    // The child's own hidden state is kept apart from the one it inherits. Hiding and showing the
    // outer container must therefore not bring the inner one back.
    inner->SetVisible(false);
    container.SetVisible(false);
    container.SetVisible(true);
    EXPECT_FALSE(leaf->IsVisible());  // its own container is still hidden
    inner->SetVisible(true);
    EXPECT_TRUE(leaf->IsVisible());

    container.SetEnabled(false);
    EXPECT_FALSE(leaf->IsEnabled());
    container.SetEnabled(true);
    EXPECT_TRUE(leaf->IsEnabled());

    // A move shifts the fixed offsets, the children's with their container's.
    container.Move(5, 7);
    EXPECT_EQ(5, container.GetFixedXY().cx);
    // Each descendant gets the same shift once; it does not add up with depth, so the leaf two
    // levels down moves by 7 as well.
    EXPECT_EQ(7, leaf->GetFixedXY().cy);
    EXPECT_EQ(5, inner->GetFixedXY().cx);
}

// A vertical layout whose content outgrows it shows its bar, scrolls its
// children and tells the window once per change.
class ScrollingTest : public ::testing::Test {
protected:
    // Three rows of 50 make 150 pixels of content in an area 100 high, which leaves a scroll range
    // of 50. The notifier and the manager are in place before SetPos runs the first layout.
    void SetUp() override {
        pm.AddNotifier(&recorder);
        layout.SetName(L"list");
        layout.SetAttribute(L"vscrollbar", L"true");
        for (int i = 0; i < 3; ++i) {
            CControlUI* row = new CControlUI;
            row->SetFixedHeight(50);
            layout.Add(row);
        }
        layout.SetManager(&pm, nullptr, false);
        layout.SetPos({0, 0, 100, 100});
    }
    // Members are destroyed in reverse order, so the layout goes while the manager it points to is
    // still alive. The host window also needs the manager to be constructed first.
    CPaintManagerUI pm;
    skinuitest::HostWindow host{pm, 200, 200};
    skinuitest::Recorder recorder;
    CVerticalLayoutUI layout;
};

TEST_F(ScrollingTest, BarsAppearAndDisappearWithTheContent) {
    CScrollBarUI* bar = layout.GetVerticalScrollBar();
    ASSERT_NE(nullptr, bar);
    EXPECT_TRUE(bar->IsVisible());
    EXPECT_EQ(50, layout.GetScrollRange().cy);
    // The bar takes 16 pixels at the right edge, and the rows are narrowed to the remaining 84.
    EXPECT_EQ(RectText({84, 0, 100, 100}), RectText(bar->GetPos()));
    EXPECT_EQ(RectText({0, 0, 84, 50}), RectText(layout.GetItemAt(0)->GetPos()));

    layout.SetScrollPos({0, 30});
    // Two rows fill the 100 pixels exactly, which counts as fitting. Setting the same rectangle
    // again runs the layout, which must hide the bar, reset the scroll position from 30 to 0 and
    // give the rows their full width back.
    layout.RemoveAt(2);
    layout.SetPos(layout.GetPos());
    EXPECT_FALSE(bar->IsVisible());
    EXPECT_EQ(0, bar->GetScrollPos());
    EXPECT_EQ(0, layout.GetScrollPos().cy);
    EXPECT_EQ(0, layout.GetScrollRange().cy);
    EXPECT_EQ(RectText({0, 50, 100, 100}), RectText(layout.GetItemAt(1)->GetPos()));
}

TEST_F(ScrollingTest, SetScrollPosMovesTheChildrenAndNotifiesOnce) {
    // Drops whatever the set-up recorded, so that only the calls below are counted.
    recorder.Clear();
    layout.SetScrollPos({0, 20});
    EXPECT_EQ(RectText({0, -20, 84, 30}), RectText(layout.GetItemAt(0)->GetPos()));
    // The third row starts at 100 unscrolled, so a position of 20 puts it at 80.
    EXPECT_EQ(RectText({0, 80, 84, 130}), RectText(layout.GetItemAt(2)->GetPos()));
    layout.SetScrollPos({0, 20});      // unchanged: silent
    layout.SetScrollPos({0, 500});     // clamped to the range of 50
    EXPECT_EQ(50, layout.GetScrollPos().cy);
    // wParam is the line number: (position + line size) / line size.
    EXPECT_RECORDS(recorder, {{L"notify scroll", L"list", 3}, {L"notify scroll", L"list", 7}});
}

TEST_F(ScrollingTest, ALineSizeOfZeroCountsAsOnePixelInTheScrollNotification) {
    // Zero would otherwise be the divisor of the line number. Counted as 1, position 20 gives (20
    // + 1) / 1 = 21.
    layout.GetVerticalScrollBar()->SetAttribute(L"linesize", L"0");
    recorder.Clear();
    layout.SetScrollPos({0, 20});
    EXPECT_RECORDS(recorder, {{L"notify scroll", L"list", 21}});
}

TEST_F(ScrollingTest, KeysAndWheelScrollByLinesAndPages) {
    layout.SetScrollStepSize(10);
    struct Step {
        int type;
        WPARAM key;
        int expected;
    };
    // Each row goes on from the position the one before it left. Page down from 10 would reach 110
    // and is cut to the range of 50; page up from there stops at 0. A line up at the top and an
    // unrelated key change nothing.
    const Step steps[] = {
        {EventKeyDown, VK_DOWN, 10},        {EventScrollWheel, SB_LINEDOWN, 20}, {EventKeyDown, VK_UP, 10},
        {EventKeyDown, VK_NEXT, 50},        {EventKeyDown, VK_PRIOR, 0},        {EventKeyDown, VK_END, 50},
        {EventKeyDown, VK_HOME, 0},         {EventScrollWheel, SB_LINEUP, 0},   {EventKeyDown, 'A', 0},
    };
    for (const Step& step : steps) {
        TControlEvent event;
        event.type = step.type;
        event.sender = &layout;
        // The code goes into both fields, so one table serves key and wheel events whichever field
        // the handler reads.
        event.key = static_cast<wchar_t>(step.key);
        event.wParam = step.key;
        layout.HandleEvent(event);
        EXPECT_EQ(step.expected, layout.GetScrollPos().cy) << "type " << step.type << " key " << step.key;
    }
}

// With both bars showing, a page is the inset client area less the other
// bar: the bottom bar hides the last rows of a vertical page, the right bar
// the last columns of a horizontal one.
TEST(ContainerScrollTest, APageLeavesOutTheOtherBarWhenBothShow) {
    CVerticalLayoutUI layout;
    layout.SetAttribute(L"vscrollbar", L"true");
    layout.SetAttribute(L"hscrollbar", L"true");
    layout.SetInset({5, 6, 7, 8});
    for (int i = 0; i < 4; ++i) {
        CControlUI* row = new CControlUI;
        row->SetFixedWidth(500);
        row->SetFixedHeight(100);
        layout.Add(row);
    }
    layout.SetPos({0, 0, 200, 200});
    CScrollBarUI* vbar = layout.GetVerticalScrollBar();
    CScrollBarUI* hbar = layout.GetHorizontalScrollBar();
    ASSERT_TRUE(vbar && vbar->IsVisible() && hbar && hbar->IsVisible());
    // With bars 16 pixels thick, a page is 200 - 6 - 8 - 16 = 170 high and 200 - 5 - 7 - 16 = 172
    // wide.
    const int pageHeight = 200 - 6 - 8 - hbar->GetFixedHeight();
    const int pageWidth = 200 - 5 - 7 - vbar->GetFixedWidth();
    const SIZE range = layout.GetScrollRange();
    // The range must be larger than a page, or the first step would be clamped and would no longer
    // show the page size.
    ASSERT_GT(range.cy, pageHeight);
    ASSERT_GT(range.cx, pageWidth);

    // The steps build on each other, and the axis a step does not page must keep its position. The
    // second step down and the second step right are cut at the end of the range, and the steps
    // back are measured from that end.
    struct Step {
        void (CContainerUI::*page)();
        SIZE expected;
    } steps[] = {
        {&CContainerUI::PageDown, {0, pageHeight}},
        {&CContainerUI::PageDown, {0, range.cy}},
        {&CContainerUI::PageUp, {0, range.cy - pageHeight}},
        {&CContainerUI::PageRight, {pageWidth, range.cy - pageHeight}},
        {&CContainerUI::PageRight, {range.cx, range.cy - pageHeight}},
        {&CContainerUI::PageLeft, {range.cx - pageWidth, range.cy - pageHeight}},
    };
    int number = 0;
    for (const Step& step : steps) {
        (layout.*step.page)();
        EXPECT_EQ(step.expected.cx, layout.GetScrollPos().cx) << "step " << number;
        EXPECT_EQ(step.expected.cy, layout.GetScrollPos().cy) << "step " << number;
        ++number;
    }
}

// Content that fits only when the bar is hidden and overflows only when it
// is shown would show and hide the bar for ever; one pass must end.
TEST(ContainerScrollTest, ContentThatDependsOnTheWidthCannotMakeTheBarsFlipForEver) {
    // Without the bar the text is 100 wide, so it is 200 high and overflows. With the bar it has
    // 84, drops below the limit of 90, is only 50 high and fits again.
    CVerticalLayoutUI layout;
    layout.SetAttribute(L"vscrollbar", L"true");
    // 200 high while at least 90 wide (overflows), 50 high when narrower.
    WrappingControl* text = new WrappingControl(200, 50, 90);
    layout.Add(text);
    layout.SetPos({0, 0, 100, 100});
    // The bound only shows that the pass ends; the exact number of measurements is left open. The
    // bar has to end up visible.
    EXPECT_LT(text->asked, 20);
    EXPECT_TRUE(layout.GetVerticalScrollBar()->IsVisible());
    // A later pass from the outside settles on the same state.
    layout.SetPos({0, 0, 100, 100});
    // The counter is not reset, so this bound covers both passes together.
    EXPECT_LT(text->asked, 40);
}

}  // namespace
