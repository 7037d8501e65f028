// CMessageBoxWnd opened in-process from the program's own skin: the result
// of every way to close it, the numbers of both designs, the folder row's
// browse, two boxes on two threads at once, and the pictures.
#include "app/dialogs/message_box_wnd.h"

#include <process.h>
#include <richedit.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/app/dialogs/skinned_dialog_test_kit.h"
#include "tests/support/folder_picker_answer.h"
#include "uiframework/controls/button.h"
#include "uiframework/controls/edit.h"
#include "uiframework/controls/label.h"
#include "uiframework/controls/rich_edit.h"

using dialogtest::ClickControl;
using dialogtest::ModalStep;
using dialogtest::RunModalScript;

namespace {

// The arguments of a box, with the defaults of a narrow warning that has an OK button alone. A
// test sets just the members it is about; an empty button text leaves that button out.
struct BoxTexts {
    std::wstring title = L"Warning";
    int kind = CMessageBoxWnd::kIconWarning;
    std::wstring content = L"The installation has not finished yet. Are you sure you want to exit?";
    std::wstring ok = L"OK";
    std::wstring cancel;
    bool showClose = false;
    int design = CMessageBoxWnd::kDesignNarrow;
    std::wstring gray;
    std::wstring folder;
    std::wstring suffix;
};

// The one place for most tests where the members are put into the constructor's order. Several
// neighbours are strings, so two swapped by mistake would still compile.
std::unique_ptr<CMessageBoxWnd> OpenBox(const BoxTexts& t, HWND owner = nullptr) {
    return std::make_unique<CMessageBoxWnd>(owner, t.title, t.kind, t.content, t.ok, t.cancel, t.showClose, t.design,
                                            t.gray, t.folder, t.suffix);
}

// Holds one box at a time. Tests with several cases call TearDown between them, so it has to work
// when no box is open; tests that run the modal loop own their box themselves.
class MessageBoxTest : public dialogtest::SkinnedDialogTest {
protected:
    // Opens the box, shows and paints it (its controls then have their places).
    CMessageBoxWnd& Open(const BoxTexts& texts) {
        m_box = OpenBox(texts);
        EXPECT_NE(m_box->GetHWND(), nullptr);
        dialogtest::ShowAndPaint(m_box->GetHWND());
        return *m_box;
    }
    void TearDown() override {
        if (m_box && IsWindow(m_box->GetHWND())) DestroyWindow(m_box->GetHWND());
        m_box.reset();
    }

    SkinUI::CControlUI* Find(const wchar_t* name) { return m_box->GetPaintManager().FindControl(name); }
    // A missing control gives a rectangle of -1s, which matches no expected place, so the test
    // fails with a readable message instead of crashing.
    RECT PosOf(const wchar_t* name) {
        SkinUI::CControlUI* control = Find(name);
        return control ? control->GetPos() : RECT{-1, -1, -1, -1};
    }
    POINT CentreOf(const wchar_t* name) { return dialogtest::CentreOf(Find(name)); }
    // A control that the skin lacks counts as hidden, so a test can ask for a button that a design
    // may not have at all.
    bool Visible(const wchar_t* name) {
        SkinUI::CControlUI* control = Find(name);
        return control && control->IsVisible();
    }
    SIZE WindowSize() {
        RECT rc = {};
        GetWindowRect(m_box->GetHWND(), &rc);
        return SIZE{rc.right - rc.left, rc.bottom - rc.top};
    }
    // The width of a text in a font of the box, measured here on the screen.
    int TextWidth(int fontId, const std::wstring& text) {
        HDC dc = GetDC(nullptr);
        // The box's own font on the screen's device context: the expected widths come from Windows
        // and not from the code under test. The old object is selected back before the release.
        HGDIOBJ old = SelectObject(dc, m_box->GetPaintManager().GetFont(fontId));
        SIZE size = {};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
        return size.cx;
    }
    int WrappedHeight(int fontId, const std::wstring& text, int width) {
        HDC dc = GetDC(nullptr);
        HGDIOBJ old = SelectObject(dc, m_box->GetPaintManager().GetFont(fontId));
        // The width is fixed and the bottom grows to the wrapped height; DT_CALCRECT draws
        // nothing.
        RECT rc = {0, 0, width, 0};
        DrawTextW(dc, text.c_str(), -1, &rc, DT_CALCRECT | DT_WORDBREAK);
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
        return rc.bottom - rc.top;
    }
    int FontLineHeight(int fontId) {
        HDC dc = GetDC(nullptr);
        HGDIOBJ old = SelectObject(dc, m_box->GetPaintManager().GetFont(fontId));
        TEXTMETRICW metrics = {};
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
        // External leading is included here because the text edit's lines are spaced with it,
        // unlike the heights that WrappedHeight gets from DrawTextW.
        return metrics.tmHeight + metrics.tmExternalLeading;
    }
    // The rich edit's last character lies inside the control (its text is
    // not cut at the bottom).
    void ExpectContentFits() {
        SkinUI::CRichEditUI* content = static_cast<SkinUI::CRichEditUI*>(Find(L"edit_content"));
        ASSERT_NE(content, nullptr);
        const RECT box = content->GetPos();
        LRESULT length = 0;
        // The windowless edit hands a message's result back through the last argument and not as
        // the return value.
        content->TxSendMessage(WM_GETTEXTLENGTH, 0, 0, &length);
        // Has to hold before the next query, since an empty text would make the last character's
        // index -1.
        ASSERT_GT(length, 0);
        POINTL last = {};
        // Characters count from 0, so the last is length - 1. A rich edit writes the position into
        // the POINTL given as wParam.
        content->TxSendMessage(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&last), length - 1, nullptr);
        // The position is the top of the character, so a line's height is added to get its bottom.
        // The check after this one catches a text that has scrolled up out of the control.
        EXPECT_LE(last.y + FontLineHeight(content->GetFont()), box.bottom) << "the text's last line is cut";
        EXPECT_GE(last.y, box.top);
    }

    std::unique_ptr<CMessageBoxWnd> m_box;
};

// ---- results -----------------------------------------------------------

struct CloseCase {
    // Names the row in the trace, so that a failure tells which way of closing it was.
    const char* what;
    BoxTexts texts;
    // The steps, given the box.
    std::vector<ModalStep> (*script)(CMessageBoxWnd& box);
    UINT expected;
};

// All three buttons at once, which needs the wide design: the narrow one does not show the grey
// button.
BoxTexts WideWithThreeButtons() {
    BoxTexts t;
    t.design = CMessageBoxWnd::kDesignWide;
    t.cancel = L"Cancel";
    t.gray = L"Later";
    return t;
}

BoxTexts NarrowWithClose() {
    BoxTexts t;
    t.cancel = L"Cancel";
    t.showClose = true;
    return t;
}

// A script of a single step. It refers to the box and keeps the pointer to the name, so the box
// has to outlive the script and the name should be a literal.
std::vector<ModalStep> Click(CMessageBoxWnd& box, const wchar_t* name) {
    return {[&box, name] { ClickControl(box, name); }};
}

// The results tell the buttons apart: 1 for the main one, 2 for cancel in both designs, 7 for grey
// and 8 for close, while Alt+F4 gives 0. Callers act on these numbers, so a change here changes
// what they do.
TEST_F(MessageBoxTest, EachWayToCloseGivesItsResult) {
    const CloseCase cases[] = {
        {"main button", WideWithThreeButtons(), [](CMessageBoxWnd& b) { return Click(b, L"btn_ok"); }, 1},
        {"cancel button", WideWithThreeButtons(), [](CMessageBoxWnd& b) { return Click(b, L"btn_cancel"); }, 2},
        {"grey button", WideWithThreeButtons(), [](CMessageBoxWnd& b) { return Click(b, L"btn_gray"); }, 7},
        {"close button", NarrowWithClose(), [](CMessageBoxWnd& b) { return Click(b, L"btn_close"); }, 8},
        {"narrow cancel", NarrowWithClose(), [](CMessageBoxWnd& b) { return Click(b, L"btn_cancel"); }, 2},
        {"Escape is ignored",
         NarrowWithClose(),
         [](CMessageBoxWnd& b) {
             HWND hwnd = b.GetHWND();
             // The middle step runs after the posted Escape has been delivered, so it would notice
             // a box that had closed. The OK button then ends the loop with 1.
             return std::vector<ModalStep>{[hwnd] { skinuitest::PostKey(hwnd, VK_ESCAPE); },
                                           [hwnd] { EXPECT_TRUE(IsWindowVisible(hwnd)); },
                                           [&b] { ClickControl(b, L"btn_ok"); }};
         },
         1},
        {"Alt+F4",
         WideWithThreeButtons(),
         [](CMessageBoxWnd& b) {
             HWND hwnd = b.GetHWND();
             return std::vector<ModalStep>{[hwnd] { dialogtest::PostAltF4(hwnd); }};
         },
         0},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CMessageBoxWnd> box = OpenBox(c.texts);
        // Fetched before the loop, as the last check needs the handle of a window that no longer
        // exists.
        HWND hwnd = box->GetHWND();
        ASSERT_NE(hwnd, nullptr);
        box->CenterWindow();
        EXPECT_EQ(c.expected, RunModalScript(*box, c.script(*box)));
        EXPECT_FALSE(IsWindow(hwnd));
    }
}

// ---- the wide design -------------------------------------------------------

TEST_F(MessageBoxTest, WideContentTakesOneLineMoreThanItsWidthFills) {
    // Each row: the content's one-line width at least this much; the lines
    // the box gives it.
    const struct {
        // The values sit around the 364-pixel column: 365 just spills onto a second line and 729
        // onto a third.
        int width;
        int lines;
    } cases[] = {{40, 2}, {300, 2}, {365, 3}, {729, 4}, {1500, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        BoxTexts texts;
        texts.design = CMessageBoxWnd::kDesignWide;
        // The text is measured in the content's font on a box of the same
        // skin first; a narrow letter makes it just reach the width.
        Open(texts);
        // The first box is opened just to learn which font its content uses. The font's number
        // stays valid for the next box, which comes from the same skin.
        const int font = static_cast<SkinUI::CRichEditUI*>(Find(L"edit_content"))->GetFont();
        texts.content = L"Word";
        while (TextWidth(font, texts.content) < c.width) texts.content += L"i";
        // Adding letters may overshoot the wanted width by a few pixels, so the width actually
        // reached is measured again.
        const int oneLine = TextWidth(font, texts.content);
        TearDown();

        Open(texts);
        // Rounds up to whole lines of 364 and adds one. For 365 that is 728 / 364 = 2, plus 1, so
        // 3; for 729 it is 1092 / 364 = 3, plus 1, so 4. It is asserted first, because an
        // overshoot past a multiple of 364 would spoil the row itself.
        ASSERT_EQ(c.lines, (oneLine + 363) / 364 + 1) << "the text overshot its width: " << oneLine;
        const int lineHeight = FontLineHeight(font) + 5;
        // Each line gets 5 pixels more than the font needs, and the block is at least 50 high.
        const int contentHeight = std::max(lineHeight * c.lines, 50);
        EXPECT_EQ((RECT{88, 54, 88 + 364, 54 + contentHeight}), PosOf(L"edit_content"));
        EXPECT_FALSE(Find(L"edit_content")->IsEnabled());
        // The text starts at 54 and the buttons follow 24 pixels under its end, which makes 78
        // plus its height.
        EXPECT_EQ(contentHeight + 78, PosOf(L"btn_ok").top);
        // The 44 is the button's 32 pixels and 12 below it. With a text of 50 the sum is 172, so
        // the floor of 153 is not reached in these cases.
        EXPECT_EQ((SIZE{476, std::max(contentHeight + 78 + 44, 153)}), WindowSize());
        ExpectContentFits();
        TearDown();
    }
}

// The rows leave out one button or two, since the places depend on which are present: each button
// is placed from its right-hand neighbour, starting at 452.
TEST_F(MessageBoxTest, WideButtonsLineUpFromTheRightEdge) {
    const struct {
        const wchar_t* ok;
        const wchar_t* cancel;
        const wchar_t* gray;
    } cases[] = {
        {L"OK", L"Cancel", L"Later"},
        {L"Close it for me", L"I closed it", L"Remind me later"},
        {L"OK", L"", L"Later"},
        {L"", L"Cancel", L"Later"},
        {L"OK", L"", L""},
    };
    for (const auto& c : cases) {
        BoxTexts texts;
        texts.design = CMessageBoxWnd::kDesignWide;
        texts.ok = c.ok;
        texts.cancel = c.cancel;
        texts.gray = c.gray;
        // Copies wide characters into narrow ones one by one, which is good enough for these plain
        // English labels.
        SCOPED_TRACE(std::string(texts.ok.begin(), texts.ok.end()) + "/" +
                     std::string(texts.cancel.begin(), texts.cancel.end()));
        Open(texts);
        const int font = static_cast<SkinUI::CButtonUI*>(Find(L"btn_ok"))->GetFont();
        // The content's height is worked back from its bottom edge, because its text is the same
        // in all the rows and not what is tested here.
        const int buttonsTop = (PosOf(L"edit_content").bottom - 54) + 78;
        // Where the next button to the left has to end. It moves on with each button that is
        // shown.
        int edge = 452;
        if (!texts.ok.empty()) {
            const RECT ok = PosOf(L"btn_ok");
            EXPECT_TRUE(Visible(L"btn_ok"));
            // The main button adds 40 pixels to its text, the other two add 30; none is narrower
            // than 80.
            EXPECT_EQ(std::max(TextWidth(font, texts.ok) + 40, 80), ok.right - ok.left);
            EXPECT_EQ(452, ok.right);
            EXPECT_EQ(buttonsTop, ok.top);
            EXPECT_EQ(32, ok.bottom - ok.top);
            // With an OK button 80 wide, its left edge is at 372. Cancel then ends at 358, but a
            // grey button with no cancel between them ends at 376.
            edge = texts.cancel.empty() ? ok.left + 4 : ok.left - 14;
        } else {
            // Without a main button the edge stays at 452, so cancel moves into the corner.
            EXPECT_FALSE(Visible(L"btn_ok"));
        }
        if (!texts.cancel.empty()) {
            const RECT cancel = PosOf(L"btn_cancel");
            EXPECT_TRUE(Visible(L"btn_cancel"));
            EXPECT_EQ(std::max(TextWidth(font, texts.cancel) + 30, 80), cancel.right - cancel.left);
            EXPECT_EQ(edge, cancel.right);
            EXPECT_EQ(buttonsTop, cancel.top);
            // The grey button ends 4 pixels to the right of cancel's left edge, the same rule as
            // next to OK when there is no cancel.
            edge = cancel.left + 4;
        } else {
            EXPECT_FALSE(Visible(L"btn_cancel"));
        }
        if (!texts.gray.empty()) {
            const RECT gray = PosOf(L"btn_gray");
            EXPECT_TRUE(Visible(L"btn_gray"));
            EXPECT_EQ(std::max(TextWidth(font, texts.gray) + 30, 80), gray.right - gray.left);
            EXPECT_EQ(edge, gray.right);
            EXPECT_EQ(buttonsTop, gray.top);
        } else {
            EXPECT_FALSE(Visible(L"btn_gray"));
        }
        EXPECT_FALSE(Visible(L"btn_close"));
        TearDown();
    }
}

// The row pushes everything under it down: the buttons start at the content's height plus 104
// instead of 78, 26 pixels lower than without it.
TEST_F(MessageBoxTest, WideFolderRowSitsUnderTheTextWithTheSuffixedFolder) {
    const struct {
        const wchar_t* folder;
        const wchar_t* suffix;
        const wchar_t* shown;
    } cases[] = {
        {L"D:\\Apps", L"Talvenor\\Quillory", L"D:\\Apps\\Talvenor\\Quillory"},
        {L"D:\\Apps\\", L"Talvenor", L"D:\\Apps\\Talvenor"},
        {L"D:\\Apps", L"", L"D:\\Apps"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.shown, c.shown + wcslen(c.shown)));
        BoxTexts texts;
        texts.design = CMessageBoxWnd::kDesignWideFolder;
        texts.folder = c.folder;
        texts.suffix = c.suffix;
        Open(texts);
        const int contentHeight = PosOf(L"edit_content").bottom - 54;
        // Two pixels under the text's end at 54 plus its height, and 32 high. The other three
        // parts lie inside this frame: the edit one pixel in, then the dividing line at 420, then
        // the browse button.
        EXPECT_EQ((RECT{88, contentHeight + 56, 452, contentHeight + 88}), PosOf(L"lbl_folder_bk"));
        EXPECT_EQ((RECT{423, contentHeight + 60, 447, contentHeight + 84}), PosOf(L"btn_browse"));
        EXPECT_EQ((RECT{420, contentHeight + 56, 421, contentHeight + 88}), PosOf(L"line_browse"));
        EXPECT_EQ((RECT{89, contentHeight + 57, 420, contentHeight + 87}), PosOf(L"edit_path"));
        for (const wchar_t* name : {L"lbl_folder_bk", L"btn_browse", L"line_browse", L"edit_path"})
            EXPECT_TRUE(Visible(name)) << name;
        // Folder and suffix are joined by one backslash whether or not the folder ends with one,
        // and none is added at the end.
        EXPECT_EQ(std::wstring(c.shown), Find(L"edit_path")->GetText().GetData());
        EXPECT_EQ(contentHeight + 104, PosOf(L"btn_ok").top);
        // The button's 32 pixels and 12 below. The content is at least 50 high, so the window is
        // well above its smallest height.
        EXPECT_EQ(contentHeight + 104 + 44, WindowSize().cy);
        TearDown();
    }
}

// Kinds 1, 2 and 3 all get the warning picture here, although 3 leaves the narrow design without
// an icon.
TEST_F(MessageBoxTest, WideIconFollowsTheKind) {
    const struct {
        int kind;
        const wchar_t* image;
    } cases[] = {{0, L"success.png"}, {1, L"warn.png"}, {2, L"warn.png"}, {4, L"diskFull.png"}, {3, L"warn.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        BoxTexts texts;
        texts.design = CMessageBoxWnd::kDesignWide;
        texts.kind = c.kind;
        Open(texts);
        EXPECT_EQ((RECT{24, 20, 72, 68}), PosOf(L"lab_icon"));
        EXPECT_EQ(std::wstring(c.image), Find(L"lab_icon")->GetBkImage().GetData());
        EXPECT_EQ((RECT{88, 24, 452, 50}), PosOf(L"lbl_title"));
        EXPECT_EQ(4, static_cast<SkinUI::CLabelUI*>(Find(L"lbl_title"))->GetFont());
        TearDown();
    }
}

// ---- the narrow design -------------------------------------------------------

TEST_F(MessageBoxTest, NarrowDesignStacksItsElementsAndGrowsWithTheText) {
    // Long enough to need far more than the content's least height of 100, so that the rows using
    // it show the buttons moving down.
    const std::wstring longText =
        L"The download failed. Do you want to download the installer from our website? It may take a while "
        L"on a slow connection, and the installer will start by itself once it is there. Your settings are "
        L"kept: the folder you chose, the language and the companion product. Nothing that was downloaded "
        L"so far is lost; the installer goes on where it stopped when you start it again.";
    const std::wstring longTitle = L"The installation could not be completed on this computer";
    // Kind 3 has a layout of its own, with the title above the text in place of the icon. Design 1
    // differs from 0 in where the cancel button goes.
    const struct {
        const char* what;
        int kind;
        bool showClose;
        int design;
        std::wstring title;
        std::wstring content;
        std::wstring cancel;
        // Not the same as showClose: with kind 3 the close button stays hidden even when it is
        // asked for.
        bool closeShown;
    } cases[] = {
        {"warning with close", 1, true, 0, L"Notice", L"Short text.", L"Cancel", true},
        {"long text pushes the buttons down", 2, true, 0, L"Notice", longText, L"Cancel", true},
        {"no icon hides the close button", 3, true, 0, L"Notice", longText, L"Cancel", false},
        {"no icon, a long title wraps above the text", 3, false, 0, longTitle, L"Short text.", L"Cancel", false},
        {"no cancel text, no cancel button", 0, false, 0, L"Notice", L"Done.", L"", false},
        {"cancel as a link at the bottom", 1, false, 1, L"Notice", longText, L"Not now", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BoxTexts texts;
        texts.title = c.title;
        texts.kind = c.kind;
        texts.showClose = c.showClose;
        texts.design = c.design;
        texts.content = c.content;
        texts.cancel = c.cancel;
        Open(texts);
        EXPECT_EQ(c.closeShown, Visible(L"btn_close"));
        EXPECT_FALSE(Visible(L"btn_gray"));

        const RECT content = PosOf(L"edit_content");
        // A column of 200 in a window of 248 leaves 24 pixels on either side.
        EXPECT_EQ(200, content.right - content.left);
        EXPECT_GE(content.bottom - content.top, 100);
        // What lies between the text and the main button: more room when there is no icon.
        const int gap = c.kind == 3 ? 28 : 8;
        if (c.kind == 3) {
            const RECT title = PosOf(L"lbl_title");
            EXPECT_EQ(0, title.left);
            EXPECT_EQ(40, title.top);
            EXPECT_EQ(248, title.right);
            // The title starts at 40, and the text follows 20 pixels under the title's end, hence
            // its height plus 60.
            EXPECT_EQ(title.bottom - title.top + 60, content.top);
            SkinUI::CLabelUI* label = static_cast<SkinUI::CLabelUI*>(Find(L"lbl_title"));
            EXPECT_EQ(4, label->GetFont());
            EXPECT_NE(0u, label->GetTextStyle() & DT_WORDBREAK);
            EXPECT_NE(0u, label->GetTextStyle() & DT_CENTER);
            // Measured as wrapped within the text column, not the window.
            EXPECT_EQ(WrappedHeight(4, c.title, 200), title.bottom - title.top);
            // A title of more than 20 characters has to take more than one line; for a short one
            // any height above zero will do.
            EXPECT_GT(title.bottom - title.top, FontLineHeight(4) * (c.title.size() > 20 ? 1 : 0));
            EXPECT_TRUE(Find(L"lab_icon")->GetBkImage().IsEmpty());
        } else {
            EXPECT_EQ(84, content.top);
        }
        const RECT ok = PosOf(L"btn_ok");
        // The long suffix makes the constant the same type as the RECT's members, which std::max
        // requires. A text from 84 to 184 puts the button at 192.
        EXPECT_EQ(std::max(180L, content.bottom + gap), ok.top);
        EXPECT_EQ(200, ok.right - ok.left);
        // Follows the lowest element shown, from which the window's height is checked at the end.
        int bottom = ok.bottom;
        EXPECT_EQ(!c.cancel.empty(), Visible(L"btn_cancel"));
        const SIZE size = WindowSize();
        if (!c.cancel.empty()) {
            const RECT cancel = PosOf(L"btn_cancel");
            if (c.design == 1) {
                const int font = static_cast<SkinUI::CButtonUI*>(Find(L"btn_cancel"))->GetFont();
                EXPECT_EQ(10, cancel.left);
                // The link sits on the window's bottom edge, not under the main button, so its
                // place depends on the height and not the other way round.
                EXPECT_EQ(size.cy, cancel.bottom);
                EXPECT_EQ(TextWidth(font, c.cancel) + 20, cancel.right - cancel.left);
                // The window is still as high as if a button of 32 pixels stood 8 under the main
                // one, so the link has free space above it.
                bottom = std::max(220L, ok.bottom + 8) + 32;
            } else {
                EXPECT_EQ(std::max(220L, ok.bottom + 8), cancel.top);
                EXPECT_EQ(200, cancel.right - cancel.left);
                bottom = cancel.bottom;
            }
        }
        // 32 pixels under the lowest element, and never lower than wide: a box whose parts end at
        // 200 gets 248, not 232.
        EXPECT_EQ((SIZE{248, std::max(bottom + 32, 248)}), size);
        ExpectContentFits();
        TearDown();
    }
}

// ---- the folder row's browse -------------------------------------------------

TEST_F(MessageBoxTest, BrowseTakesTheChosenFolderAndACancelledOneChangesNothing) {
    // Made before the box, so the folder is still there for as long as the box may refer to it.
    testsupport::ScratchDir scratch(testsupport::PickerDrive());
    const std::wstring chosen = scratch.Path().substr(0, scratch.Path().size() - 1);
    BoxTexts texts;
    texts.design = CMessageBoxWnd::kDesignWideFolder;
    texts.folder = L"D:\\Apps";
    texts.suffix = L"Talvenor";
    std::unique_ptr<CMessageBoxWnd> box = OpenBox(texts);
    std::vector<std::wstring> calls;
    // Records each folder the box reports, which lets the test tell a cancelled picker, with no
    // call, from a chosen folder, with exactly one.
    box->SetPathCallback([&calls](const std::wstring& folder) { calls.push_back(folder); });
    // Copies the text out of the control, so a comparison is not affected when the edit changes
    // later.
    auto shown = [&box] { return std::wstring(box->GetPaintManager().FindControl(L"edit_path")->GetText().GetData()); };

    std::unique_ptr<testsupport::FolderPickerAnswer> answer;
    const UINT result = RunModalScript(
        *box,
        {
            [&] { answer = std::make_unique<testsupport::FolderPickerAnswer>(L""); },
            [&] { ClickControl(*box, L"btn_browse"); },
            [&] {
                EXPECT_TRUE(answer->Answered()) << answer->Why();
                EXPECT_TRUE(calls.empty());
                EXPECT_EQ(L"D:\\Apps\\Talvenor", shown());
                EXPECT_TRUE(IsWindowVisible(box->GetHWND()));
                answer = std::make_unique<testsupport::FolderPickerAnswer>(chosen);
            },
            [&] { ClickControl(*box, L"btn_browse"); },
            [&] {
                EXPECT_TRUE(answer->Answered()) << answer->Why();
                // Guards the access to calls[0]. A failure leaves this step at once, before the
                // click that would end the box.
                ASSERT_EQ(1u, calls.size());
                // The callback gets the bare folder with a final backslash; the edit shows it with
                // the suffix and without one. Case is ignored, as the file system may spell the
                // folder differently.
                EXPECT_EQ(0, _wcsicmp((chosen + L"\\").c_str(), calls[0].c_str())) << calls[0].c_str();
                EXPECT_EQ(0, _wcsicmp((chosen + L"\\Talvenor").c_str(), shown().c_str()));
                ClickControl(*box, L"btn_ok");
            },
        },
        60000);
    EXPECT_EQ(1u, result);
}

// ---- two boxes on two threads ----------------------------------------------

// A box on a worker thread, owned by a window of the test's thread, as the
// main window's worker threads open them.
struct WorkerBox {
    // A window of another thread, shared by both boxes.
    HWND owner = nullptr;
    // Both workers wait on this one event, and the test closes it after they have ended.
    HANDLE start = nullptr;
    UINT result = 0;
    bool created = false;
};

// The box is made, run and destroyed on this thread, because Windows delivers a window's messages
// to the thread that created it.
unsigned __stdcall RunWorkerBox(void* param) {
    WorkerBox* job = static_cast<WorkerBox*>(param);
    // Holds the worker until both threads exist, so that the two boxes read their skins at the
    // same moment as nearly as possible.
    WaitForSingleObject(job->start, INFINITE);
    BoxTexts texts = WideWithThreeButtons();
    texts.content = L"A box opened on a worker thread, its skin read while another thread reads its own.";
    CMessageBoxWnd box(job->owner, texts.title, texts.kind, texts.content, texts.ok, texts.cancel, texts.showClose,
                       texts.design, texts.gray, texts.folder, texts.suffix);
    job->created = box.GetHWND() != nullptr;
    // Without a window there is nothing to run. The test sees the failure from created, not from
    // this return value.
    if (!job->created) return 1;
    box.CenterWindow();
    job->result = RunModalScript(box, {[&box] { ClickControl(box, L"btn_cancel"); }});
    return 0;
}

// The threads write into jobs and the test reads it after waiting for them, so no lock is needed.
// Three rounds give a clash between the two more chances to show.
TEST_F(MessageBoxTest, TwoBoxesOnTwoThreadsAtOnce) {
    HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP | WS_VISIBLE, 40, 40, 600, 400, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(owner, nullptr);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // A manual-reset event: one SetEvent lets both workers through, where an auto-reset one
        // would release just the first.
        HANDLE start = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        WorkerBox jobs[2];
        HANDLE threads[2] = {};
        for (int i = 0; i < 2; ++i) {
            jobs[i].owner = owner;
            jobs[i].start = start;
            // Each thread keeps a pointer into jobs, which lives on this round's stack, so the
            // round must not end before its threads do.
            threads[i] = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, RunWorkerBox, &jobs[i], 0, nullptr));
            ASSERT_NE(threads[i], nullptr);
        }
        SetEvent(start);
        for (HANDLE thread : threads) {
            // The owner belongs to this thread, and the boxes' calls on it send messages here. A
            // wait that did not pump would leave those calls, and so the workers, stuck.
            EXPECT_TRUE(skinuitest::WaitPumping(thread, 60000));
            CloseHandle(thread);
        }
        CloseHandle(start);
        for (const WorkerBox& job : jobs) {
            EXPECT_TRUE(job.created);
            EXPECT_EQ(2u, job.result);
        }
        // A modal box disables its owner while it is up. With two on the same owner, it has to be
        // usable again once both have gone.
        EXPECT_TRUE(IsWindowEnabled(owner));
    }
    DestroyWindow(owner);
}

// ---- the skin ---------------------------------------------------------------

// Boxes on worker threads build their skin while the UI thread uses its own:
// the box's skin keeps everything in its own resource set.
TEST_F(MessageBoxTest, TheSkinKeepsItsResourcesToItself) {
    Open(BoxTexts());
    SkinUI::CPaintManagerUI& manager = m_box->GetPaintManager();
    // Compares addresses: the box must have a default font of its own and not point at the shared
    // one.
    EXPECT_NE(&SkinUI::CPaintManagerUI::GetSharedResources().defaultFont, manager.GetDefaultFontData());
    // Nothing may have been added to the shared fonts, images or attributes, since threads
    // building skins at the same time would be changing one set together.
    EXPECT_EQ(0, SkinUI::CPaintManagerUI::GetSharedResources().fonts.GetSize());
    EXPECT_EQ(0, SkinUI::CPaintManagerUI::GetSharedResources().images.GetSize());
    EXPECT_EQ(0, SkinUI::CPaintManagerUI::GetSharedResources().attributes.GetSize());
}

TEST_F(MessageBoxTest, TheBackgroundDragsTheBox) {
    Open(WideWithThreeButtons());
    HWND hwnd = m_box->GetHWND();
    const POINT background = {10, 10};
    // Taken from the laid-out controls, so the points stay right when the text or the font moves
    // them.
    const POINT title = CentreOf(L"lbl_title");
    const POINT ok = CentreOf(L"btn_ok");
    // The texts ignore the mouse: they drag the box as its background does.
    const struct {
        POINT client;
        LRESULT hit;
    } cases[] = {{background, HTCAPTION}, {title, HTCAPTION}, {ok, HTCLIENT}};
    for (const auto& c : cases) {
        // Converted on a copy, so a failure can still print the client point of the row.
        POINT screen = c.client;
        ClientToScreen(hwnd, &screen);
        EXPECT_EQ(c.hit, SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)))
            << c.client.x << "," << c.client.y;
    }
}

// ---- pictures ----------------------------------------------------------------

TEST_F(MessageBoxTest, PicturesOfBothDesignsAreSaved) {
    // The pictures show the three layouts with realistic texts. There is nothing to compare them
    // with here: they are saved for people to look at.
    BoxTexts narrow;
    narrow.title = L"Warning";
    narrow.cancel = L"Cancel";
    narrow.showClose = true;
    narrow.content = L"The download is in progress. Are you sure you want to exit?";
    Open(narrow);
    dialogtest::SavePicture(m_box->GetHWND(), "dialog_messagebox_narrow.png");
    // Closes this box before the next one is opened into the same member.
    TearDown();

    BoxTexts wide;
    wide.design = CMessageBoxWnd::kDesignWide;
    wide.title = L"Quillory is running";
    wide.content = L"Quillory is running. Close it so that the installation can go on, or let the installer close "
                   L"it for you.";
    wide.ok = L"Close it for me";
    wide.cancel = L"I closed it";
    wide.gray = L"Later";
    Open(wide);
    dialogtest::SavePicture(m_box->GetHWND(), "dialog_messagebox_wide.png");
    TearDown();

    // The fullest layout: the disk-full icon, the folder row with a suffix, and two buttons.
    BoxTexts folder;
    folder.design = CMessageBoxWnd::kDesignWideFolder;
    folder.kind = CMessageBoxWnd::kIconDiskFull;
    folder.title = L"Not enough disk space";
    folder.content = L"There is not enough disk space. Please free some space or choose another folder.";
    folder.ok = L"Retry";
    folder.cancel = L"Cancel";
    folder.folder = L"C:\\Program Files";
    folder.suffix = L"Talvenor\\Quillory";
    Open(folder);
    dialogtest::SavePicture(m_box->GetHWND(), "dialog_messagebox_folder.png");
}

}  // namespace
