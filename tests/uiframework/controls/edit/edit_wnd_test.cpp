// The edit's native window: where and how it opens, what typing, Enter and
// Tab send, its limits, closing by hiding, its background brushes, and the
// control going away while the window is open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/uiframework/controls/edit/edit_controls.h"
#include "tests/uiframework/support/control_window.h"
#include "tests/uiframework/support/message_pump.h"
#include "uiframework/core/controls/container.h"

using namespace SkinUI;
using edittest::NativeOf;
using edittest::Type;
using edittest::WindowText;
using skinuitest::ControlWindow;
using skinuitest::PumpMessages;
using skinuitest::TRecord;

namespace {

// One char per wide character, good enough for the ASCII attribute strings shown in failure
// messages.
std::string NarrowText(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// The text area: the edit less its padding (4, 3, 4, 3), as high as the
// font and centred when the font is lower.
RECT ExpectedArea(CPaintManagerUI& pm, CEditUI* edit) {
    // For an edit at {0, 0, 320, 40} and a font height of 18, the padding leaves {4, 3, 316, 37},
    // which is 34 high. The spare 16 is halved, so top becomes 11 and bottom 29.
    RECT rc = edit->GetPos();
    rc.left += 4;
    rc.top += 3;
    rc.right -= 4;
    rc.bottom -= 3;
    const int font = pm.GetFontData(edit->GetFont())->metrics.tmHeight;
    // A font as high as the padded area or higher leaves that area as it is. When the spare height
    // is odd, the division rounds down and the extra pixel lies below the text.
    if (font < rc.bottom - rc.top) {
        rc.top += (rc.bottom - rc.top - font) / 2;
        rc.bottom = rc.top + font;
    }
    return rc;
}

// The sides are compared one by one so that a failure tells which of them is off, and a wrong side
// does not stop the test.
void ExpectRect(const RECT& expected, const RECT& actual) {
    EXPECT_EQ(expected.left, actual.left);
    EXPECT_EQ(expected.top, actual.top);
    EXPECT_EQ(expected.right, actual.right);
    EXPECT_EQ(expected.bottom, actual.bottom);
}

TEST(EditWndTest, FocusOpensTheNativeWindowOverTheTextArea) {
    skinuitest::Watchdog dog(20000, "edit opening");
    ControlWindow window(edittest::EditSkin(L"<Edit name=\"name\" text=\"abc\" font=\"0\" height=\"40\"/>"
                                            L"<Edit name=\"other\" height=\"30\"/>")
                             .c_str(),
                         320, 240);
    ASSERT_TRUE(window.IsBuilt()) << NarrowText(window.BuildError());
    CPaintManagerUI& pm = window.Manager();
    CEditUI* edit = window.Find<CEditUI>(L"name");
    ASSERT_NE(nullptr, edit);
    // The first paint focused the first tab stop; without the focus the
    // edit has no window.
    pm.SetFocus(nullptr);
    // Losing the focus only queues the close of the native window. Until the messages are pumped,
    // the edit can still report one.
    PumpMessages();
    EXPECT_EQ(nullptr, NativeOf(edit));

    window.Click(L"name");
    HWND native = NativeOf(edit);
    ASSERT_NE(nullptr, native);
    wchar_t className[32] = {};
    ::GetClassNameW(native, className, 32);
    // The window has a class name of its own, not the system's plain Edit.
    EXPECT_STREQ(L"EditWnd", className);
    EXPECT_EQ(window.Hwnd(), ::GetParent(native));
    const LONG_PTR style = ::GetWindowLongPtrW(native, GWL_STYLE);
    EXPECT_NE(0, style & WS_CHILD);
    EXPECT_NE(0, style & WS_VISIBLE);
    EXPECT_NE(0, style & ES_AUTOHSCROLL);
    // This is the system's keyboard focus, which is separate from the focus the manager keeps.
    // Typing reaches the edit only when the native window has it.
    EXPECT_EQ(native, ::GetFocus());
    EXPECT_EQ(L"abc", WindowText(native));
    // The left margin comes back in the low word and the right one in the high word, so a single 0
    // covers both. With no margins, the window's text starts where its rectangle does.
    EXPECT_EQ(0, ::SendMessageW(native, EM_GETMARGINS, 0, 0));
    ExpectRect(ExpectedArea(pm, edit), pm.GetChildRectInClient(native));

    // The focus moving on closes it; the next edit opens its own.
    pm.SetFocus(window.Find(L"other"));
    PumpMessages();
    // The handle itself must be dead, not just forgotten by the control: a window left behind
    // would still cover the edit.
    EXPECT_FALSE(::IsWindow(native));
    EXPECT_EQ(nullptr, NativeOf(edit));
    EXPECT_NE(nullptr, NativeOf(window.Find<CEditUI>(L"other")));
}

TEST(EditWndTest, OpensWithTheEditsStylesAndLimits) {
    skinuitest::Watchdog dog(30000, "edit settings");
    struct Case {
        const wchar_t* attributes;
        LONG_PTR styles;   // must all be set
        LONG_PTR absent;   // must all be clear
        wchar_t passwordChar;
        LRESULT limit;
    };
    // The first row fixes the defaults: none of the optional styles, no password character and a
    // limit of 255. The later rows change a setting or two and check what follows from it.
    const Case cases[] = {
        {L"", 0, ES_CENTER | ES_RIGHT | ES_PASSWORD | ES_READONLY | ES_NUMBER, 0, 255},
        {L"align=\"center\"", ES_CENTER, ES_RIGHT, 0, 255},
        {L"align=\"right\"", ES_RIGHT, ES_CENTER, 0, 255},
        {L"password=\"true\"", ES_PASSWORD, 0, L'*', 255},
        {L"password=\"true\" passwordchar=\"#\"", ES_PASSWORD, 0, L'#', 255},
        // An empty character would show the password in clear: the default stays.
        {L"password=\"true\" passwordchar=\"\"", ES_PASSWORD, 0, L'*', 255},
        {L"readonly=\"true\"", ES_READONLY, 0, 0, 255},
        {L"numberonly=\"true\"", ES_NUMBER, 0, 0, 255},
        {L"maxchar=\"5\"", 0, 0, 0, 5},
    };
    for (const Case& c : cases) {
        const std::wstring edit = L"<Edit name=\"e\" text=\"secret\" font=\"0\" height=\"30\" " +
                                  std::wstring(c.attributes) + L"/>";
        ControlWindow window(edittest::EditSkin(edit).c_str(), 320, 120);
        ASSERT_TRUE(window.IsBuilt()) << NarrowText(window.BuildError());
        // Setting the focus opens the window within the call, so the handle can be read without
        // pumping messages first.
        window.Manager().SetFocus(window.Find(L"e"));
        HWND native = NativeOf(window.Find<CEditUI>(L"e"));
        ASSERT_NE(nullptr, native) << NarrowText(c.attributes);
        const LONG_PTR style = ::GetWindowLongPtrW(native, GWL_STYLE);
        // Comparing with the whole mask demands that all the wanted bits are set. A test for
        // non-zero would be content with one of them.
        EXPECT_EQ(c.styles, style & c.styles) << NarrowText(c.attributes);
        EXPECT_EQ(0, style & c.absent) << NarrowText(c.attributes);
        EXPECT_EQ(static_cast<LRESULT>(c.passwordChar), ::SendMessageW(native, EM_GETPASSWORDCHAR, 0, 0))
            << NarrowText(c.attributes);
        EXPECT_EQ(c.limit, ::SendMessageW(native, EM_GETLIMITTEXT, 0, 0)) << NarrowText(c.attributes);
        // The limit does not cut text the edit already had: in the maxchar="5" row all six letters
        // of "secret" are still there. Password mode changes what is drawn, not what the window
        // holds.
        EXPECT_EQ(L"secret", WindowText(native));
        // The caret waits at the end of the text.
        DWORD start = 0, end = 0;
        ::SendMessageW(native, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        // Equal ends mean an empty selection. Position 6 lies behind the last letter of "secret",
        // so typing would append.
        EXPECT_EQ(6u, start);
        EXPECT_EQ(6u, end);
    }
}

TEST(EditWndTest, SettingsAndMovesReachAnOpenWindow) {
    skinuitest::Watchdog dog(20000, "edit changes while open");
    ControlWindow window(edittest::EditSkin(L"<Edit name=\"e\" text=\"abc\" font=\"0\" height=\"40\"/>").c_str(),
                         320, 120);
    ASSERT_TRUE(window.IsBuilt());
    CPaintManagerUI& pm = window.Manager();
    CEditUI* edit = window.Find<CEditUI>(L"e");
    pm.SetFocus(edit);
    HWND native = NativeOf(edit);
    ASSERT_NE(nullptr, native);
    // Asks the window anew at each call, so the checks below see what it uses at that moment and
    // not what the control has stored.
    auto passwordChar = [native] { return ::SendMessageW(native, EM_GETPASSWORDCHAR, 0, 0); };

    edit->SetReadOnly(true);
    // The style is read back from the live window. Changing only the control's own flag would
    // leave the open window writable until it is next opened.
    EXPECT_NE(0, ::GetWindowLongPtrW(native, GWL_STYLE) & ES_READONLY);
    edit->SetMaxChar(4);
    EXPECT_EQ(4, ::SendMessageW(native, EM_GETLIMITTEXT, 0, 0));
    // A character alone does not turn password mode on.
    edit->SetPasswordChar(L'#');
    // The edit stores the # but the window still reports 0, because the text is meant to be
    // readable outside password mode.
    EXPECT_EQ(0, passwordChar());
    // Password mode on an open window hides the characters at once, and
    // off shows them again.
    edit->SetPasswordMode(true);
    // The character stored before the mode was switched on is the one used, not the default *.
    EXPECT_EQ(L'#', passwordChar());
    edit->SetPasswordChar(L'%');
    // In password mode a new character goes straight to the window. Switching the mode off then
    // takes it back to 0.
    EXPECT_EQ(L'%', passwordChar());
    edit->SetPasswordMode(false);
    EXPECT_EQ(0, passwordChar());

    // The window follows the control.
    RECT moved = edit->GetPos();
    ::OffsetRect(&moved, 10, 30);
    // The edit moves and also gets narrower, so a window that follows only the position would
    // fail. From {0, 0, 320, 40} the new place is {10, 30, 280, 70}.
    moved.right -= 50;
    // No paint or message pump follows, so the native window has to be moved within this call.
    edit->SetPos(moved);
    ExpectRect(ExpectedArea(pm, edit), pm.GetChildRectInClient(native));
}

TEST(EditWndTest, AfterTheWindowIsResizedTheEditOpensOverItsNewPlace) {
    skinuitest::Watchdog dog(20000, "edit window resize");
    ControlWindow window(edittest::EditSkin(L"<Edit name=\"e\" text=\"abc\" font=\"0\" height=\"40\"/>").c_str(),
                         320, 120);
    ASSERT_TRUE(window.IsBuilt());
    CPaintManagerUI& pm = window.Manager();
    CEditUI* edit = window.Find<CEditUI>(L"e");
    pm.SetFocus(edit);
    ASSERT_NE(nullptr, NativeOf(edit));
    // The caret waits behind "abc", so the text becomes "abcd". The typed letter shows later
    // whether the text outlives the first window.
    Type(NativeOf(edit), L"d");

    // The old window closes first (its close is queued before the paint),
    // then the paint's layout gives the focus back and a new one opens.
    ::SetWindowPos(window.Hwnd(), nullptr, 0, 0, 200, 120, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    PumpMessages();
    window.Paint();
    // The layout has run and the edit fills the new width. Without this the rectangle check below
    // could pass against the old place.
    EXPECT_EQ(200, edit->GetWidth());
    EXPECT_EQ(edit, pm.GetFocus());
    HWND native = NativeOf(edit);
    ASSERT_NE(nullptr, native);
    ExpectRect(ExpectedArea(pm, edit), pm.GetChildRectInClient(native));
    // The second window is filled from the control, so the d typed into the first one must have
    // been stored there.
    EXPECT_EQ(L"abcd", WindowText(native));
}

TEST(EditWndTest, TypingReportsEachCharacterAndEnterReturns) {
    skinuitest::Watchdog dog(20000, "edit typing");
    ControlWindow window(edittest::EditSkin(L"<Edit name=\"name\" font=\"0\" height=\"30\"/>"
                                            L"<Edit name=\"next\" height=\"30\"/>")
                             .c_str(),
                         320, 200);
    ASSERT_TRUE(window.IsBuilt()) << NarrowText(window.BuildError());
    // The focus notifications are left out, which lets the record lists below name exactly what
    // typing and Enter send.
    window.Ignore({L"setfocus", L"killfocus"});
    CEditUI* edit = window.Find<CEditUI>(L"name");
    window.Manager().SetFocus(edit);
    HWND native = NativeOf(edit);
    ASSERT_NE(nullptr, native);
    // The list is emptied after the focus is set, so whatever opening the window reported is not
    // counted as typing.
    window.Notes().Clear();

    Type(native, L"ab");
    // The control's own text keeps up with the window while it is open. It does not wait for the
    // close.
    EXPECT_EQ(L"ab", std::wstring(edit->GetText().GetData()));
    skinuitest::PostKey(native, VK_RETURN);
    PumpMessages();
    // Two characters give two changes, and Enter gives one return without a third change.
    EXPECT_RECORDS(window.Notes(), {{L"notify textchanged", L"name", 0},
                                    {L"notify textchanged", L"name", 0},
                                    {L"notify return", L"name", 0}});
    EXPECT_EQ(L"ab", std::wstring(edit->GetText().GetData()));
    // Enter must not leave a line break behind, neither in the control's text nor in the window's.
    EXPECT_EQ(L"ab", WindowText(native));

    // Tab moves the focus on and types nothing.
    window.Notes().Clear();
    skinuitest::PostKey(native, VK_TAB);
    PumpMessages();
    window.Paint();
    // Tab gives the focus to the next edit, and the first window closes as it would for any other
    // loss of focus.
    EXPECT_EQ(window.Find(L"next"), window.Manager().GetFocus());
    EXPECT_FALSE(::IsWindow(native));
    EXPECT_EQ(L"ab", std::wstring(edit->GetText().GetData()));
    // An empty list shows that the Tab was neither inserted as a character nor reported as a
    // change.
    EXPECT_RECORDS(window.Notes(), {});
}

TEST(EditWndTest, MaxCharAndNumberOnlyLimitTypingButNotCode) {
    skinuitest::Watchdog dog(30000, "edit limits");
    struct Case {
        const wchar_t* attributes;
        const wchar_t* typed;
        const wchar_t* text;
        size_t changes;
    };
    // A refused character must not be reported. Typing "a1b2" into a number edit keeps "12" and
    // gives 2 changes, and "abcde" with a maximum of 3 gives 3 changes, not 5.
    const Case cases[] = {
        {L"", L"abcde", L"abcde", 5},
        {L"maxchar=\"3\"", L"abcde", L"abc", 3},
        {L"numberonly=\"true\"", L"a1b2", L"12", 2},
        {L"numberonly=\"true\" maxchar=\"1\"", L"12", L"1", 1},
    };
    for (const Case& c : cases) {
        const std::wstring edit = L"<Edit name=\"e\" font=\"0\" height=\"30\" " + std::wstring(c.attributes) + L"/>";
        ControlWindow window(edittest::EditSkin(edit).c_str(), 320, 120);
        ASSERT_TRUE(window.IsBuilt()) << NarrowText(window.BuildError());
        window.Ignore({L"setfocus", L"killfocus"});
        CEditUI* e = window.Find<CEditUI>(L"e");
        window.Manager().SetFocus(e);
        HWND native = NativeOf(e);
        ASSERT_NE(nullptr, native);
        window.Notes().Clear();
        Type(native, c.typed);
        EXPECT_EQ(std::wstring(c.text), std::wstring(e->GetText().GetData())) << NarrowText(c.attributes);
        // With the focus notifications ignored and the list cleared before typing, the number of
        // records is the number of changes.
        EXPECT_EQ(c.changes, window.Notes().Records().size()) << NarrowText(c.attributes);
    }

    // Text set by code reaches the open window whole.
    ControlWindow window(edittest::EditSkin(L"<Edit name=\"e\" font=\"0\" height=\"30\" maxchar=\"3\"/>").c_str(),
                         320, 120);
    ASSERT_TRUE(window.IsBuilt());
    CEditUI* e = window.Find<CEditUI>(L"e");
    window.Manager().SetFocus(e);
    // The maximum is 3 and the text has six characters. The limit holds for typing alone, so
    // neither the control nor the open window may cut it.
    e->SetText(L"123456");
    EXPECT_EQ(L"123456", std::wstring(e->GetText().GetData()));
    EXPECT_EQ(L"123456", WindowText(NativeOf(e)));
}

TEST(EditWndTest, HidingWhileEditingClosesTheWindowAndKeepsTheText) {
    skinuitest::Watchdog dog(20000, "edit hiding");
    ControlWindow window(edittest::EditSkin(L"<Edit name=\"e\" text=\"a\" font=\"0\" height=\"30\"/>").c_str(),
                         320, 120);
    ASSERT_TRUE(window.IsBuilt());
    CEditUI* edit = window.Find<CEditUI>(L"e");
    window.Manager().SetFocus(edit);
    HWND native = NativeOf(edit);
    ASSERT_NE(nullptr, native);
    // The window opens with the caret behind the "a", so the result is "axy".
    Type(native, L"xy");

    edit->SetVisible(false);
    // The window is checked only after the queue has been drained, because its close may arrive as
    // a message.
    PumpMessages();
    EXPECT_FALSE(::IsWindow(native));
    EXPECT_EQ(nullptr, NativeOf(edit));
    EXPECT_EQ(L"axy", std::wstring(edit->GetText().GetData()));

    // Shown and focused again, it edits the kept text.
    edit->SetVisible(true);
    window.Paint();
    window.Manager().SetFocus(edit);
    ASSERT_NE(nullptr, NativeOf(edit));
    // The new window starts from the control's text, which must include what was typed into the
    // window that is gone.
    EXPECT_EQ(L"axy", WindowText(NativeOf(edit)));
}

TEST(EditWndTest, DisablingWhileEditingClosesTheWindowAndKeepsTheText) {
    skinuitest::Watchdog dog(20000, "edit disabled while open");
    ControlWindow window(edittest::EditSkin(L"<Edit name=\"e\" text=\"a\" font=\"0\" height=\"30\"/>").c_str(),
                         320, 120);
    ASSERT_TRUE(window.IsBuilt());
    window.Ignore({L"setfocus", L"killfocus"});
    CEditUI* edit = window.Find<CEditUI>(L"e");
    window.Manager().SetFocus(edit);
    HWND native = NativeOf(edit);
    ASSERT_NE(nullptr, native);
    Type(native, L"b");

    edit->SetEnabled(false);
    // Emptied after the edit is disabled, so the check below sees only what the attempt to type
    // "c" causes.
    window.Notes().Clear();
    // The close may still be queued, so the old window can be alive at this point. If it is, a key
    // reaching it must change nothing: the text stays "ab" and does not become "abc".
    if (::IsWindow(native)) Type(native, L"c");
    PumpMessages();
    // A disabled edit takes no typing: its window is gone, its text stays.
    EXPECT_FALSE(::IsWindow(native));
    EXPECT_EQ(nullptr, NativeOf(edit));
    EXPECT_EQ(L"ab", std::wstring(edit->GetText().GetData()));
    EXPECT_RECORDS(window.Notes(), {});

    // Enabled and focused again, it edits the kept text.
    edit->SetEnabled(true);
    // Being enabled again does not open a window by itself. The edit has to be given the focus
    // once more.
    window.Manager().SetFocus(edit);
    ASSERT_NE(nullptr, NativeOf(edit));
    EXPECT_EQ(L"ab", WindowText(NativeOf(edit)));
}

TEST(EditWndTest, HidingAnEditTheFocusHasLeftLeavesTheFocusWhereItWent) {
    skinuitest::Watchdog dog(20000, "edit hidden after the focus left");
    ControlWindow window(edittest::EditSkin(L"<Edit name=\"e\" text=\"a\" font=\"0\" height=\"30\"/>"
                                            L"<Edit name=\"next\" font=\"0\" height=\"30\"/>")
                             .c_str(),
                         320, 120);
    ASSERT_TRUE(window.IsBuilt());
    CPaintManagerUI& pm = window.Manager();
    CEditUI* edit = window.Find<CEditUI>(L"e");
    CEditUI* next = window.Find<CEditUI>(L"next");
    pm.SetFocus(edit);
    HWND native = NativeOf(edit);
    ASSERT_NE(nullptr, native);
    Type(native, L"b");

    // The focus moves on; the first window's close is still queued when a
    // listener of the move hides the first edit.
    pm.SetFocus(next);
    // The second window opens at once while the first still waits for its close, so for a moment
    // both edits have one.
    ASSERT_NE(nullptr, NativeOf(next));
    edit->SetVisible(false);
    // The hidden edit still has a window but no longer the focus. Hiding it must not clear a focus
    // that now belongs to the other edit.
    EXPECT_EQ(next, pm.GetFocus());
    PumpMessages();
    EXPECT_FALSE(::IsWindow(native));
    EXPECT_EQ(L"ab", std::wstring(edit->GetText().GetData()));
    ASSERT_NE(nullptr, NativeOf(next));
    // The system focus is checked too. Destroying the first window must not pull the keyboard away
    // from the second, even if the manager still names the right control.
    EXPECT_EQ(NativeOf(next), ::GetFocus());
}

TEST(EditWndTest, APressInThePaddingOfAnOpenEditKeepsItOpen) {
    skinuitest::Watchdog dog(20000, "edit padding press");
    struct Case {
        const wchar_t* attributes;
        DWORD selStart;
        DWORD selEnd;
    };
    // Without auto-select-all the press places the caret (left of the text);
    // with it the whole text stays selected.
    const Case cases[] = {{L"", 0, 0}, {L"autoselall=\"true\"", 0, 11}};
    // "hello world" has 11 characters, so a selection from 0 to 11 is all of it, while 0 to 0 is a
    // caret before the first letter.
    for (const Case& c : cases) {
        const std::wstring edit =
            L"<Edit name=\"e\" text=\"hello world\" font=\"0\" height=\"40\" " + std::wstring(c.attributes) + L"/>";
        ControlWindow window(edittest::EditSkin(edit).c_str(), 320, 120);
        ASSERT_TRUE(window.IsBuilt());
        CEditUI* e = window.Find<CEditUI>(L"e");
        window.Manager().SetFocus(e);
        HWND native = NativeOf(e);
        ASSERT_NE(nullptr, native);

        // The text area starts at x = 4, so x = 2 hits the edit but misses its native window. The
        // height of 20 is the middle of the 40 rows.
        const POINT padding = {2, 20};  // left of the native window
        // The press goes to the parent window, which must hand it on to the open edit without
        // taking the focus away from it.
        window.MouseDown(padding);
        window.MouseUp(padding);
        ::SendMessageW(native, WM_LBUTTONUP, 0, 0);
        PumpMessages();
        // The messages have been pumped, so a close queued by the press would already have
        // destroyed the window.
        ASSERT_TRUE(::IsWindow(native)) << NarrowText(c.attributes);
        // The same handle as before: the window stayed open and was not closed and opened again,
        // which would have lost its selection.
        EXPECT_EQ(native, NativeOf(e));
        EXPECT_EQ(native, ::GetFocus());
        DWORD start = 0, end = 0;
        ::SendMessageW(native, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(c.selStart, start) << NarrowText(c.attributes);
        EXPECT_EQ(c.selEnd, end) << NarrowText(c.attributes);
    }
}

// The brush and the pattern bitmap behind it, as GetObject reports them.
HBITMAP PatternOf(HBRUSH brush) {
    LOGBRUSH logBrush = {};
    // GetObject returns the number of bytes it wrote. Another count means the handle gives no
    // brush description, and the answer is null.
    if (::GetObjectW(brush, sizeof(logBrush), &logBrush) != sizeof(logBrush)) return nullptr;
    // For a pattern brush lbHatch holds the bitmap's handle. A solid brush has no bitmap and gives
    // null. The handle is only looked at here and stays with whoever made the brush.
    return logBrush.lbStyle == BS_PATTERN ? reinterpret_cast<HBITMAP>(logBrush.lbHatch) : nullptr;
}

TEST(EditWndTest, BackgroundBrushesDoNotPileUpOverRepaints) {
    skinuitest::Watchdog dog(30000, "edit brushes");
    struct Case {
        const wchar_t* bkColor;
        bool translucent;
    };
    // An alpha of 0x80 needs a brush with a pattern, made anew for each request. An alpha of 0xFF
    // can use one solid brush again and again.
    const Case cases[] = {{L"#80FFFFFF", true}, {L"#FFFFFF00", false}};
    for (const Case& c : cases) {
        const std::wstring edit = L"<Edit name=\"e\" text=\"abc\" font=\"0\" height=\"30\" textcolor=\"#FF102030\" "
                                  L"nativebkcolor=\"" +
                                  std::wstring(c.bkColor) + L"\"/>";
        ControlWindow window(edittest::EditSkin(edit).c_str(), 320, 120);
        ASSERT_TRUE(window.IsBuilt());
        CEditUI* e = window.Find<CEditUI>(L"e");
        window.Manager().SetFocus(e);
        HWND native = NativeOf(e);
        ASSERT_NE(nullptr, native);

        // The colour messages the edit sends its parent, asked directly.
        HDC dc = ::GetDC(native);
        HBRUSH previous = nullptr;
        HBITMAP previousPattern = nullptr;
        int kept = 0;  // brushes or patterns still alive after the next was made
        // Many rounds, so that a brush lost per request adds up. If all of them stayed alive, the
        // translucent case would count 49 old brushes and 49 old patterns.
        for (int i = 0; i < 50; ++i) {
            HBRUSH brush = reinterpret_cast<HBRUSH>(::SendMessageW(
                window.Hwnd(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(native)));
            ASSERT_NE(nullptr, brush) << NarrowText(c.bkColor);
            ASSERT_EQ(static_cast<DWORD>(OBJ_BRUSH), ::GetObjectType(brush));
            HBITMAP pattern = PatternOf(brush);
            EXPECT_EQ(c.translucent, pattern != nullptr) << NarrowText(c.bkColor);
            if (previous != nullptr && c.translucent) {
                // The new brush has to exist before the old one is deleted. In the other order the
                // system could hand out the freed handle value again and the two would compare
                // equal.
                EXPECT_NE(previous, brush);
                // GetObjectType gives 0 for a handle that no longer exists, so any other answer
                // means the old brush was kept.
                if (::GetObjectType(previous) != 0) ++kept;
                // The bitmap is counted separately because deleting a pattern brush does not
                // delete the bitmap behind it. Both have to be freed.
                if (::GetObjectType(previousPattern) != 0) ++kept;
            } else if (previous != nullptr) {
                EXPECT_EQ(previous, brush);  // a solid colour's brush is made once
            }
            previous = brush;
            previousPattern = pattern;
        }
        EXPECT_EQ(0, kept) << NarrowText(c.bkColor);
        // The answer to the colour message also sets up the device context it was given. A
        // transparent mode keeps the text from painting boxes over the background.
        EXPECT_EQ(TRANSPARENT, ::GetBkMode(dc));
        // The skin's #FF102030 has red first, while a COLORREF keeps red in the lowest byte. RGB
        // puts the parts in that order, so swapped channels would fail here.
        EXPECT_EQ(RGB(0x10, 0x20, 0x30), ::GetTextColor(dc));
        ::ReleaseDC(native, dc);

        // Real repaints of the native window go the same way.
        for (int i = 0; i < 10; ++i) {
            ::RedrawWindow(native, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
            // The brush is read from the control's window object, since the colour message is now
            // sent by the repaint and not by the test.
            HBRUSH brush = e->GetNativeWindow()->GetBkBrush();
            ASSERT_NE(nullptr, brush);
            if (c.translucent) {
                EXPECT_NE(previous, brush);
                // In the first round previous is still the last brush of the loop above, so a
                // repaint has to release that one too.
                EXPECT_EQ(0u, ::GetObjectType(previous));
            }
            previous = brush;
        }

        // The last brush goes with the window.
        window.Manager().SetFocus(nullptr);
        PumpMessages();
        EXPECT_EQ(nullptr, NativeOf(e));
        // With no further request to replace it, the last brush is freed when the window closes.
        // This holds for the solid brush as well.
        EXPECT_EQ(0u, ::GetObjectType(previous)) << NarrowText(c.bkColor);
    }
}

TEST(EditWndTest, DeletingTheEditWhileItsWindowIsOpenDestroysTheWindowFirst) {
    skinuitest::Watchdog dog(20000, "edit deletion");
    // Both ways of removal are run: the container deletes the edit within Remove, or puts the
    // deletion off until later messages.
    for (bool delayed : {false, true}) {
        ControlWindow window(edittest::EditSkin(L"<Edit name=\"e\" font=\"0\" height=\"30\"/>").c_str(), 320, 120);
        ASSERT_TRUE(window.IsBuilt());
        CEditUI* edit = window.Find<CEditUI>(L"e");
        window.Manager().SetFocus(edit);
        HWND native = NativeOf(edit);
        ASSERT_NE(nullptr, native);
        Type(native, L"x");

        CContainerUI* body = window.Find<CContainerUI>(L"body");
        ASSERT_NE(nullptr, body);
        body->SetDelayedDestroy(delayed);
        // The pointer must not be used after this line, because the edit may already be deleted.
        // The checks below work with the window handle and with names only.
        ASSERT_TRUE(body->Remove(edit));
        PumpMessages();
        EXPECT_FALSE(::IsWindow(native)) << (delayed ? "delayed" : "at once");
        // The name must no longer lead to the control, or a later lookup would return a dangling
        // pointer.
        EXPECT_EQ(nullptr, window.Find(L"e"));
        // Nothing reaches the freed control: the window's messages, a repaint.
        ::SendMessageW(window.Hwnd(), WM_CTLCOLOREDIT, 0, reinterpret_cast<LPARAM>(native));
        ::SendMessageW(window.Hwnd(), WM_COMMAND, MAKEWPARAM(0, EN_CHANGE), reinterpret_cast<LPARAM>(native));
        window.Paint();
        // The manager has let go of the deleted edit, and the paint has not brought a focus back.
        EXPECT_EQ(nullptr, window.Manager().GetFocus());
    }
}

TEST(EditWndTest, OverALayeredWindowTheEditIsAPopUpInScreenCoordinates) {
    skinuitest::Watchdog dog(20000, "layered edit");
    ControlWindow window(edittest::EditSkin(L"<Edit name=\"first\" font=\"0\" height=\"40\"/>"
                                            L"<Edit name=\"second\" font=\"0\" height=\"40\"/>")
                             .c_str(),
                         320, 200);
    ASSERT_TRUE(window.IsBuilt());
    window.Ignore({L"setfocus", L"killfocus"});
    CPaintManagerUI& pm = window.Manager();
    // The first paint opened a child window for the first edit.
    pm.SetFocus(nullptr);
    PumpMessages();
    // The mode is switched only after the child window has closed, so the next focus opens a
    // window made for the layered case.
    pm.SetLayered(true);
    ASSERT_TRUE(pm.IsLayered());
    window.Paint();

    CEditUI* first = window.Find<CEditUI>(L"first");
    pm.SetFocus(first);
    HWND native = NativeOf(first);
    ASSERT_NE(nullptr, native);
    const LONG_PTR style = ::GetWindowLongPtrW(native, GWL_STYLE);
    EXPECT_NE(0, style & WS_POPUP);
    EXPECT_EQ(0, style & WS_CHILD);
    // A pop-up has an owner in place of a parent. Ownership keeps it above the layered window and
    // ties its lifetime to it.
    EXPECT_EQ(window.Hwnd(), ::GetWindow(native, GW_OWNER));
    RECT paint = {};
    ::GetWindowRect(window.Hwnd(), &paint);
    // The area is in client coordinates, so it is shifted by the window's place on the screen,
    // less one pixel in height. With the window at (100, 50), {4, 11, 316, 29} becomes {104, 60,
    // 416, 78}.
    RECT expected = ExpectedArea(pm, first);
    ::OffsetRect(&expected, paint.left, paint.top - 1);
    RECT actual = {};
    ::GetWindowRect(native, &actual);
    ExpectRect(expected, actual);

    window.Notes().Clear();
    Type(native, L"q");
    // Typing reaches the control from a pop-up just as it does from a child window.
    EXPECT_EQ(L"q", std::wstring(first->GetText().GetData()));
    // Tab in the pop-up moves the manager's focus itself.
    skinuitest::PostKey(native, VK_TAB);
    PumpMessages();
    window.Paint();
    EXPECT_EQ(window.Find(L"second"), pm.GetFocus());
    EXPECT_FALSE(::IsWindow(native));
    // The one character gave one change. The Tab moved the focus and closed the pop-up without
    // being reported as typing.
    EXPECT_RECORDS(window.Notes(), {{L"notify textchanged", L"first", 0}});
}

}  // namespace
