/*
 * Checks a text control that finds links in its markup while painting and reports clicks on them
 * by number. The windowed link tests share one skin with nine links on a line, one more than the
 * control records, and aim the mouse at the link rectangles the control gives back. Those
 * rectangles and the link count come from the last paint, so a change of text or markup shows in
 * them only after another one. Clicks are judged by the exact list of notifications, and hovering
 * by the index of the link under the mouse, or -1.
 */
#include "uiframework/controls/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/uiframework/support/control_window.h"
#include "tests/uiframework/support/message_pump.h"
#include "uiframework/core/render/render_engine.h"

using namespace SkinUI;
using skinuitest::ControlWindow;
using skinuitest::TRecord;

namespace {

// Nine links on one line: "<a l0>L0</a> <a l1>L1</a> ... <a l8>L8</a>".
std::wstring NineLinks() {
    std::wstring text;
    for (int i = 0; i < 9; ++i) {
        if (i > 0) text += L" ";
        // The tags are written with braces, so the text can stand inside a quoted skin attribute
        // without angle brackets. For i = 3 this adds "{a l3}L3{/a}", where "l3" is what
        // GetLinkText returns and "L3" is what is drawn.
        text += L"{a l" + std::to_wstring(i) + L"}L" + std::to_wstring(i) + L"{/a}";
    }
    return text;
}

std::wstring TextSkin(const std::wstring& attributes) {
    return L"<Window><Font id=\"0\" name=\"Liberation Sans\" size=\"14\"/><VerticalLayout>"
           L"<Text name=\"text\" width=\"400\" height=\"40\" font=\"0\" showhtml=\"true\" text=\"" +
           NineLinks() + L"\" " + attributes + L"/><Control/></VerticalLayout></Window>";
}

POINT CentreOf(const RECT& rc) { return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}; }

// Moves to the point before pressing, as a real mouse would, so the control has seen the position
// by the time the button goes down.
void ClickAt(ControlWindow& window, POINT pt) {
    window.MouseMove(pt);
    window.MouseDown(pt);
    window.MouseUp(pt);
}

TEST(TextTest, DefaultsAndNames) {
    CTextUI text;
    EXPECT_STREQ(L"TextUI", text.GetClass());
    EXPECT_EQ(&text, text.GetInterface(L"Text"));
    EXPECT_NE(nullptr, text.GetInterface(L"Label"));
    EXPECT_EQ(static_cast<UINT>(DT_WORDBREAK), text.GetTextStyle());
    const RECT padding = text.GetTextPadding();
    EXPECT_EQ(2, padding.left);
    EXPECT_EQ(0, padding.top);
    EXPECT_EQ(2, padding.right);
    EXPECT_EQ(0, padding.bottom);
    // No links yet: the control wants no cursor.
    EXPECT_EQ(0u, text.GetInputFlags());
}

// The first eight links answer clicks with their numbers; the ninth is not
// recorded and a click on it sends nothing.
TEST(TextTest, EightLinksAreClickableAndTheNinthIsNot) {
    skinuitest::Watchdog dog(20000, "text links");
    ControlWindow window(TextSkin(L"").c_str(), 440, 80);
    ASSERT_TRUE(window.IsBuilt()) << std::string(window.BuildError().begin(), window.BuildError().end());
    CTextUI* text = window.Find<CTextUI>(L"text");
    ASSERT_NE(nullptr, text);
    // The count is already there because building the window has painted the text once. The loops
    // below rely on it being eight.
    ASSERT_EQ(CTextUI::kMaxLinks, text->GetLinkCount());
    EXPECT_EQ(static_cast<UINT>(InputSetCursor), text->GetInputFlags());
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(L"l" + std::to_wstring(i), std::wstring(text->GetLinkText(i).GetData()));
        const RECT rc = text->GetLinkRect(i);
        EXPECT_LT(rc.left, rc.right) << i;
        if (i > 0) {
            // Strictly greater: the space between two links belongs to neither, and the click
            // between links further down needs that gap.
            EXPECT_GT(rc.left, text->GetLinkRect(i - 1).right) << i;
        }
    }
    window.Ignore({L"setfocus", L"killfocus", L"windowinit", L"windowsize", L"timer"});
    window.Notes().Clear();
    std::vector<TRecord> expected;
    for (int i = 0; i < 8; ++i) {
        ClickAt(window, CentreOf(text->GetLinkRect(i)));
        // The link's number travels in the notification's WPARAM. Nothing is added for the ninth
        // link or the gap, so a notification from either would make the comparison fail.
        expected.push_back({L"notify link", L"text", static_cast<WPARAM>(i)});
    }
    // The ninth link lies as far right of the eighth as the eighth of the seventh.
    const RECT seventh = text->GetLinkRect(6);
    const RECT eighth = text->GetLinkRect(7);
    POINT ninth = CentreOf(eighth);
    // No rectangle exists for the ninth link, so its place is worked out from the spacing, as the
    // labels differ only in one digit. If the seventh began at 130 and the eighth at 150, the
    // centre would move 20 to the right.
    ninth.x += eighth.left - seventh.left;
    ClickAt(window, ninth);
    // Between the links: nothing.
    ClickAt(window, {(seventh.right + eighth.left) / 2, CentreOf(eighth).y});
    EXPECT_RECORDS(window.Notes(), expected);
}

TEST(TextTest, HoveringFollowsTheLinkUnderTheMouse) {
    skinuitest::Watchdog dog(20000, "text hover");
    ControlWindow window(TextSkin(L"").c_str(), 440, 80);
    ASSERT_TRUE(window.IsBuilt());
    CTextUI* text = window.Find<CTextUI>(L"text");
    window.MouseMove(CentreOf(text->GetLinkRect(2)));
    EXPECT_EQ(2, text->GetHoveredLink());
    window.MouseMove(CentreOf(text->GetLinkRect(5)));
    EXPECT_EQ(5, text->GetHoveredLink());
    // Past the text, still inside the control.
    window.MouseMove({text->GetPos().right - 3, text->GetPos().bottom - 3});
    // Leaving a link for plain text inside the same control has to clear the index too, not just
    // leaving the control.
    EXPECT_EQ(-1, text->GetHoveredLink());
    window.MouseMove(CentreOf(text->GetLinkRect(1)));
    EXPECT_EQ(1, text->GetHoveredLink());
    ::SendMessageW(window.Hwnd(), WM_SETCURSOR, reinterpret_cast<WPARAM>(window.Hwnd()), MAKELPARAM(HTCLIENT, 0));
    // The hand depends on a link being hovered, so the mouse was put on link 1 before the message
    // was sent. Comparing handles works because LoadCursorW returns the same shared handle for a
    // system cursor each time.
    EXPECT_EQ(::LoadCursorW(nullptr, IDC_HAND), ::GetCursor());
    // Out of the control.
    window.MouseMove({420, 70});
    // The point lies outside the control, which is 400 x 40, but inside the 440 x 80 window.
    EXPECT_EQ(-1, text->GetHoveredLink());
}

// A disabled text still finds its links while painting, but clicks on them
// send nothing.
TEST(TextTest, ADisabledTextKeepsItsLinksButSendsNothing) {
    skinuitest::Watchdog dog(20000, "disabled text");
    ControlWindow window(TextSkin(L"enabled=\"false\"").c_str(), 440, 80);
    ASSERT_TRUE(window.IsBuilt());
    CTextUI* text = window.Find<CTextUI>(L"text");
    EXPECT_EQ(CTextUI::kMaxLinks, text->GetLinkCount());
    // Links alone aren't enough to ask for the cursor; the control must be enabled as well.
    EXPECT_EQ(0u, text->GetInputFlags());
    window.Ignore({L"setfocus", L"killfocus", L"windowinit", L"windowsize"});
    window.Notes().Clear();
    for (int i = 0; i < 3; ++i) ClickAt(window, CentreOf(text->GetLinkRect(i)));
    EXPECT_RECORDS(window.Notes(), std::vector<TRecord>{});
    EXPECT_EQ(-1, text->GetHoveredLink());
}

// With its mouse input off the text hands the mouse to its parent.
TEST(TextTest, WithoutMouseInputTheClicksGoToTheParent) {
    skinuitest::Watchdog dog(20000, "text without mouse");
    ControlWindow window(TextSkin(L"mouse=\"false\"").c_str(), 440, 80);
    ASSERT_TRUE(window.IsBuilt());
    CTextUI* text = window.Find<CTextUI>(L"text");
    window.Ignore({L"setfocus", L"killfocus", L"windowinit", L"windowsize"});
    window.Notes().Clear();
    ClickAt(window, CentreOf(text->GetLinkRect(0)));
    window.MouseMove(CentreOf(text->GetLinkRect(1)));
    // The mouse is over link 1 here, yet the index stays at -1 because the control never handles
    // the move.
    EXPECT_EQ(-1, text->GetHoveredLink());
    EXPECT_RECORDS(window.Notes(), std::vector<TRecord>{});
}

TEST(TextTest, TurningHtmlOffRemovesTheLinksAtTheNextPaint) {
    skinuitest::Watchdog dog(20000, "text without html");
    ControlWindow window(TextSkin(L"").c_str(), 440, 80);
    ASSERT_TRUE(window.IsBuilt());
    CTextUI* text = window.Find<CTextUI>(L"text");
    ASSERT_EQ(CTextUI::kMaxLinks, text->GetLinkCount());
    text->SetShowHtml(false);
    // Turning the markup off doesn't touch the recorded links by itself; it takes this paint to
    // drop them.
    window.Paint();
    EXPECT_EQ(0, text->GetLinkCount());
    text->SetShowHtml(true);
    // An empty text must paint without finding links even though markup is on again.
    text->SetText(L"");
    window.Paint();
    EXPECT_EQ(0, text->GetLinkCount());
}

// With "autocalcwidth" the control is as wide as its text and padding.
TEST(TextTest, AutoCalcWidthTakesTheTextsWidth) {
    skinuitest::Watchdog dog(20000, "text width");
    ControlWindow window(
        L"<Window><Font id=\"0\" name=\"Liberation Sans\" size=\"14\"/><HorizontalLayout>"
        L"<Text name=\"text\" height=\"30\" font=\"0\" autocalcwidth=\"true\" text=\"Some words\" "
        L"textpadding=\"6,0,9,0\"/><Control/></HorizontalLayout></Window>",
        400, 60);
    ASSERT_TRUE(window.IsBuilt());
    CTextUI* text = window.Find<CTextUI>(L"text");
    // Measured with the same font and paint DC the control's window uses, so the test holds
    // whatever width the font gives.
    const SIZE measured = SkinUI::CRenderEngine::MeasureText(window.Manager().GetPaintDC(), &window.Manager(),
                                                             L"Some words", 0);
    // The 15 is the left and right padding, 6 + 9.
    EXPECT_EQ(measured.cx + 15, text->GetFixedWidth());
    EXPECT_EQ(measured.cx + 15, text->GetPos().right - text->GetPos().left);
}

}  // namespace
