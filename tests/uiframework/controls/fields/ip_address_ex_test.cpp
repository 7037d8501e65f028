/*
 * Tests an address field that is edited in place, octet by octet, with no native control involved.
 * Clicks, keys and wheel notches are written as lists of steps, which Play sends to the window;
 * the tests then compare the field's text and its active octet. The active octet is 0 when none is
 * picked and otherwise 1 to 4 from the left. The last test counts pixels in halves of the field's
 * quarters to check where dots, digits and the highlight are painted.
 */
#include "uiframework/controls/ip_address_ex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/uiframework/support/control_window.h"
#include "tests/uiframework/support/message_pump.h"

using namespace SkinUI;
using skinuitest::ControlWindow;
using skinuitest::PixelCanvas;

namespace {

// A 200 x 26 field at the origin: its quarters are 50 wide.
const wchar_t kAddressExSkin[] =
    L"<Window><Font id=\"0\" name=\"Liberation Sans\" size=\"14\"/><VerticalLayout>"
    L"<HorizontalLayout height=\"26\"><IPAddressEx name=\"ip\" width=\"200\" height=\"26\" font=\"0\" "
    L"textpadding=\"0,0,0,0\" bkcolor=\"#FFFFFFFF\" textcolor=\"#FF000000\"/><Control/></HorizontalLayout>"
    L"<Control/></VerticalLayout></Window>";

std::wstring AddressExTextOf(CControlUI* control) { return control->GetText().GetData(); }

// One input step: a click at x, a key, or a wheel notch.
struct Step {
    enum Kind { Click, Key, WheelUp, WheelDown } kind;
    int value;  // x for a click, the virtual key for a key
};
// These helpers let a test write its input as a short script, such as a click at 10 followed by
// keys.
Step At(int x) { return {Step::Click, x}; }
Step Key(int key) { return {Step::Key, key}; }
const Step kWheelUp = {Step::WheelUp, 0};
const Step kWheelDown = {Step::WheelDown, 0};

// Clicks land at y 13, the middle of the 26 high field. The wheel always turns at x 100, whichever
// octet is picked, so the case that picks the fourth octet and then scrolls also shows that the
// picked octet is stepped and not the one under the pointer.
void Play(ControlWindow& window, const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        switch (step.kind) {
        case Step::Click:
            window.MouseMove({step.value, 13});
            window.MouseDown({step.value, 13});
            window.MouseUp({step.value, 13});
            break;
        case Step::Key:
            window.PressKey(static_cast<UINT>(step.value));
            break;
        case Step::WheelUp:
        case Step::WheelDown:
            window.Wheel({100, 13}, step.kind == Step::WheelUp ? 1 : -1);
            break;
        }
    }
}

TEST(IPAddressExTest, NamesAndDefaults) {
    CIPAddressExUI field;
    EXPECT_STREQ(L"IPAddressExUI", field.GetClass());
    // Shares the interface name "IPAddress" although its class name differs, and also answers as
    // an edit.
    EXPECT_EQ(&field, field.GetInterface(L"IPAddress"));
    EXPECT_NE(nullptr, field.GetInterface(L"Edit"));
    // Read-only as an edit control, yet the input tests below change it by keys: the octet editing
    // doesn't depend on this flag.
    EXPECT_TRUE(field.IsReadOnly());
    EXPECT_EQ(std::wstring(L"0.0.0.0"), AddressExTextOf(&field));
    EXPECT_EQ(static_cast<UINT>(InputTabStop | InputSetCursor), field.GetInputFlags());
    // Each octet is clamped to 0 to 255 on its own, so 300 becomes 255 and -4 becomes 0. Setting
    // them picks no octet.
    field.SetOctets(1, 300, -4, 255);
    EXPECT_EQ(std::wstring(L"1.255.0.255"), AddressExTextOf(&field));
    EXPECT_EQ(0, field.GetActiveOctet());
}

// The keys, the wheel and the clicks on a field holding 1.2.3.4; every
// sequence starts from a fresh window.
TEST(IPAddressExTest, InputTable) {
    skinuitest::Watchdog dog(60000, "ip address ex input");
    // Both results are checked, since a key may move the active octet without changing the text,
    // or the reverse.
    struct Case {
        const char* what;
        std::vector<Step> steps;
        const wchar_t* text;
        int active;
    };
    // A quarter includes its right edge: x 50 is still the first octet, 51 the second. The first
    // digit replaces the old value and later ones append, so 4 and 2 over 3 give 42. The third
    // digit ends the octet and moves on, leading zeros included: 0, 0, 9 gives 9. 3, 0, 0 makes
    // 300, held at 255. The fourth octet has no next one, so after 1, 2, 3 the digit 8 starts a
    // new number there. The period and decimal keys move right like the arrow.
    const Case cases[] = {
        // Nothing picked: nothing changes.
        {"up without an octet", {Key(VK_UP)}, L"1.2.3.4", 0},
        {"down without an octet", {Key(VK_DOWN)}, L"1.2.3.4", 0},
        {"delete without an octet", {Key(VK_DELETE)}, L"1.2.3.4", 0},
        {"backspace without an octet", {Key(VK_BACK)}, L"1.2.3.4", 0},
        {"wheel without an octet", {kWheelUp, kWheelDown, kWheelDown}, L"1.2.3.4", 0},
        {"digit without an octet", {Key('7')}, L"1.2.3.4", 0},
        {"left without an octet", {Key(VK_LEFT)}, L"1.2.3.4", 0},
        {"right without an octet picks the first", {Key(VK_RIGHT)}, L"1.2.3.4", 1},
        // Picking by the quarters.
        {"first quarter", {At(10)}, L"1.2.3.4", 1},
        {"end of the first quarter", {At(50)}, L"1.2.3.4", 1},
        {"second quarter", {At(51)}, L"1.2.3.4", 2},
        {"third quarter", {At(150)}, L"1.2.3.4", 3},
        {"right quarter", {At(199)}, L"1.2.3.4", 4},
        // Typing.
        {"300 shows 255", {At(10), Key('3'), Key('0'), Key('0')}, L"255.2.3.4", 2},
        {"three digits move on", {At(60), Key('0'), Key('0'), Key('9')}, L"1.9.3.4", 3},
        {"two digits stay", {At(110), Key('4'), Key('2')}, L"1.2.42.4", 3},
        {"the fourth octet stays", {At(190), Key('1'), Key('2'), Key('3'), Key('8')}, L"1.2.3.8", 4},
        {"keypad digits", {At(10), Key(VK_NUMPAD1), Key(VK_NUMPAD9)}, L"19.2.3.4", 1},
        {"typing on after moving", {At(10), Key('5'), Key(VK_RIGHT), Key('6')}, L"5.6.3.4", 2},
        // Stepping.
        {"up", {At(110), Key(VK_UP), Key(VK_UP)}, L"1.2.5.4", 3},
        {"down", {At(60), Key(VK_DOWN), Key(VK_DOWN), Key(VK_DOWN)}, L"1.0.3.4", 2},
        {"wheel", {At(190), kWheelUp, kWheelUp, kWheelDown}, L"1.2.3.5", 4},
        {"delete", {At(60), Key(VK_DELETE)}, L"1.0.3.4", 2},
        {"backspace", {At(190), Key(VK_BACK)}, L"1.2.3.0", 4},
        // Moving.
        {"left", {At(110), Key(VK_LEFT)}, L"1.2.3.4", 2},
        {"left stops at the first", {At(10), Key(VK_LEFT)}, L"1.2.3.4", 1},
        {"right", {At(10), Key(VK_RIGHT), Key(VK_OEM_PERIOD), Key(VK_DECIMAL)}, L"1.2.3.4", 4},
        {"right stops at the fourth", {At(190), Key(VK_RIGHT)}, L"1.2.3.4", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControlWindow window(kAddressExSkin, 240, 60);
        ASSERT_TRUE(window.IsBuilt());
        CIPAddressExUI* field = window.Find<CIPAddressExUI>(L"ip");
        // Neither this call nor the focus picks an octet, which the cases without one rely on.
        field->SetOctets(1, 2, 3, 4);
        // The keys go to the focused control.
        field->SetFocus();
        Play(window, c.steps);
        EXPECT_EQ(std::wstring(c.text), AddressExTextOf(field));
        EXPECT_EQ(c.active, field->GetActiveOctet());
    }
}

TEST(IPAddressExTest, TheEndsOfAnOctetHold) {
    skinuitest::Watchdog dog(20000, "ip address ex ends");
    ControlWindow window(kAddressExSkin, 240, 60);
    CIPAddressExUI* field = window.Find<CIPAddressExUI>(L"ip");
    field->SetOctets(255, 0, 3, 4);
    // The first octet is already at the top and the second at the bottom, so a step that wrapped
    // round would show as 0 or 255. The clicks also bring the focus the keys need.
    Play(window, {At(10), Key(VK_UP), kWheelUp, At(60), Key(VK_DOWN), kWheelDown});
    EXPECT_EQ(std::wstring(L"255.0.3.4"), AddressExTextOf(field));
    // Losing the focus unpicks the octet.
    window.Find(L"ip")->GetManager()->SetFocus(nullptr);
    EXPECT_EQ(0, field->GetActiveOctet());
    // Disabled: nothing is picked or typed.
    field->SetEnabled(false);
    Play(window, {At(10), Key('9')});
    EXPECT_EQ(0, field->GetActiveOctet());
    // The same text as before: neither losing the focus nor the ignored input touched the octets.
    EXPECT_EQ(std::wstring(L"255.0.3.4"), AddressExTextOf(field));
}

// The dots at the quarters; the octets in the middle of theirs, the picked
// one white on blue.
TEST(IPAddressExTest, PaintsTheOctetsAndThePickedOneOnBlue) {
    skinuitest::Watchdog dog(20000, "ip address ex paint");
    ControlWindow window(kAddressExSkin, 240, 60);
    CIPAddressExUI* field = window.Find<CIPAddressExUI>(L"ip");
    // Ink is whatever is neither the white background nor the highlight blue, with the alpha byte
    // masked off.
    auto ink = [](uint32_t p) { return (p & 0xFFFFFF) != 0xFFFFFF && (p & 0xFFFFFF) != 0x3399FF; };
    {
        SCOPED_TRACE("all zero, nothing picked: only the dots");
        PixelCanvas canvas(240, 60);
        window.PrintTo(canvas);
        // Each quarter is split into halves 25 wide. A dot sits where two quarters meet, at x 50,
        // 100 and 150, so it shows in the left half of all but the first. The right halves stay
        // empty because an address of all zeros is painted without digits.
        for (int q = 0; q < 4; ++q) {
            const int dots = canvas.CountInside({q * 50, 0, q * 50 + 25, 26}, ink);
            if (q == 0) {
                EXPECT_EQ(0, dots);
            } else {
                EXPECT_GT(dots, 0) << q;
            }
            EXPECT_EQ(0, canvas.CountInside({q * 50 + 25, 0, q * 50 + 50, 26}, ink)) << q;
        }
    }
    // Two digits in every octet, centred in its quarter, reach into the right half that is
    // measured below.
    field->SetOctets(10, 20, 30, 40);
    field->SetFocus();
    // x 60 lies in the second quarter, which is index 1 in the loop.
    Play(window, {At(60)});
    PixelCanvas canvas(240, 60);
    window.PrintTo(canvas);
    for (int q = 0; q < 4; ++q) {
        // Only the right half is measured, so the dot at the quarter's left edge can't be counted
        // as a digit.
        const RECT digits = {q * 50 + 25, 0, q * 50 + 50, 26};
        const int blue = canvas.CountColourInside(digits, 0x3399FF);
        if (q == 1) {
            EXPECT_GT(blue, 50);
            EXPECT_GT(canvas.CountColourInside(digits, 0xFFFFFF), 0);
        } else {
            // The other octets keep their dark digits and get no blue, so the highlight stays
            // within the picked quarter.
            EXPECT_GT(canvas.CountInside(digits, ink), 0) << q;
            EXPECT_EQ(0, blue) << q;
        }
    }
}

}  // namespace
