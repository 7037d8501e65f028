/*
 * Checks a scroll bar at three levels: where its parts land, what it paints and how it answers
 * input. The plain tests set a range and a position on a bare bar and read rectangles and values
 * back. The input tests hand made-up mouse and timer events straight to HandleEvent, so a held
 * button or a drag advances when the test sends a tick, not as real time passes. Their fixture
 * records what the window is told along the way. The last test lets a container own the bar and
 * checks that an arrow press moves both.
 */
#include <gtest/gtest.h>

#include <climits>

#include "tests/uiframework/core/controls/stack_layout_cases.h"
#include "tests/uiframework/support/host_window.h"
#include "tests/uiframework/support/notification_recorder.h"
#include "tests/uiframework/support/pixel_canvas.h"
#include "uiframework/core/controls/container.h"
#include "uiframework/core/controls/control_state.h"
#include "uiframework/core/controls/scroll_bar.h"
#include "uiframework/core/paint/paint_manager.h"

using namespace SkinUI;
using stacktest::RectText;

namespace {

// The five values after the name configure the bar; the three rectangles are what it must then
// report. A rectangle of zeros means the part takes no place.
struct GeometryCase {
    const char* name;
    bool horizontal;
    int length;  // of the bar along its axis; 16 across
    bool button1;
    long long range;
    long long pos;
    RECT button1Rect;
    RECT button2Rect;
    RECT thumb;
};

// In a length of 200, two 16-pixel buttons leave a rail of 168. At range 200 the thumb takes 84 of
// it and travels over the other 84, so position 100 starts it at 16 + 42 = 58. At range 100000 the
// thumb is held at 16, which leaves 152 of travel, and the halfway position starts at 16 + 76 =
// 92. In a length of 40 the buttons leave 8 pixels, too few for a thumb; in 24 they shrink to 12
// each.
const GeometryCase kGeometry[] = {
    {"range 0: the thumb fills the rail", false, 200, true, 0, 0, {0, 0, 16, 16}, {0, 184, 16, 200}, {0, 16, 16, 184}},
    {"thumb at the start", false, 200, true, 200, 0, {0, 0, 16, 16}, {0, 184, 16, 200}, {0, 16, 16, 100}},
    {"thumb in the middle", false, 200, true, 200, 100, {0, 0, 16, 16}, {0, 184, 16, 200}, {0, 58, 16, 142}},
    {"thumb at the end", false, 200, true, 200, 200, {0, 0, 16, 16}, {0, 184, 16, 200}, {0, 100, 16, 184}},
    {"a long range keeps the thumb a button long", false, 200, true, 100000, 50000, {0, 0, 16, 16},
     {0, 184, 16, 200}, {0, 92, 16, 108}},
    {"a 64-bit range", false, 200, true, 1000000000000LL, 1000000000000LL, {0, 0, 16, 16}, {0, 184, 16, 200},
     {0, 168, 16, 184}},
    {"hidden first button", false, 200, false, 0, 0, {0, 0, 0, 0}, {0, 184, 16, 200}, {0, 0, 16, 184}},
    {"no room for a thumb: full buttons", false, 40, true, 100, 50, {0, 0, 16, 16}, {0, 24, 16, 40}, {0, 0, 0, 0}},
    {"no room: shrunken buttons", false, 24, true, 100, 50, {0, 0, 16, 12}, {0, 12, 16, 24}, {0, 0, 0, 0}},
    {"horizontal, thumb in the middle", true, 200, true, 200, 100, {0, 0, 16, 16}, {184, 0, 200, 16},
     {58, 0, 142, 16}},
    {"horizontal, range 0", true, 200, true, 0, 0, {0, 0, 16, 16}, {184, 0, 200, 16}, {16, 0, 184, 16}},
};

TEST(ScrollBarTest, PartsAreLaidOutFromRangeAndPosition) {
    for (const GeometryCase& c : kGeometry) {
        CScrollBarUI bar;
        bar.SetHorizontal(c.horizontal);
        bar.SetShowButton1(c.button1);
        bar.SetScrollRange(c.range);
        bar.SetScrollPos(c.pos);
        bar.SetPos(c.horizontal ? RECT{0, 0, c.length, 16} : RECT{0, 0, 16, c.length});
        EXPECT_EQ(RectText(c.button1Rect), RectText(bar.GetButton1Rect())) << c.name;
        EXPECT_EQ(RectText(c.button2Rect), RectText(bar.GetButton2Rect())) << c.name;
        EXPECT_EQ(RectText(c.thumb), RectText(bar.GetThumbRect())) << c.name;
    }
}

TEST(ScrollBarTest, RangeAndValueAreKeptInBounds) {
    struct Case {
        const wchar_t* range;
        const wchar_t* value;
        long long expectedRange;
        int expectedPos;
    };
    const Case cases[] = {
        {L"100", L"40", 100, 40},
        {L"100", L"400", 100, 100},
        {L"100", L"-5", 100, 0},
        {L"-20", L"10", 0, 0},
    };
    // The range goes in before the value because the value is clamped against it: 400 becomes 100
    // under a range of 100. A negative range counts as 0, which leaves 0 as the one possible
    // position.
    for (const Case& c : cases) {
        CScrollBarUI bar;
        bar.SetAttribute(L"range", c.range);
        bar.SetAttribute(L"value", c.value);
        EXPECT_EQ(c.expectedRange, bar.GetScrollRange()) << "range " << c.range;
        EXPECT_EQ(c.expectedPos, bar.GetScrollPos()) << "value " << c.value;
    }
    // Shrinking the range must also pull in a position that was valid before: 80 falls to 0 once
    // the range of -1 is taken as 0.
    CScrollBarUI bar;
    bar.SetScrollRange(100);
    bar.SetScrollPos(80);
    bar.SetScrollRange(-1);
    EXPECT_EQ(0, bar.GetScrollPos());
}

// The fixed size is 16 across the bar and 0 along it, so turning the bar swaps the two numbers.
// The spellings "TRUE" and "Thumbhotimage" also pin down that letter case in the value and in the
// first letter of a part's name makes no difference here.
TEST(ScrollBarTest, OrientationSwapsTheFixedSizeAndAttributesReachTheirParts) {
    CScrollBarUI bar;
    EXPECT_STREQ(L"ScrollBarUI", bar.GetClass());
    EXPECT_EQ(&bar, bar.GetInterface(L"scrollbar"));
    EXPECT_EQ(16, bar.GetFixedWidth());
    EXPECT_EQ(0, bar.GetFixedHeight());
    bar.SetAttribute(L"hor", L"TRUE");
    EXPECT_TRUE(bar.IsHorizontal());
    EXPECT_EQ(0, bar.GetFixedWidth());
    EXPECT_EQ(16, bar.GetFixedHeight());
    bar.SetAttribute(L"Thumbhotimage", L"thumb.png");
    bar.SetAttribute(L"bkdisabledimage", L"bk.png");
    bar.SetAttribute(L"showbutton2", L"false");
    bar.SetAttribute(L"linesize", L"30");
    EXPECT_EQ(L"thumb.png", std::wstring(bar.GetPartImage(CScrollBarUI::PartThumb, CScrollBarUI::ImageHot).GetData()));
    EXPECT_EQ(L"bk.png", std::wstring(bar.GetPartImage(CScrollBarUI::PartBk, CScrollBarUI::ImageDisabled).GetData()));
    EXPECT_FALSE(bar.GetShowButton2());
    EXPECT_EQ(30, bar.GetLineSize());
}

// Parts without images show a thin outline; the insides stay untouched.
TEST(ScrollBarPaintTest, PartsWithoutImagesDrawTheirOutline) {
    skinuitest::PixelCanvas canvas(16, 100);
    CScrollBarUI bar;
    bar.SetScrollRange(100);
    bar.SetPos({0, 0, 16, 100});
    const RECT thumb = bar.GetThumbRect();
    // An empty thumb would have no pixels to count, so the test stops here instead of failing
    // later with a misleading message.
    ASSERT_FALSE(::IsRectEmpty(&thumb));
    EXPECT_TRUE(bar.Paint(canvas.GetDC(), {0, 0, 16, 100}, nullptr));
    // The mask drops the alpha byte, so the match depends on the colour alone.
    auto outline = [](uint32_t argb) { return (argb & 0x00FFFFFFu) == 0x85E4FFu; };
    const RECT parts[] = {bar.GetButton1Rect(), thumb, bar.GetButton2Rect()};
    for (const RECT& part : parts) {
        EXPECT_GT(canvas.CountInside(part, outline), 0) << stacktest::RectText(part);
        // The centre of a part lies well away from its outline; if it still holds the canvas's
        // fill value, the inside was not painted.
        const int midX = (part.left + part.right) / 2;
        const int midY = (part.top + part.bottom) / 2;
        EXPECT_EQ(skinuitest::PixelCanvas::kSentinel, canvas.At(midX, midY)) << stacktest::RectText(part);
    }
}

// A bar without owner in a window: presses, timer ticks sent as events.
class ScrollBarInputTest : public ::testing::Test {
protected:
    // Range 200 on a bar 200 long gives button 1 at 0 to 16, the thumb at 16 to 100 and button 2
    // at 184 to 200. The y values in the tests below rely on this: 190 hits button 2 and 50 hits
    // the thumb.
    void SetUp() override {
        pm.AddNotifier(&recorder);
        bar.SetName(L"bar");
        bar.SetManager(&pm, nullptr, false);
        bar.SetScrollRange(200);
        bar.SetPos({0, 0, 16, 200});
    }
    // x stays at 8, the middle of the 16-pixel bar, so y alone decides which part is hit.
    void Send(int type, int y, WPARAM wParam = 0) {
        TControlEvent event;
        event.type = type;
        event.sender = &bar;
        event.mousePos = {8, y};
        event.wParam = wParam;
        bar.HandleEvent(event);
    }
    // The timer id travels in wParam, as it does in a WM_TIMER message; the bar sees a tick
    // without any waiting.
    void Tick() { Send(EventTimer, 0, CScrollBarUI::kPressTimerId); }
    // Members are destroyed in reverse order, so the bar goes first, while the manager and window
    // it was attached to still exist.
    CPaintManagerUI pm;
    skinuitest::HostWindow host{pm, 100, 300};
    skinuitest::Recorder recorder;
    CScrollBarUI bar;
};

TEST_F(ScrollBarInputTest, HeldArrowStepsOnceThenWaitsFiveTicksThenRepeats) {
    Send(EventButtonDown, 190);  // button 2
    EXPECT_EQ(8, bar.GetScrollPos());
    // The press itself has already made one step of 8. Ticks 1 to 5 change nothing, tick 6 gives
    // 16 and tick 7 gives 24. The eight records expected below are the press plus these seven
    // ticks, including the five that did not move the bar.
    const int expected[] = {8, 8, 8, 8, 8, 16, 24};
    for (int tick = 0; tick < 7; ++tick) {
        Tick();
        EXPECT_EQ(expected[tick], bar.GetScrollPos()) << "tick " << tick + 1;
    }
    Send(EventButtonUp, 190);
    EXPECT_EQ(0u, bar.GetButton2State() & 0x10);
    // Every press and tick tells the window.
    std::vector<skinuitest::TRecord> scrolls(8, {L"notify scroll", L"bar", 0});
    EXPECT_RECORDS(recorder, scrolls);
}

// The state words hold the shared state bits, and painting (which folds the
// enabled state in) keeps a held arrow pushed, so its repeat stays a line step.
TEST_F(ScrollBarInputTest, PaintingKeepsTheStateBitsOfHeldAndDisabledParts) {
    skinuitest::PixelCanvas canvas(16, 200);
    Send(EventButtonDown, 190);  // button 2
    EXPECT_EQ(UINT(StatePushed), bar.GetButton2State() & (StatePushed | StateHot | StateDisabled));
    EXPECT_TRUE(bar.Paint(canvas.GetDC(), {0, 0, 16, 200}, nullptr));
    EXPECT_EQ(UINT(StatePushed), bar.GetButton2State() & (StatePushed | StateHot | StateDisabled));
    // Five ticks of waiting and one repeat take the position from 8 to 16. Had painting lost the
    // pushed bit, the sixth tick would not give this line step.
    for (int tick = 0; tick < 6; ++tick) Tick();
    EXPECT_EQ(16, bar.GetScrollPos());
    Send(EventButtonUp, 190);
    bar.SetEnabled(false);
    EXPECT_TRUE(bar.Paint(canvas.GetDC(), {0, 0, 16, 200}, nullptr));
    const UINT parts[] = {bar.GetButton1State(), bar.GetButton2State(), bar.GetThumbState()};
    // The whole word is compared, without a mask, so a pushed or hot bit left over from the
    // earlier press would fail here too.
    for (UINT state : parts) EXPECT_EQ(UINT(StateDisabled), state);
}

TEST_F(ScrollBarInputTest, ThumbDragMovesOnTicksAndStaysInRange) {
    // Thumb {0,16,16,100}: 84 pixels of travel for 200 units.
    Send(EventButtonDown, 50);
    EXPECT_NE(0u, bar.GetThumbState() & 0x40);
    struct Step {
        int y;
        int before;  // position right after the move: unchanged until the tick
        int after;
    };
    // The press was at y 50, so 92 is 42 pixels down: 42 x 200 / 84 = 100 units. Moving to 0 is 50
    // pixels above the press, about -119 units, and is held at 0.
    const Step steps[] = {
        {92, 0, 100},   // +42 px = +100
        {0, 100, 0},    // back past the start: clamped at 0
        {500, 0, 200},  // far beyond the end: clamped at the range
    };
    for (const Step& step : steps) {
        Send(EventMouseMove, step.y);
        EXPECT_EQ(step.before, bar.GetScrollPos()) << "y " << step.y;
        Tick();
        EXPECT_EQ(step.after, bar.GetScrollPos()) << "y " << step.y;
    }
    Send(EventButtonUp, 500);
    EXPECT_EQ(0u, bar.GetThumbState() & 0x50);
}

TEST_F(ScrollBarInputTest, DragOffsetOfAHugeRangeIsHeldTo32Bits) {
    // With 2^40 units the thumb is 16 pixels long and is pressed at y 24. Moving to 150 is 126 of
    // 152 pixels of travel, far more units than an int can hold, so the position stops at INT_MAX
    // instead of wrapping round.
    bar.SetScrollRange(1LL << 40);
    bar.SetScrollPos(0);
    const RECT thumb = bar.GetThumbRect();
    Send(EventButtonDown, (thumb.top + thumb.bottom) / 2);
    Send(EventMouseMove, 150);
    Tick();
    EXPECT_EQ(INT_MAX, bar.GetScrollPos());
    Send(EventMouseMove, -1000);
    Tick();
    EXPECT_EQ(0, bar.GetScrollPos());
}

// The state words stay 0 here, unlike in the painting test above, because the disabled bit is
// folded in by Paint and this bar is not painted.
TEST_F(ScrollBarInputTest, DisabledBarIgnoresPressesAndHover) {
    bar.SetEnabled(false);
    Send(EventButtonDown, 190);
    Send(EventMouseEnter, 50);
    EXPECT_EQ(0, bar.GetScrollPos());
    EXPECT_EQ(0u, bar.GetButton1State());
    EXPECT_EQ(0u, bar.GetButton2State());
    EXPECT_EQ(0u, bar.GetThumbState());
    EXPECT_RECORDS(recorder, {});
}

TEST(ScrollBarOwnerTest, ArrowOfAnOwnedBarScrollsTheOwner) {
    CPaintManagerUI pm;
    skinuitest::HostWindow host(pm, 200, 200);
    CContainerUI container;
    container.SetAttribute(L"vscrollbar", L"true");
    container.SetScrollStepSize(10);
    container.SetManager(&pm, nullptr, false);
    CScrollBarUI* bar = container.GetVerticalScrollBar();
    ASSERT_NE(nullptr, bar);
    bar->SetVisible(true);
    bar->SetScrollRange(100);
    // At this size button 2 covers y 84 to 100, so the press at y 95 lands on it. The step is then
    // the container's 10, not the 8 an unowned bar takes in the tests above, and owner and bar
    // must end at the same position.
    bar->SetPos({84, 0, 100, 100});
    TControlEvent event;
    event.type = EventButtonDown;
    event.sender = bar;
    event.mousePos = {90, 95};
    bar->HandleEvent(event);
    EXPECT_EQ(10, container.GetScrollPos().cy);
    EXPECT_EQ(10, bar->GetScrollPos());
}

}  // namespace
