/*
 * Tests the hot key field, first as a bare object and then in a live window, where a click opens a
 * native hot key control over it. The live tests feed that control posted key presses or control
 * messages, then read the result back from the field as text, virtual key, modifiers and recorded
 * notifications. Expected texts are built from the running machine's keyboard layout instead of
 * fixed words, so they hold in other languages. The last test leaves typing aside and samples the
 * colour the field paints in each state.
 */
#include "uiframework/controls/hot_key.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_paths.h"
#include "tests/uiframework/support/control_window.h"
#include "tests/uiframework/support/image_writer.h"
#include "tests/uiframework/support/message_pump.h"
#include "uiframework/controls/hot_key_wnd.h"

using namespace SkinUI;
using skinuitest::ControlWindow;
using skinuitest::PixelCanvas;
using skinuitest::TRecord;

namespace {

// The native background is pure green so that the painting test can count it apart from the text.
const wchar_t kHotKeySkin[] =
    L"<Window><VerticalLayout inset=\"10,10,10,10\"><HorizontalLayout height=\"28\">"
    L"<HotKey name=\"key\" width=\"200\" height=\"28\" nativebkcolor=\"#FF00FF00\"/><Control/></HorizontalLayout>"
    L"<Control/></VerticalLayout></Window>";

// What the keyboard layout calls the key with the given scan code.
std::wstring LayoutName(UINT virtualKey, bool extended) {
    // The mapped scan code doesn't tell an arrow from the keypad key that shares it, so the caller
    // has to say which one is meant.
    const UINT scan = ::MapVirtualKeyExW(virtualKey, MAPVK_VK_TO_VSC, ::GetKeyboardLayout(0));
    wchar_t name[300] = {};
    // The call expects the layout of a key message's lParam: scan code from bit 16, extended flag
    // in bit 24. Left has scan code 0x4B, so 0x004B0000 names the keypad key and 0x014B0000 the
    // arrow.
    const int length = ::GetKeyNameTextW(static_cast<LONG>((scan << 16) | (extended ? 1u << 24 : 0u)), name, 300);
    // A key without a name gives length 0 and so an empty string.
    return std::wstring(name, length > 0 ? length : 0);
}

// Returns a copy, so a text taken while the control is open can still be compared after it has
// closed.
std::wstring HotKeyTextOf(CControlUI* control) { return control->GetText().GetData(); }

// A window with the field clicked open.
struct OpenHotKey {
    ControlWindow window{kHotKeySkin, 260, 60};
    CHotKeyUI* field = nullptr;
    // Stays null when the click opened nothing, so tests assert it first. It isn't updated later:
    // after a close it still holds the old handle, which is what lets a test ask whether that
    // window is gone.
    HWND control = nullptr;

    // The order matters. Focus and window notifications are ignored before the click that would
    // cause them, and the notes are cleared last, so the exact comparisons in the tests see only
    // what the test itself sets off.
    OpenHotKey() {
        field = window.Find<CHotKeyUI>(L"key");
        window.Ignore({L"setfocus", L"killfocus", L"windowinit", L"windowsize"});
        window.Click(L"key");
        if (field->GetNativeWindow() != nullptr) control = field->GetNativeWindow()->GetHWND();
        window.Notes().Clear();
    }
    // A key press as the keyboard sends it, with its scan code.
    void KeyDown(UINT key) {
        // The low word of lParam is the repeat count, 1, and the scan code starts at bit 16. No
        // key-up follows, so a modifier sent first still counts for the next key: Ctrl and then K
        // arrive as Ctrl + K.
        const UINT scan = ::MapVirtualKeyW(key, MAPVK_VK_TO_VSC);
        ::PostMessageW(control, WM_KEYDOWN, key, static_cast<LPARAM>(1u | (scan << 16)));
        // The message is only posted; without pumping, the checks would run before the control has
        // seen the key.
        skinuitest::PumpMessages();
    }
};

TEST(HotKeyTest, NamesAndDefaults) {
    CHotKeyUI field;
    EXPECT_STREQ(L"HotKeyUI", field.GetClass());
    EXPECT_EQ(&field, field.GetInterface(L"HotKey"));
    // Interface names are matched with their case.
    EXPECT_EQ(nullptr, field.GetInterface(L"hotkey"));
    EXPECT_NE(nullptr, field.GetInterface(L"Label"));
    EXPECT_EQ(static_cast<UINT>(InputTabStop | InputSetCursor), field.GetInputFlags());
    EXPECT_EQ(0xFFFFFFFFu, field.GetBkColor());
    EXPECT_EQ(0xFFFFFFFFu, field.GetNativeBkColor());
    const RECT padding = field.GetTextPadding();
    EXPECT_EQ(4, padding.left);
    EXPECT_EQ(3, padding.top);
    EXPECT_TRUE(field.GetText().IsEmpty());
    field.SetAttribute(L"nativebkcolor", L"#FF102030");
    EXPECT_EQ(0xFF102030u, field.GetNativeBkColor());
}

// The modifiers in the order Ctrl, Shift, Alt, joined by " + ", then the
// key; the arrows and the other keys of the extended set by their own names.
TEST(HotKeyTest, TheShortcutInTheLayoutsKeyNames) {
    const std::wstring sep = L" + ";
    struct Case {
        WORD key;
        WORD modifiers;
        std::wstring text;
    };
    // No case sets HOTKEYF_EXT, yet the arrows, Home and Delete are expected under their extended
    // names, so the formatter must know those keys by itself. The modifiers are bits, so their
    // order in the text can't come from the caller. Key 0 without modifiers gives an empty text
    // with no stray separator.
    const Case cases[] = {
        {'K', HOTKEYF_CONTROL | HOTKEYF_SHIFT | HOTKEYF_ALT,
         LayoutName(VK_CONTROL, false) + sep + LayoutName(VK_SHIFT, false) + sep + LayoutName(VK_MENU, false) + sep +
             LayoutName('K', false)},
        {'K', HOTKEYF_ALT | HOTKEYF_CONTROL, LayoutName(VK_CONTROL, false) + sep + LayoutName(VK_MENU, false) + sep +
                                                 LayoutName('K', false)},
        {VK_F5, 0, LayoutName(VK_F5, false)},
        {VK_LEFT, HOTKEYF_SHIFT, LayoutName(VK_SHIFT, false) + sep + LayoutName(VK_LEFT, true)},
        {VK_UP, 0, LayoutName(VK_UP, true)},
        {VK_RIGHT, 0, LayoutName(VK_RIGHT, true)},
        {VK_DOWN, 0, LayoutName(VK_DOWN, true)},
        {VK_HOME, 0, LayoutName(VK_HOME, true)},
        {VK_DELETE, 0, LayoutName(VK_DELETE, true)},
        {0, 0, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(c.text, std::wstring(CHotKeyUI::FormatHotKey(c.key, c.modifiers).GetData()));
    }
    // The table compares two texts that both come from the layout, so two empty names would match.
    // This pins the helper itself to a known name.
    EXPECT_EQ(std::wstring(L"K"), LayoutName('K', false));
    // The arrows' own names are not the keypad's.
    EXPECT_NE(LayoutName(VK_LEFT, false), LayoutName(VK_LEFT, true));
}

// Keys typed into the open control come back as the field's shortcut and
// text, each change with "textchanged"; Enter sends "return".
TEST(HotKeyTest, TheControlReportsEveryChange) {
    skinuitest::Watchdog dog(20000, "hot key typing");
    OpenHotKey f;
    ASSERT_NE(nullptr, f.control);
    EXPECT_TRUE(::IsWindowVisible(f.control));
    EXPECT_EQ(f.control, ::GetFocus());
    f.KeyDown(VK_CONTROL);
    f.KeyDown('K');
    EXPECT_EQ('K', f.field->GetVirtualKey());
    EXPECT_EQ(HOTKEYF_CONTROL, f.field->GetModifiers());
    EXPECT_EQ(std::wstring(CHotKeyUI::FormatHotKey('K', HOTKEYF_CONTROL).GetData()), HotKeyTextOf(f.field));
    // The number of changes is left open, since Ctrl alone may already be reported as one. The
    // list must not be empty, though, or the loop below would pass without checking anything.
    ASSERT_FALSE(f.window.Notes().Records().empty());
    for (const TRecord& r : f.window.Notes().Records()) EXPECT_EQ(L"notify textchanged", r.what);
    // Cleared so that the next comparison also proves that Enter is not taken as a new shortcut,
    // which would add a "textchanged".
    f.window.Notes().Clear();
    f.KeyDown(VK_RETURN);
    EXPECT_RECORDS(f.window.Notes(), {{L"notify return", L"key", 0}});
}

// The open control paints itself: the native background colour and the
// shortcut in the field's text colour.
TEST(HotKeyTest, TheControlPaintsTheShortcutOnItsColour) {
    skinuitest::Watchdog dog(20000, "hot key painting");
    OpenHotKey f;
    ASSERT_NE(nullptr, f.control);
    // Set through the field while the control is open, so the new shortcut has to reach the
    // control. Invalidating and updating then paint it at once, before the pixels are copied.
    f.field->SetHotKey(VK_F9, HOTKEYF_CONTROL);
    ::InvalidateRect(f.control, nullptr, TRUE);
    ::UpdateWindow(f.control);
    RECT client = {};
    ::GetClientRect(f.control, &client);
    PixelCanvas canvas(client.right, client.bottom);
    // Copies from the control's own device context, so the pixels are those the control painted
    // and not the field beneath it.
    HDC window = ::GetDC(f.control);
    ::BitBlt(canvas.GetDC(), 0, 0, client.right, client.bottom, window, 0, 0, SRCCOPY);
    ::ReleaseDC(f.control, window);
    const RECT all = {0, 0, client.right, client.bottom};
    const int green = canvas.CountColourInside(all, 0x00FF00);
    // The mask drops the alpha byte. Only pure black counts; smoothed glyph edges don't, which is
    // why the bound below is low.
    const int dark = canvas.CountInside(all, [](uint32_t p) { return (p & 0xFFFFFF) == 0; });
    // For a client area of 200 by 28 this asks for more than 2800 green pixels.
    EXPECT_GT(green, client.right * client.bottom / 2);
    EXPECT_GT(dark, 10);
}

// The control cleared (as when the user removes the key): the text empties
// and the modifiers go.
TEST(HotKeyTest, ClearingTheKeyEmptiesTheText) {
    skinuitest::Watchdog dog(20000, "hot key clearing");
    OpenHotKey f;
    ASSERT_NE(nullptr, f.control);
    // Gives the field a key and a modifier to lose. The control is then set to key 0 with Alt
    // still on, and the change notification is sent to the parent window by hand.
    f.field->SetHotKey('Q', HOTKEYF_ALT);
    EXPECT_EQ(std::wstring(CHotKeyUI::FormatHotKey('Q', HOTKEYF_ALT).GetData()), HotKeyTextOf(f.field));
    ::SendMessageW(f.control, HKM_SETHOTKEY, MAKEWORD(0, HOTKEYF_ALT), 0);
    ::SendMessageW(f.window.Hwnd(), WM_COMMAND, MAKEWPARAM(0, EN_CHANGE), reinterpret_cast<LPARAM>(f.control));
    EXPECT_TRUE(f.field->GetText().IsEmpty());
    EXPECT_EQ(0, f.field->GetVirtualKey());
    // The control was left with Alt set, but without a key there is no shortcut, so the field
    // drops the modifier as well.
    EXPECT_EQ(0, f.field->GetModifiers());
    // The notes run from the end of the opening, so setting and clearing together give this single
    // notification.
    EXPECT_RECORDS(f.window.Notes(), {{L"notify textchanged", L"key", 0}});
}

// Leaving the control closes it; the text keeps the last shortcut.
TEST(HotKeyTest, LeavingClosesTheControlAndKeepsTheText) {
    skinuitest::Watchdog dog(20000, "hot key leaving");
    OpenHotKey f;
    ASSERT_NE(nullptr, f.control);
    f.KeyDown(VK_F7);
    const std::wstring text = HotKeyTextOf(f.field);
    // Without modifiers the text is the bare key name.
    EXPECT_EQ(std::wstring(CHotKeyUI::GetKeyName(VK_F7).GetData()), text);
    ::SetFocus(f.window.Hwnd());
    skinuitest::PumpMessages();
    EXPECT_EQ(nullptr, f.field->GetNativeWindow());
    EXPECT_FALSE(::IsWindow(f.control));
    EXPECT_EQ(text, HotKeyTextOf(f.field));
    // Opening again starts from that shortcut.
    f.window.Click(L"key");
    // The reopened control is a new window, so its handle is asked from the field; f.control still
    // names the destroyed one.
    ASSERT_NE(nullptr, f.field->GetNativeWindow());
    // The low byte is the virtual key, the high byte the modifiers.
    EXPECT_EQ(MAKEWORD(VK_F7, 0),
              static_cast<WORD>(::SendMessageW(f.field->GetNativeWindow()->GetHWND(), HKM_GETHOTKEY, 0, 0)));
    // Hiding the field closes it too.
    f.field->SetVisible(false);
    skinuitest::PumpMessages();
    EXPECT_EQ(nullptr, f.field->GetNativeWindow());
}

// The state images in the order disabled, focused, hot, normal; a disabled
// field never opens.
TEST(HotKeyTest, StateImagesAndADisabledField) {
    skinuitest::Watchdog dog(20000, "hot key images");
    testsupport::ScratchDir dir;
    // Paired by index with the names and paths below: red is normal, green hot, blue focused and
    // grey disabled.
    const uint32_t colours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF808080u};
    const wchar_t* names[] = {L"normal.png", L"hot.png", L"focused.png", L"disabled.png"};
    std::wstring paths[4];
    for (int i = 0; i < 4; ++i) {
        paths[i] = dir.File(names[i]);
        const std::string png = skinuitest::EncodePng(skinuitest::RgbaImage(8, 8, colours[i]));
        ASSERT_TRUE(testsupport::WriteFileBytes(paths[i], png));
    }
    const std::wstring skin = L"<Window><VerticalLayout><HorizontalLayout height=\"28\"><HotKey name=\"key\" "
                              L"width=\"200\" height=\"28\" normalimage=\"" + paths[0] + L"\" hotimage=\"" +
                              paths[1] + L"\" focusedimage=\"" + paths[2] + L"\" disabledimage=\"" + paths[3] +
                              L"\"/><Control/></HorizontalLayout><Control/></VerticalLayout></Window>";
    ControlWindow window(skin.c_str(), 260, 60);
    ASSERT_TRUE(window.IsBuilt());
    CHotKeyUI* field = window.Find<CHotKeyUI>(L"key");
    // Prints afresh on each call and samples the middle of the field, which has no inset here and
    // covers 200 by 28 from the origin. The alpha byte is masked off.
    auto shown = [&] {
        PixelCanvas canvas(260, 60);
        window.PrintTo(canvas);
        return canvas.At(100, 14) & 0xFFFFFF;
    };
    // The first tab stop: focused when the window first paints.
    EXPECT_EQ(0x0000FFu, shown());
    window.Manager().SetFocus(nullptr);
    skinuitest::PumpMessages();
    EXPECT_EQ(nullptr, field->GetNativeWindow());
    EXPECT_EQ(0xFF0000u, shown());
    window.MouseMove({100, 14});
    EXPECT_EQ(0x00FF00u, shown());
    window.MouseDown({100, 14});
    window.MouseUp({100, 14});
    // The pointer is still over the field, so it is hot and focused at once; blue shows that
    // focused wins.
    EXPECT_EQ(0x0000FFu, shown());
    field->SetEnabled(false);
    skinuitest::PumpMessages();
    EXPECT_EQ(nullptr, field->GetNativeWindow());
    // Grey wins although the pointer has not left the field.
    EXPECT_EQ(0x808080u, shown());
    window.Click(L"key");
    EXPECT_EQ(nullptr, field->GetNativeWindow());
}

}  // namespace
