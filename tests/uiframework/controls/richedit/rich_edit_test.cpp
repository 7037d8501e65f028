// The windowless rich edit on the system's real text services, driven by
// keys and commands pumped through the framework's filters.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "tests/uiframework/support/control_window.h"
#include "tests/uiframework/support/message_pump.h"
#include "tests/uiframework/support/pixel_canvas.h"
#include "uiframework/controls/rich_edit.h"
#include "uiframework/controls/text_host.h"
#include "uiframework/controls/text_services_library.h"
#include "uiframework/core/controls/scroll_bar.h"

using skinuitest::ControlWindow;
using skinuitest::PixelCanvas;
using skinuitest::TRecord;
using skinuitest::Watchdog;
using SkinUI::CControlUI;
using SkinUI::CRichEditUI;

namespace {

// Text services that claim every WM_COMMAND they are given, as some
// versions do; the messages that reach them are recorded.
class ClaimingRichEdit : public CRichEditUI {
public:
    HRESULT TxSendMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        if (message == WM_COMMAND) {
            commands.push_back(LOWORD(wParam));
            if (result) *result = 0;
            return S_OK;
        }
        return CRichEditUI::TxSendMessage(message, wParam, lParam, result);
    }
    std::vector<WORD> commands;
};

// A field that notes the horizontal wheel messages its filter hands on.
class WheelRecordingRichEdit : public CRichEditUI {
public:
    HRESULT TxSendMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        if (message == WM_MOUSEHWHEEL) ++horizontalWheels;
        return CRichEditUI::TxSendMessage(message, wParam, lParam, result);
    }
    int horizontalWheels = 0;
};

// "RichEdit" comes from the control factory; the test fields from here.
class RichEditCreator : public SkinUI::IDialogBuilderCallback {
public:
    CControlUI* CreateControl(const wchar_t* className) override {
        if (wcscmp(className, L"ClaimingRichEdit") == 0) return new ClaimingRichEdit;
        if (wcscmp(className, L"WheelRecordingRichEdit") == 0) return new WheelRecordingRichEdit;
        return nullptr;
    }
};

// A filter after the rich edit's: sees what the field left to the window.
class CommandWatcher : public SkinUI::IMessageFilterUI {
public:
    LRESULT MessageHandler(UINT message, WPARAM wParam, LPARAM, bool&) override {
        if (message == WM_COMMAND) seen.push_back(LOWORD(wParam));
        return 0;
    }
    std::vector<WORD> seen;
};

std::wstring Skin(const wchar_t* firstAttributes, const wchar_t* firstClass = L"RichEdit") {
    return std::wstring(L"<Window><VerticalLayout bkcolor=\"#FFFFFFFF\"><") + firstClass +
           L" name=\"edit\" height=\"60\" " + firstAttributes + L" /><RichEdit name=\"other\" height=\"60\" />" +
           L"</VerticalLayout></Window>";
}

void SetCtrlHeld(bool held) {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[VK_CONTROL] = held ? 0x80 : 0;
    keys[VK_LCONTROL] = held ? 0x80 : 0;
    SetKeyboardState(keys);
}

void TypeText(ControlWindow& window, const char* keys) {
    for (const char* key = keys; *key; ++key) window.PressKey(static_cast<UINT>(*key));
}

class RichEditTest : public ::testing::Test {
protected:
    void TearDown() override {
        SetCtrlHeld(false);
        SkinUI::SetTextServicesLibraryName(nullptr);
    }
    RichEditCreator creator;
};

TEST_F(RichEditTest, TypingSendsTextChangedForEveryCharacter) {
    Watchdog dog(20000, "typing into the rich edit");
    ControlWindow window(Skin(L"").c_str(), 320, 240, &creator);
    ASSERT_TRUE(window.IsBuilt()) << std::string(window.BuildError().begin(), window.BuildError().end());
    CRichEditUI* edit = window.Find<CRichEditUI>(L"edit");
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(edit->GetTextHost(), nullptr) << "the text services were not created";
    edit->SetFocus();
    window.Ignore({L"setfocus", L"killfocus"});
    window.Notes().Clear();

    TypeText(window, "ABC");

    EXPECT_RECORDS(window.Notes(), {{L"notify textchanged", L"edit", 0},
                                    {L"notify textchanged", L"edit", 0},
                                    {L"notify textchanged", L"edit", 0}});
    EXPECT_STREQ(edit->GetText().GetData(), L"abc");
}

TEST_F(RichEditTest, SettingTextByCodeReplacesItAndIsReported) {
    Watchdog dog(20000, "setting the rich edit's text");
    ControlWindow window(Skin(L"text=\"first\"").c_str(), 320, 240, &creator);
    ASSERT_TRUE(window.IsBuilt());
    CRichEditUI* edit = window.Find<CRichEditUI>(L"edit");
    ASSERT_NE(edit->GetTextHost(), nullptr);
    EXPECT_STREQ(edit->GetText().GetData(), L"first");
    window.Notes().Clear();

    edit->SetText(L"second");

    EXPECT_STREQ(edit->GetText().GetData(), L"second");
    EXPECT_RECORDS(window.Notes(), {{L"notify textchanged", L"edit", 0}});

    // The text services draw the text inside the field and nowhere else.
    window.Paint();
    PixelCanvas canvas(320, 240);
    window.PrintTo(canvas);
    const auto dark = [](uint32_t argb) { return (argb & 0xFF) < 100 && ((argb >> 8) & 0xFF) < 100; };
    EXPECT_GT(canvas.CountInside(edit->GetPos(), dark), 0);
    EXPECT_EQ(canvas.CountOutside(edit->GetPos(), dark), 0);
}

// Enter (or Ctrl+Enter) that the field does not want sends "return" and
// leaves the text as it was; wanted, it starts a new paragraph.
struct EnterCase {
    const wchar_t* attributes;
    bool ctrl;
    bool sendsReturn;
};

class RichEditEnterTest : public RichEditTest, public ::testing::WithParamInterface<EnterCase> {};

TEST_P(RichEditEnterTest, EnterKey) {
    Watchdog dog(20000, "pressing Enter in the rich edit");
    const EnterCase& c = GetParam();
    ControlWindow window(Skin(c.attributes).c_str(), 320, 240, &creator);
    ASSERT_TRUE(window.IsBuilt());
    CRichEditUI* edit = window.Find<CRichEditUI>(L"edit");
    ASSERT_NE(edit->GetTextHost(), nullptr);
    edit->SetFocus();
    TypeText(window, "X");
    window.Ignore({L"setfocus", L"killfocus"});
    window.Notes().Clear();

    SetCtrlHeld(c.ctrl);
    window.PressKey(VK_RETURN);
    SetCtrlHeld(false);

    if (c.sendsReturn) {
        EXPECT_RECORDS(window.Notes(), {{L"notify return", L"edit", 0}});
        EXPECT_STREQ(edit->GetText().GetData(), L"x");
    } else {
        EXPECT_RECORDS(window.Notes(), {{L"notify textchanged", L"edit", 0}});
        EXPECT_STREQ(edit->GetText().GetData(), L"x\r");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RichEditEnterTest,
                         ::testing::Values(EnterCase{L"wantreturn=\"false\"", false, true},
                                           EnterCase{L"wantctrlreturn=\"false\"", true, true},
                                           EnterCase{L"", false, false}));

// A read-only field keeps its text whatever is typed into it.
TEST_F(RichEditTest, ReadOnlyFieldIgnoresTyping) {
    Watchdog dog(20000, "typing into a read-only rich edit");
    ControlWindow window(Skin(L"readonly=\"true\" text=\"kept\"").c_str(), 320, 240, &creator);
    ASSERT_TRUE(window.IsBuilt());
    CRichEditUI* edit = window.Find<CRichEditUI>(L"edit");
    ASSERT_NE(edit->GetTextHost(), nullptr);
    EXPECT_TRUE(edit->IsReadOnly());
    EXPECT_FALSE(window.Find<CRichEditUI>(L"other")->IsReadOnly());
    edit->SetFocus();

    TypeText(window, "AB");

    EXPECT_STREQ(edit->GetText().GetData(), L"kept");
}

// Tab stays in a field that wants it (typed as text); otherwise the focus
// moves on to the next field.
TEST_F(RichEditTest, TabIsKeptOnlyByAFieldThatWantsIt) {
    Watchdog dog(20000, "pressing Tab in the rich edit");
    for (const bool wantTab : {true, false}) {
        SCOPED_TRACE(wantTab ? "wanttab" : "no wanttab");
        ControlWindow window(Skin(wantTab ? L"" : L"wanttab=\"false\"").c_str(), 320, 240, &creator);
        ASSERT_TRUE(window.IsBuilt());
        CRichEditUI* edit = window.Find<CRichEditUI>(L"edit");
        ASSERT_NE(edit->GetTextHost(), nullptr);
        edit->SetFocus();

        window.PressKey(VK_TAB);

        if (wantTab) {
            EXPECT_EQ(window.Manager().GetFocus(), edit);
            EXPECT_STREQ(edit->GetText().GetData(), L"\t");
        } else {
            EXPECT_EQ(window.Manager().GetFocus(), window.Find(L"other"));
            EXPECT_STREQ(edit->GetText().GetData(), L"");
        }
    }
}

// The window's other commands (a tray menu's, say) reach the window even
// from text services that would claim them; the edit menu's own commands
// are run by the field.
TEST_F(RichEditTest, OnlyTheEditMenuCommandsAreTakenByTheField) {
    Watchdog dog(20000, "sending commands to the rich edit");
    ControlWindow window(Skin(L"text=\"abc\"", L"ClaimingRichEdit").c_str(), 320, 240, &creator);
    ASSERT_TRUE(window.IsBuilt());
    ClaimingRichEdit* edit = window.Find<ClaimingRichEdit>(L"edit");
    ASSERT_NE(edit->GetTextHost(), nullptr);
    CommandWatcher watcher;
    window.Manager().AddMessageFilter(&watcher);
    edit->SetFocus();
    edit->SetSel(1, 1);

    const WORD trayCommand = 40001;
    SendMessageW(window.Hwnd(), WM_COMMAND, MAKEWPARAM(trayCommand, 0), 0);
    SendMessageW(window.Hwnd(), WM_COMMAND, MAKEWPARAM(CRichEditUI::kMenuSelectAll, 0), 0);

    EXPECT_EQ(watcher.seen, std::vector<WORD>{trayCommand});
    EXPECT_EQ(edit->commands, std::vector<WORD>{CRichEditUI::kMenuSelectAll});
    CHARRANGE range = {-2, -2};
    LRESULT result = 0;
    edit->TxSendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range), &result);
    // The whole text is selected (rich text also takes its final paragraph mark).
    EXPECT_EQ(range.cpMin, 0);
    EXPECT_GE(range.cpMax, 3);
    window.Manager().RemoveMessageFilter(&watcher);
}

// A filter after the rich edit's that keeps the window from closing and
// notes that it was asked to.
class CloseWatcher : public SkinUI::IMessageFilterUI {
public:
    LRESULT MessageHandler(UINT message, WPARAM wParam, LPARAM, bool& handled) override {
        if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) {
            ++closeRequests;
            handled = true;
        }
        return 0;
    }
    int closeRequests = 0;
};

// The field types what the keyboard gives it, but Alt+F4 still closes the
// window: system keys the text services leave alone go on to the window.
TEST_F(RichEditTest, AltF4ClosesTheWindowWhileTheFieldHasTheFocus) {
    Watchdog dog(20000, "Alt+F4 over a focused rich edit");
    ControlWindow window(Skin(L"").c_str(), 320, 240, &creator);
    ASSERT_TRUE(window.IsBuilt());
    CRichEditUI* edit = window.Find<CRichEditUI>(L"edit");
    ASSERT_NE(edit->GetTextHost(), nullptr);
    CloseWatcher watcher;
    window.Manager().AddMessageFilter(&watcher);
    edit->SetFocus();
    ASSERT_EQ(window.Manager().GetFocus(), edit);

    const LPARAM altDown = static_cast<LPARAM>(1u | (1u << 29));
    PostMessageW(window.Hwnd(), WM_SYSKEYDOWN, VK_F4, altDown);
    skinuitest::PumpMessages();

    EXPECT_EQ(watcher.closeRequests, 1);
    window.Manager().RemoveMessageFilter(&watcher);
}

// Text taller than the field brings up the container's vertical bar; the
// wheel scrolls the text through that bar.
TEST_F(RichEditTest, LongTextScrollsThroughTheContainerBar) {
    Watchdog dog(20000, "scrolling the rich edit");
    std::wstring lines;
    for (int i = 0; i < 40; ++i) lines += L"line " + std::to_wstring(i) + L"\r";
    ControlWindow window(Skin(L"vscrollbar=\"true\" autovscroll=\"true\"").c_str(), 320, 240, &creator);
    ASSERT_TRUE(window.IsBuilt());
    CRichEditUI* edit = window.Find<CRichEditUI>(L"edit");
    ASSERT_NE(edit->GetTextHost(), nullptr);
    edit->SetText(lines.c_str());
    window.Paint();
    SkinUI::CScrollBarUI* bar = edit->GetVerticalScrollBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->IsVisible());
    EXPECT_GT(bar->GetScrollRange(), 0);
    // The replaced text left the caret, and the view, at its end.
    EXPECT_GT(bar->GetScrollPos(), 0);
    edit->ScrollToTop();
    EXPECT_EQ(bar->GetScrollPos(), 0);

    const POINT center = window.CenterOf(L"edit");
    POINT screen = center;
    ClientToScreen(window.Hwnd(), &screen);
    SetCursorPos(screen.x, screen.y);
    SendMessageW(window.Hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)),
                 MAKELPARAM(screen.x, screen.y));
    skinuitest::PumpMessages();

    LRESULT firstLine = 0;
    edit->TxSendMessage(EM_GETFIRSTVISIBLELINE, 0, 0, &firstLine);
    EXPECT_GT(firstLine, 0);
    EXPECT_GT(bar->GetScrollPos(), 0);
}

// The horizontal wheel, like the vertical one, carries screen coordinates:
// it reaches the field when the cursor is over the field, wherever the
// window stands, and not when the cursor is elsewhere.
TEST_F(RichEditTest, HorizontalWheelReachesTheFieldOnlyUnderTheCursor) {
    Watchdog dog(20000, "the horizontal wheel over the rich edit");
    ControlWindow window(Skin(L"", L"WheelRecordingRichEdit").c_str(), 320, 240, &creator);
    ASSERT_TRUE(window.IsBuilt());
    auto* edit = window.Find<WheelRecordingRichEdit>(L"edit");
    ASSERT_NE(edit->GetTextHost(), nullptr);
    // Away from the screen's origin, so that screen and client points differ.
    ASSERT_TRUE(SetWindowPos(window.Hwnd(), nullptr, 400, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
    const POINT center = window.CenterOf(L"edit");
    POINT overField = center;
    ClientToScreen(window.Hwnd(), &overField);
    // The field's centre in client terms, taken as a screen point: far off
    // the window.
    const POINT offWindow = center;

    struct Case {
        const char* what;
        POINT screen;
        int delivered;
    };
    for (const Case& c : {Case{"over the field", overField, 1}, Case{"off the window", offWindow, 0}}) {
        SCOPED_TRACE(c.what);
        edit->horizontalWheels = 0;
        SendMessageW(window.Hwnd(), WM_MOUSEHWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(c.screen.x, c.screen.y));
        skinuitest::PumpMessages();
        EXPECT_EQ(edit->horizontalWheels, c.delivered);
    }
}

int CountTipPixels(ControlWindow& window, const RECT& rc) {
    PixelCanvas canvas(320, 240);
    window.PrintTo(canvas);
    return canvas.CountInside(rc, [](uint32_t argb) {
        const int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
        return r > 180 && g < 90 && b < 90;
    });
}

TEST_F(RichEditTest, TipShowsOnlyWhileEmptyAndUnfocused) {
    Watchdog dog(20000, "painting the rich edit's tip");
    ControlWindow window(Skin(L"tipvalue=\"Write here\" tipvaluecolor=\"#FFFF0000\"").c_str(), 320, 240, &creator);
    ASSERT_TRUE(window.IsBuilt());
    CRichEditUI* edit = window.Find<CRichEditUI>(L"edit");
    ASSERT_NE(edit->GetTextHost(), nullptr);
    const RECT rc = edit->GetPos();
    // The window's first paint gave the first tab stop (this field) the focus.
    window.Find(L"other")->SetFocus();

    EXPECT_GT(CountTipPixels(window, rc), 0) << "empty and unfocused";
    edit->SetFocus();
    EXPECT_EQ(CountTipPixels(window, rc), 0) << "focused";
    window.Find(L"other")->SetFocus();
    edit->SetText(L"x");
    EXPECT_EQ(CountTipPixels(window, rc), 0) << "with text";
    edit->SetText(L"");
    EXPECT_GT(CountTipPixels(window, rc), 0) << "emptied again";
}

// Without text services (the library or its entry point missing) the field
// still stands: it paints its tip, ignores typing and keeps the text given.
TEST_F(RichEditTest, WorksWithoutTextServicesWhenTheLibraryFails) {
    Watchdog dog(20000, "a rich edit without text services");
    for (const wchar_t* library : {L"no_such_text_services.dll", L"version.dll"}) {
        SCOPED_TRACE(std::string(library, library + wcslen(library)));
        SkinUI::SetTextServicesLibraryName(library);
        ControlWindow window(Skin(L"text=\"kept\" tipvalue=\"Write here\" tipvaluecolor=\"#FFFF0000\"").c_str(), 320,
                             240, &creator);
        ASSERT_TRUE(window.IsBuilt());
        CRichEditUI* edit = window.Find<CRichEditUI>(L"edit");
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->GetTextHost(), nullptr);

        edit->SetFocus();
        window.Ignore({L"setfocus", L"killfocus"});
        window.Notes().Clear();
        TypeText(window, "AB");
        window.PressKey(VK_RETURN);
        edit->SetText(L"stored");
        LRESULT result = 7;
        EXPECT_EQ(edit->TxSendMessage(WM_CHAR, L'a', 0, &result), S_FALSE);
        EXPECT_FALSE(edit->CanUndo());

        EXPECT_RECORDS(window.Notes(), {});
        EXPECT_STREQ(edit->GetText().GetData(), L"");
        window.Find(L"other")->SetFocus();
        EXPECT_GT(CountTipPixels(window, edit->GetPos()), 0);
    }
}

// The program may be started from a download folder where anyone can drop
// a library of the expected name: a bare library name is taken from the
// system folder only. A working copy of the text services' library, planted
// beside the test program under a name the system folder lacks, is not used.
TEST_F(RichEditTest, ALibraryBesideTheProgramIsNotLoaded) {
    Watchdog dog(20000, "a rich edit with a library planted beside the program");
    wchar_t system[MAX_PATH] = {};
    ASSERT_GT(GetSystemDirectoryW(system, MAX_PATH), 0u);
    wchar_t program[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameW(nullptr, program, MAX_PATH), 0u);
    std::wstring planted(program);
    planted.resize(planted.find_last_of(L'\\') + 1);
    planted += L"planted_text_services.dll";
    ASSERT_TRUE(CopyFileW((std::wstring(system) + L"\\Msftedit.dll").c_str(), planted.c_str(), FALSE));
    SkinUI::SetTextServicesLibraryName(L"planted_text_services.dll");
    {
        ControlWindow window(Skin(L"").c_str(), 320, 240, &creator);
        ASSERT_TRUE(window.IsBuilt());
        EXPECT_EQ(window.Find<CRichEditUI>(L"edit")->GetTextHost(), nullptr);
    }
    SkinUI::SetTextServicesLibraryName(nullptr);
    {
        // The system's own library is still found by its bare name.
        ControlWindow window(Skin(L"").c_str(), 320, 240, &creator);
        ASSERT_TRUE(window.IsBuilt());
        EXPECT_NE(window.Find<CRichEditUI>(L"edit")->GetTextHost(), nullptr);
    }
    EXPECT_TRUE(DeleteFileW(planted.c_str()));
}

}  // namespace
