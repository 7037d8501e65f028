/*
 * Checks how a slider turns mouse points into values, values into a thumb position, and which
 * notifications it sends on the way. Most tests build a window around one slider from a skin
 * string, send it mouse or wheel input, and compare the value and the recorded notifications.
 * Tables of cases cover plain ranges, an empty range and one almost as wide as int, where 32-bit
 * arithmetic would overflow. The expected numbers rest on a track 200 long and a thumb 10 long,
 * which leaves the thumb 190 pixels of travel.
 */
#include "uiframework/controls/slider.h"

#include "uiframework/core/controls/control_state.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "tests/support/test_paths.h"
#include "tests/uiframework/support/control_window.h"
#include "tests/uiframework/support/image_writer.h"
#include "tests/uiframework/support/message_pump.h"

using namespace SkinUI;
using skinuitest::ControlWindow;
using skinuitest::PixelCanvas;
using skinuitest::TRecord;

namespace {

// The range is symmetric, so 0 lies exactly in its middle. Its width is 4294967294, more than a
// signed int can hold, so positions and values have to be worked out in a wider type.
const wchar_t kFullRange[] = L"min=\"-2147483647\" max=\"2147483647\"";

// A 200 x 20 horizontal slider at the origin (or 20 x 200 vertical), thumb
// 10 x 10.
std::wstring SliderSkin(const std::wstring& attributes, bool vertical = false) {
    // Only the long side and "hor" differ between the two forms. The thumb size isn't set here, so
    // the tests depend on the default of 10 x 10.
    const std::wstring size = vertical ? L"width=\"20\" height=\"200\" hor=\"false\"" : L"width=\"200\" height=\"20\"";
    return L"<Window><VerticalLayout><HorizontalLayout height=\"" + std::wstring(vertical ? L"200" : L"20") +
           L"\"><Slider name=\"slider\" " + size + L" " + attributes +
           L"/><Control/></HorizontalLayout><Control/></VerticalLayout></Window>";
}

TEST(SliderTest, NamesAndDefaults) {
    CSliderUI slider;
    EXPECT_STREQ(L"SliderUI", slider.GetClass());
    EXPECT_EQ(&slider, slider.GetInterface(L"Slider"));
    EXPECT_NE(nullptr, slider.GetInterface(L"Progress"));
    EXPECT_EQ(static_cast<UINT>(DT_CENTER | DT_SINGLELINE), slider.GetTextStyle());
    EXPECT_EQ(1, slider.GetChangeStep());
    EXPECT_EQ(10, slider.GetThumbSize().cx);
    EXPECT_EQ(10, slider.GetThumbSize().cy);
    EXPECT_FALSE(slider.IsCanSendMove());
    EXPECT_EQ(static_cast<UINT>(InputSetCursor), slider.GetInputFlags());
    slider.SetAttribute(L"thumbsize", L"14,8");
    slider.SetAttribute(L"step", L"7");
    // The value is given in capitals on purpose: the attribute is read without regard to case, and
    // the drag test uses lower case.
    slider.SetAttribute(L"sendmove", L"TRUE");
    EXPECT_EQ(14, slider.GetThumbSize().cx);
    EXPECT_EQ(8, slider.GetThumbSize().cy);
    EXPECT_EQ(7, slider.GetChangeStep());
    EXPECT_TRUE(slider.IsCanSendMove());
    slider.SetEnabled(false);
    EXPECT_EQ(0u, slider.GetInputFlags());
}

// A mouse event may reach a slider before any paint made its range usable:
// an empty range answers its one value instead of dividing by zero.
TEST(SliderTest, AnEventBeforeThePaintWithAnEmptyRange) {
    CSliderUI slider;
    slider.SetMinValue(5);
    slider.SetMaxValue(5);
    // SetPos gives the slider its track without any window or paint, which is all ValueAt needs
    // here.
    slider.SetPos({0, 0, 200, 20}, false);
    EXPECT_EQ(5, slider.ValueAt({3, 10}));
    EXPECT_EQ(5, slider.ValueAt({100, 10}));
    // A range of 5 to 5 acts as 5 to 6. At x = 100 the share is 95 / 190 of 1, which is cut to 0
    // and gives 5; only from x = 195 on is the whole step reached, giving 6.
    EXPECT_EQ(6, slider.ValueAt({199, 10}));
    // A release on its own, with no press before it and no window, is enough to set the value.
    TControlEvent up;
    up.type = EventButtonUp;
    up.mousePos = {199, 10};
    slider.DispatchEvent(up);
    EXPECT_EQ(6, slider.GetValue());
}

// Press and release at a point: the value under it, and "valuechanged".
TEST(SliderTest, AClickSetsTheValueUnderThePoint) {
    skinuitest::Watchdog dog(30000, "slider clicks");
    struct Case {
        const wchar_t* attributes;
        bool vertical;
        int at;  // x, or y for a vertical slider
        int value;
    };
    // Half a thumb is taken off the point, the result is held within 0 to 190, and the fraction is
    // cut: x = 193 in 0 to 100 gives 188 * 100 / 190 = 98. In the full range x = 6 is one pixel of
    // travel, 4294967294 / 190 = 22605091, added to -2147483647. A vertical slider counts from the
    // bottom, so y = 150 gives (195 - 150) * 100 / 190 = 23 and the top is the maximum.
    const Case cases[] = {
        {L"min=\"0\" max=\"100\"", false, 0, 0},
        {L"min=\"0\" max=\"100\"", false, 5, 0},
        {L"min=\"0\" max=\"100\"", false, 6, 0},
        {L"min=\"0\" max=\"100\"", false, 100, 50},
        {L"min=\"0\" max=\"100\"", false, 193, 98},
        {L"min=\"0\" max=\"100\"", false, 195, 100},
        {L"min=\"0\" max=\"100\"", false, 199, 100},
        {kFullRange, false, 0, INT_MIN + 1},
        {kFullRange, false, 6, -2124878556},
        {kFullRange, false, 100, 0},
        {kFullRange, false, 194, 2124878555},
        {kFullRange, false, 199, INT_MAX},
        {L"min=\"5\" max=\"5\"", false, 100, 5},
        {L"min=\"5\" max=\"5\"", false, 199, 6},
        {L"min=\"0\" max=\"100\"", true, 0, 100},
        {L"min=\"0\" max=\"100\"", true, 199, 0},
        {L"min=\"0\" max=\"100\"", true, 100, 50},
        {L"min=\"0\" max=\"100\"", true, 150, 23},
        {kFullRange, true, 2, INT_MAX},
    };
    for (const Case& c : cases) {
        // Copying the wide characters one by one into a narrow string works because the attributes
        // are plain ASCII.
        SCOPED_TRACE(std::string(c.attributes, c.attributes + wcslen(c.attributes)) + " at " + std::to_string(c.at));
        // No row expects the starting value 1, so a click that did nothing would show up as a
        // wrong value.
        ControlWindow window(SliderSkin(std::wstring(c.attributes) + L" value=\"1\"", c.vertical).c_str(), 240, 240);
        ASSERT_TRUE(window.IsBuilt());
        CSliderUI* slider = window.Find<CSliderUI>(L"slider");
        // The focus and window notifications would spoil the exact comparison below. Clearing
        // after that also drops whatever was recorded while the window was being built.
        window.Ignore({L"setfocus", L"killfocus", L"windowinit", L"windowsize"});
        window.Notes().Clear();
        const POINT pt = c.vertical ? POINT{10, c.at} : POINT{c.at, 10};
        window.MouseMove(pt);
        window.MouseDown(pt);
        // The press captures the slider and the release lets it go; in between, the wheel has no
        // effect on the value.
        EXPECT_NE(0u, slider->GetButtonState() & StateCaptured);
        window.MouseUp(pt);
        EXPECT_EQ(0u, slider->GetButtonState() & StateCaptured);
        EXPECT_EQ(c.value, slider->GetValue());
        EXPECT_RECORDS(window.Notes(), {{L"notify valuechanged", L"slider", 0}});
    }
}

// Each notch moves the value by the step inside the range; a step that would
// leave the range (or wrap round a full int range) leaves the value.
// "valuechanged" follows every notch.
TEST(SliderTest, TheWheelStepsInsideTheRange) {
    skinuitest::Watchdog dog(30000, "slider wheel");
    struct Case {
        const wchar_t* attributes;
        std::vector<bool> notches;  // true: up
        int value;
    };
    // A step is taken whole or not at all, never cut to the limit: 95 + 10 = 105 leaves the value
    // at 95 rather than 100, while 90 reaches 100 on the first notch and then stays. With a step
    // of 2147483647 the second notch up would overflow an int, so the sum has to be checked before
    // it is stored. The 5 to 5 range again acts as 5 to 6 and takes one step of 1.
    const Case cases[] = {
        {L"min=\"0\" max=\"100\" step=\"10\" value=\"50\"", {true}, 60},
        {L"min=\"0\" max=\"100\" step=\"10\" value=\"50\"", {false, false}, 30},
        {L"min=\"0\" max=\"100\" step=\"10\" value=\"95\"", {true}, 95},
        {L"min=\"0\" max=\"100\" step=\"10\" value=\"90\"", {true, true, true}, 100},
        {L"min=\"0\" max=\"100\" step=\"10\" value=\"5\"", {false}, 5},
        {L"min=\"-2147483647\" max=\"2147483647\" step=\"10\" value=\"2147483647\"", {true}, INT_MAX},
        {L"min=\"-2147483647\" max=\"2147483647\" step=\"10\" value=\"-2147483647\"", {false}, INT_MIN + 1},
        {L"min=\"-2147483647\" max=\"2147483647\" step=\"2147483647\" value=\"0\"", {true, true}, INT_MAX},
        {L"min=\"-2147483647\" max=\"2147483647\" step=\"2147483647\" value=\"0\"", {false, false}, INT_MIN + 1},
        {L"min=\"5\" max=\"5\" value=\"5\"", {true, true}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.attributes, c.attributes + wcslen(c.attributes)));
        ControlWindow window(SliderSkin(c.attributes).c_str(), 240, 60);
        ASSERT_TRUE(window.IsBuilt());
        CSliderUI* slider = window.Find<CSliderUI>(L"slider");
        window.Ignore({L"setfocus", L"killfocus", L"windowinit", L"windowsize"});
        window.Notes().Clear();
        for (bool up : c.notches) window.Wheel({100, 10}, up ? 1 : -1);
        EXPECT_EQ(c.value, slider->GetValue());
        // One record is expected for each notch, including those that left the value alone.
        EXPECT_RECORDS(window.Notes(),
                       std::vector<TRecord>(c.notches.size(), TRecord{L"notify valuechanged", L"slider", 0}));
    }
}

// While the button is down the wheel changes nothing but still reports.
TEST(SliderTest, TheWheelLeavesACapturedSliderAlone) {
    skinuitest::Watchdog dog(20000, "slider wheel captured");
    ControlWindow window(SliderSkin(L"min=\"0\" max=\"100\" step=\"10\"").c_str(), 240, 60);
    ASSERT_TRUE(window.IsBuilt());
    CSliderUI* slider = window.Find<CSliderUI>(L"slider");
    window.MouseMove({100, 10});
    window.MouseDown({100, 10});
    // The press alone has already moved the value to 50, before any release, so the wheel below
    // has a known value to leave alone.
    ASSERT_EQ(50, slider->GetValue());
    window.Ignore({L"setfocus", L"killfocus", L"windowinit", L"windowsize"});
    window.Notes().Clear();
    window.Wheel({100, 10}, 1);
    EXPECT_EQ(50, slider->GetValue());
    EXPECT_RECORDS(window.Notes(), {{L"notify valuechanged", L"slider", 0}});
    window.MouseUp({100, 10});
}

// A drag follows the mouse; "movevaluechanged" only with "sendmove".
TEST(SliderTest, DraggingReportsMovesOnlyWhenAsked) {
    skinuitest::Watchdog dog(20000, "slider drag");
    for (bool sendMove : {false, true}) {
        SCOPED_TRACE(sendMove);
        // With a range of 0 to 190 one pixel of travel is one unit, so the value is simply x less
        // half the thumb: x = 40 gives 35.
        ControlWindow window(
            SliderSkin(std::wstring(L"min=\"0\" max=\"190\" sendmove=\"") + (sendMove ? L"true" : L"false") + L"\"")
                .c_str(),
            240, 60);
        ASSERT_TRUE(window.IsBuilt());
        CSliderUI* slider = window.Find<CSliderUI>(L"slider");
        window.Ignore({L"setfocus", L"killfocus", L"windowinit", L"windowsize"});
        window.MouseMove({20, 10});
        window.MouseDown({20, 10});
        // Cleared after the press, so that only the moves and the release are counted.
        window.Notes().Clear();
        for (int x : {40, 60, 80}) {
            window.MouseMove({x, 10});
            EXPECT_EQ(x - 5, slider->GetValue());
        }
        window.MouseUp({80, 10});
        // Moving the real cursor may bring a move of its own: count what came.
        const std::vector<TRecord>& records = window.Notes().Records();
        // Must come first: back() and size() - 1 below need at least one record.
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(L"notify valuechanged", records.back().what);
        const size_t moves = records.size() - 1;
        if (sendMove) {
            EXPECT_GE(moves, 3u);
        } else {
            EXPECT_EQ(0u, moves);
        }
        for (size_t i = 0; i < moves; ++i) EXPECT_EQ(L"notify movevaluechanged", records[i].what);
    }
}

// The thumb is drawn where the value puts it, in its state's image, also for
// values far apart in a full int range.
TEST(SliderTest, TheThumbIsDrawnAtTheValue) {
    skinuitest::Watchdog dog(20000, "slider thumb");
    testsupport::ScratchDir dir;
    const std::wstring normal = dir.File(L"thumb.png");
    const std::wstring hot = dir.File(L"hot.png");
    ASSERT_TRUE(testsupport::WriteFileBytes(normal, skinuitest::EncodePng(skinuitest::RgbaImage(10, 10, 0xFFFF0000u))));
    ASSERT_TRUE(testsupport::WriteFileBytes(hot, skinuitest::EncodePng(skinuitest::RgbaImage(10, 10, 0xFF00FF00u))));
    struct Case {
        const wchar_t* range;
        int value;
        int left;
    };
    // The left edge is the value's share of the 190 pixels of travel: 50 of 100 gives 95, and so
    // does 0 in the full range. The maximum gives 190, where the thumb ends flush with the track
    // at 200.
    const Case cases[] = {
        {L"min=\"0\" max=\"100\"", 50, 95},
        {L"min=\"0\" max=\"100\"", 100, 190},
        {kFullRange, 0, 95},
        {kFullRange, INT_MAX, 190},
        {kFullRange, INT_MIN + 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The dark background is neither red nor green, so the colours counted below can come only
        // from the two thumb images.
        const std::wstring skin = SliderSkin(std::wstring(c.range) + L" value=\"" + std::to_wstring(c.value) +
                                             L"\" bkcolor=\"#FF202020\" thumbimage=\"file='" + normal +
                                             L"'\" thumbhotimage=\"file='" + hot + L"'\"");
        ControlWindow window(skin.c_str(), 240, 60);
        ASSERT_TRUE(window.IsBuilt());
        CSliderUI* slider = window.Find<CSliderUI>(L"slider");
        const RECT thumb = slider->GetThumbRect();
        EXPECT_EQ(c.left, thumb.left);
        // The thumb is centred across the track: (20 - 10) / 2 = 5.
        EXPECT_EQ(5, thumb.top);
        PixelCanvas canvas(240, 60);
        window.PrintTo(canvas);
        // All 10 x 10 = 100 pixels must be red, so a thumb drawn even one pixel off its rectangle
        // fails.
        EXPECT_EQ(100, canvas.CountColourInside(thumb, 0xFF0000));
        EXPECT_EQ(0, canvas.CountColourInside({0, 0, 200, 20}, 0x00FF00));
        // Over the thumb it turns hot.
        window.MouseMove({thumb.left + 5, 10});
        EXPECT_NE(0u, slider->GetButtonState() & StateHot);
        window.PrintTo(canvas);
        EXPECT_EQ(100, canvas.CountColourInside(thumb, 0x00FF00));
    }
}

}  // namespace
