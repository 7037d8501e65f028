/*
 * Drives a button inside a test window with pointer and key input, then checks the notifications
 * it sends, its state flags, and the state images and colours it paints. Script is the shared
 * driver: it turns a list of steps into input at the centres of the controls named "btn" and
 * "rest", so a skin used with it has to contain both. The click tests clear the window's notes
 * after setup and compare what the steps added, while the painting tests print the window to a
 * canvas and count pixels. One test uses a button with no window at all, to check flags and
 * attributes alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_paths.h"
#include "tests/uiframework/support/control_window.h"
#include "tests/uiframework/support/image_writer.h"
#include "tests/uiframework/support/message_pump.h"
#include "uiframework/controls/button.h"

using namespace SkinUI;
using skinuitest::ControlWindow;
using skinuitest::PixelCanvas;
using skinuitest::TRecord;

namespace {

// A button at the top left and a plain control beside it to press or
// release on instead.
const wchar_t kButtonSkin[] =
    L"<Window><HorizontalLayout>"
    L"<Button name=\"btn\" width=\"100\" height=\"40\" text=\"Go\"/>"
    L"<Control name=\"rest\"/>"
    L"</HorizontalLayout></Window>";

// "In" steps aim at the centre of the button and "Out" steps at the centre of the control beside
// it. The key steps carry no position, so their effect depends on the focus rather than on the
// pointer.
enum StepKind { kDownIn, kDownOut, kMoveIn, kMoveOut, kUpIn, kUpOut, kSpace, kEnter, kOtherKey };

// Plays the steps in order. A press moves the pointer to its target first, but a release does not,
// so a drag has to spell out the move: kDownIn, kMoveOut, kUpOut.
void Script(ControlWindow& window, const std::vector<StepKind>& steps) {
    // Both points are taken once, before any step runs. A step that changes the layout or hides
    // "rest" therefore does not shift the targets of later steps.
    const POINT in = window.CenterOf(L"btn");
    const POINT out = window.CenterOf(L"rest");
    for (StepKind step : steps) {
        switch (step) {
        case kDownIn: window.MouseMove(in); window.MouseDown(in); break;
        case kDownOut: window.MouseMove(out); window.MouseDown(out); break;
        case kMoveIn: window.MouseMove(in); break;
        case kMoveOut: window.MouseMove(out); break;
        case kUpIn: window.MouseUp(in); break;
        case kUpOut: window.MouseUp(out); break;
        case kSpace: window.PressKey(VK_SPACE); break;
        case kEnter: window.PressKey(VK_RETURN); break;
        case kOtherKey: window.PressKey('A'); break;
        }
    }
}

TEST(ButtonTest, ClicksComeFromPressAndReleaseInsideOrFromKeys) {
    skinuitest::Watchdog dog(30000, "button clicks");
    enum Condition { kEnabled, kDisabled, kHidden, kKeyboardOff };
    struct Case {
        const char* what;
        Condition condition;
        std::vector<StepKind> steps;
        // The exact number of click notifications expected, which is also the length of the list
        // compared below.
        int clicks;
    };
    const Case cases[] = {
        {"press and release inside", kEnabled, {kDownIn, kUpIn}, 1},
        {"out and back in before release", kEnabled, {kDownIn, kMoveOut, kMoveIn, kUpIn}, 1},
        {"released outside", kEnabled, {kDownIn, kMoveOut, kUpOut}, 0},
        {"pressed outside, released inside", kEnabled, {kDownOut, kMoveIn, kUpIn}, 0},
        {"space with focus", kEnabled, {kSpace}, 1},
        {"enter with focus", kEnabled, {kEnter}, 1},
        {"another key", kEnabled, {kOtherKey}, 0},
        {"two clicks", kEnabled, {kDownIn, kUpIn, kDownIn, kUpIn}, 2},
        {"disabled", kDisabled, {kDownIn, kUpIn, kSpace}, 0},
        {"hidden", kHidden, {kDownIn, kUpIn, kSpace}, 0},
        {"keyboard off: keys do nothing", kKeyboardOff, {kSpace, kEnter}, 0},
        {"keyboard off: the mouse still clicks", kKeyboardOff, {kDownIn, kUpIn}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own window, so focus, capture or a pressed state left by one case
        // cannot affect the next.
        ControlWindow window(kButtonSkin, 300, 60);
        ASSERT_TRUE(window.IsBuilt());
        CButtonUI* button = window.Find<CButtonUI>(L"btn");
        ASSERT_NE(nullptr, button);
        // The key cases need the focus. It is set before the condition is applied, while the
        // button is still enabled and visible.
        button->SetFocus();
        if (c.condition == kDisabled) button->SetEnabled(false);
        if (c.condition == kHidden) button->SetVisible(false);
        if (c.condition == kKeyboardOff) button->SetKeyboardEnabled(false);
        // Setup produces notes of its own. Clearing them here means the comparison sees only what
        // the steps caused.
        window.Ignore({L"setfocus", L"killfocus", L"windowinit", L"windowsize"});
        window.Notes().Clear();
        Script(window, c.steps);
        // Two clicks give two equal records and zero gives an empty list, so a missing click, an
        // extra one or another notification that is not ignored fails the case.
        EXPECT_RECORDS(window.Notes(), std::vector<TRecord>(c.clicks, TRecord{L"notify click", L"btn", 0}));
        // Turning the keyboard off does not stop Activate; only the disabled and hidden buttons
        // refuse it. The call comes after the notes were compared, so nothing it sends can disturb
        // the click count.
        EXPECT_EQ(c.condition != kDisabled && c.condition != kHidden, button->Activate());
        // Nothing is left pressed or captured.
        EXPECT_EQ(0u, button->GetButtonState() & (StatePushed | StateCaptured));
    }
}

TEST(ButtonTest, RichEventsAndTheBoundTabPage) {
    skinuitest::Watchdog dog(20000, "button rich events");
    for (bool rich : {false, true}) {
        SCOPED_TRACE(rich ? "rich events" : "plain");
        std::wstring skin =
            L"<Window><HorizontalLayout>"
            L"<Button name=\"btn\" width=\"100\" height=\"40\" bindtablayoutname=\"tabs\" bindtabindex=\"1\" "
            L"richevent=\"";
        skin += rich ? L"true" : L"false";
        skin += L"\"/><TabLayout name=\"tabs\"><Control name=\"rest\"/><Control/></TabLayout>"
                L"</HorizontalLayout></Window>";
        ControlWindow window(skin.c_str(), 300, 60);
        ASSERT_TRUE(window.IsBuilt());
        window.Ignore({L"setfocus", L"killfocus", L"windowinit", L"windowsize"});
        window.Notes().Clear();
        // The opening kMoveOut puts the pointer elsewhere, so that the next move really enters the
        // button. The click switches away from the page holding "rest", yet the last move still
        // works because Script took its point beforehand.
        Script(window, {kMoveOut, kMoveIn, kDownIn, kUpIn, kMoveOut});
        // Order matters here: the click comes before the page change it causes, and the leave
        // comes last. Without rich events only those middle two remain.
        std::vector<TRecord> expected;
        if (rich) expected.push_back({L"notify mouseenter", L"btn", 0});
        if (rich) expected.push_back({L"notify buttondown", L"btn", 0});
        expected.push_back({L"notify click", L"btn", 0});
        expected.push_back(TRecord::WithLParam(L"notify tabselect", L"tabs", 1, 0));
        if (rich) expected.push_back({L"notify mouseleave", L"btn", 0});
        EXPECT_RECORDS(window.Notes(), expected);
    }
}

TEST(ButtonTest, EnablingResetsTheState) {
    CButtonUI button;
    EXPECT_EQ(static_cast<UINT>(DT_SINGLELINE | DT_VCENTER | DT_CENTER), button.GetTextStyle());
    EXPECT_EQ(static_cast<UINT>(InputSetCursor | InputTabStop), button.GetInputFlags());
    // Disabling leaves StateDisabled as the sole state flag and drops InputSetCursor, but keeps
    // InputTabStop.
    button.SetEnabled(false);
    EXPECT_EQ(static_cast<UINT>(StateDisabled), button.GetButtonState());
    EXPECT_EQ(static_cast<UINT>(InputTabStop), button.GetInputFlags());
    button.SetEnabled(true);
    EXPECT_EQ(0u, button.GetButtonState());
    // A negative index is not kept as given: -3 reads back as -1.
    button.SetAttribute(L"bindtabindex", L"-3");
    EXPECT_EQ(-1, button.GetBindTabIndex());
    button.SetAttribute(L"focuedfont", L"2");
    EXPECT_EQ(2, button.GetFocusedFont());
    button.SetAttribute(L"hotbkcolor", L"#FF010203");
    EXPECT_EQ(0xFF010203u, button.GetHotBkColor());
    // An image is set first, so the empty result shows that SetNormalImage cleared it.
    button.SetAttribute(L"normalimage", L"a.png");
    button.SetNormalImage(L"");
    EXPECT_STREQ(L"", button.GetNormalImage());
    EXPECT_NE(nullptr, button.GetInterface(L"label"));
    EXPECT_EQ(&button, button.GetInterface(L"Button"));
}

// A strip of count 10 x 10 columns in red, green, blue and yellow.
const uint32_t kColumnColours[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};

// The column is x / 10, so x = 25 falls in column 2, blue. There are four colours, so count must
// not exceed 4. The count is part of the file name, and writing the same count again reuses the
// same path.
std::wstring WriteStrip(const testsupport::ScratchDir& dir, int count) {
    skinuitest::RgbaImage strip(10 * count, 10, 0);
    for (int x = 0; x < 10 * count; ++x)
        for (int y = 0; y < 10; ++y) strip.Set(x, y, kColumnColours[x / 10]);
    const std::wstring path = dir.File(L"strip" + std::to_wstring(count) + L".png");
    EXPECT_TRUE(testsupport::WriteFileBytes(path, skinuitest::EncodePng(strip)));
    return path;
}

// How many pixels of the rectangle have exactly the colour (alpha ignored).
TEST(ButtonTest, StateImagesAreCutFromTheStrip) {
    skinuitest::Watchdog dog(30000, "button state images");
    testsupport::ScratchDir dir;
    enum State { kNormal, kHot, kPushed, kDisabled };
    struct Case {
        int count;
        State state;
        int column;  // -1: no image drawn
    };
    // For example, a pushed button with four states shows column 2, cut from x = 20 to 30, so it
    // must be entirely blue.
    const Case cases[] = {
        {4, kNormal, 0}, {4, kHot, 1}, {4, kPushed, 2}, {4, kDisabled, 3},
        {3, kPushed, 2}, {3, kDisabled, 0},  // no disabled column: the normal one
        {2, kHot, 1},    {2, kPushed, 1},    // two states: pushed shows the hot column
        {1, kHot, 0},    {1, kPushed, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("count " + std::to_string(c.count) + ", state " + std::to_string(c.state));
        const std::wstring strip = WriteStrip(dir, c.count);
        const std::wstring skin = L"<Window><HorizontalLayout><Button name=\"btn\" width=\"40\" height=\"20\" "
                                  L"stateimage=\"file='" + strip + L"'\" statecount=\"" +
                                  std::to_wstring(c.count) + L"\"/><Control name=\"rest\"/></HorizontalLayout></Window>";
        ControlWindow window(skin.c_str(), 100, 20);
        ASSERT_TRUE(window.IsBuilt());
        CButtonUI* button = window.Find<CButtonUI>(L"btn");
        if (c.state == kHot) Script(window, {kMoveIn});
        if (c.state == kPushed) Script(window, {kDownIn});
        if (c.state == kDisabled) button->SetEnabled(false);
        PixelCanvas canvas(100, 20);
        window.PrintTo(canvas);
        const RECT rc = button->GetPos();
        const uint32_t expected = kColumnColours[c.column];
        // The 10 x 10 column is stretched over the whole 40 x 20 button, so all 800 pixels must
        // match exactly. Colour bleeding in from a neighbouring column would lower the count.
        EXPECT_EQ(40 * 20, canvas.CountColourInside(rc, expected)) << std::hex << canvas.At(20, 10);
        EXPECT_EQ(0, canvas.CountDifferentOutside(rc, PixelCanvas::kSentinel));
        // Releases the button before its window goes out of scope.
        if (c.state == kPushed) Script(window, {kUpIn});
    }
    // The cut descriptions name the strip's file and its columns.
    const std::wstring strip = WriteStrip(dir, 4);
    ControlWindow window((L"<Window><HorizontalLayout><Button name=\"btn\" width=\"40\" height=\"20\" stateimage=\"file='" +
                          strip + L"' dest='0,0,40,20'\" statecount=\"4\"/></HorizontalLayout></Window>").c_str(),
                         100, 20);
    CButtonUI* button = window.Find<CButtonUI>(L"btn");
    ASSERT_NE(nullptr, button);
    // Hot is column 1, hence source x from 10 to 20, and the dest given in the skin is carried
    // over. Disabled is column 3, from 30 to 40.
    EXPECT_EQ(L"res='" + strip + L"' restype='' dest='0,0,40,20' source='10,0,20,10'",
              std::wstring(button->GetHotImage()));
    EXPECT_EQ(L"res='" + strip + L"' restype='' dest='0,0,40,20' source='30,0,40,10'",
              std::wstring(button->GetDisabledImage()));
    // A new strip is cut again.
    button->SetStateImage((L"file='" + strip + L"'").c_str());
    window.Paint();
    EXPECT_EQ(L"res='" + strip + L"' restype='' dest='0,0,0,0' source='0,0,10,10'",
              std::wstring(button->GetNormalImage()));
}

TEST(ButtonTest, StateColoursFollowTheState) {
    skinuitest::Watchdog dog(20000, "button state colours");
    ControlWindow window(
        L"<Window><Font id=\"0\" name=\"Liberation Sans\" size=\"24\" bold=\"true\"/><HorizontalLayout>"
        L"<Button name=\"btn\" width=\"100\" height=\"40\" text=\"MM\" font=\"0\" bkcolor=\"#FF101010\" "
        L"hotbkcolor=\"#FF202020\" pushedbkcolor=\"#FF303030\" disabledbkcolor=\"#FF404040\" textcolor=\"#FFC00000\" "
        L"hottextcolor=\"#FF00C000\" pushedtextcolor=\"#FF0000C0\"/>"
        L"<Control name=\"rest\"/></HorizontalLayout></Window>",
        200, 40);
    ASSERT_TRUE(window.IsBuilt());
    CButtonUI* button = window.Find<CButtonUI>(L"btn");
    const RECT rc = button->GetPos();
    struct Check {
        const char* what;
        uint32_t background;
        uint32_t text;
    };
    // The background is sampled one pixel in from the corner, clear of the centred text. Smoothed
    // glyph edges blend with the background, so the text check asks only for more than 10 pixels
    // of the pure colour, which the large bold letters provide.
    auto expectLook = [&](const Check& check) {
        SCOPED_TRACE(check.what);
        PixelCanvas canvas(200, 40);
        window.PrintTo(canvas);
        EXPECT_EQ(check.background & 0xFFFFFF, canvas.At(rc.left + 1, rc.top + 1) & 0xFFFFFF);
        EXPECT_GT(canvas.CountColourInside(rc, check.text), 10);
    };
    // All the checks share one window, and each relies on the state the previous steps left, so
    // their order cannot be changed freely.
    expectLook({"normal", 0xFF101010, 0xFFC00000});
    Script(window, {kMoveIn});
    expectLook({"hot", 0xFF202020, 0xFF00C000});
    Script(window, {kDownIn});
    expectLook({"pushed", 0xFF303030, 0xFF0000C0});
    Script(window, {kUpIn});
    // The pointer is still over the button after the release, so it returns to the hot look, not
    // the normal one.
    expectLook({"released inside", 0xFF202020, 0xFF00C000});
    button->SetEnabled(false);
    // The skin sets no disabled text colour, so the manager's default is expected, while the
    // disabled background still comes from the skin.
    expectLook({"disabled", 0xFF404040, window.Manager().GetDefaultDisabledColor()});
}

}  // namespace
