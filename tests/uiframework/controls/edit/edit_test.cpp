// The edit control without its native window: attributes, input flags,
// size, and painting of its text, tip and password characters.
#include <gtest/gtest.h>

#include <string>

#include "tests/uiframework/controls/edit/edit_controls.h"
#include "tests/uiframework/support/control_window.h"
#include "tests/uiframework/support/message_pump.h"
#include "uiframework/core/render/render_engine.h"

using namespace SkinUI;
using skinuitest::ControlWindow;
using skinuitest::PixelCanvas;

namespace {

// Each wide character is cut to one char, so ASCII text comes through unchanged and other text
// does not. It only feeds failure messages.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

TEST(EditTest, AttributesSetTheEditsValues) {
    // A bare edit, with no window or manager behind it: the first block reads the values it is
    // constructed with, before an attribute has touched them.
    CEditUI edit;
    EXPECT_EQ(255, edit.GetMaxChar());
    EXPECT_EQ(L'*', edit.GetPasswordChar());
    EXPECT_EQ(0xFFBAC0C5u, edit.GetTipValueColor());
    EXPECT_EQ(0xFFFFFFFFu, edit.GetNativeEditBkColor());
    EXPECT_EQ(0xFFFFFFFFu, edit.GetBkColor());
    const RECT padding = edit.GetTextPadding();
    EXPECT_EQ(4, padding.left);
    EXPECT_EQ(3, padding.top);
    EXPECT_EQ(4, padding.right);
    EXPECT_EQ(3, padding.bottom);

    // The mixed case of these names and values is deliberate. READONLY with True and Password with
    // TRUE must work as the lower-case forms do, unlike autoselall further down.
    edit.SetAttribute(L"READONLY", L"True");
    EXPECT_TRUE(edit.IsReadOnly());
    edit.SetAttribute(L"numberonly", L"true");
    EXPECT_EQ(static_cast<DWORD>(ES_NUMBER), edit.GetExtraWindowStyles());
    // A value other than true switches the option off again, so the style bits fall back to 0 and
    // do not keep ES_NUMBER from the line before.
    edit.SetAttribute(L"numberonly", L"no");
    EXPECT_EQ(0u, edit.GetExtraWindowStyles());
    edit.SetAttribute(L"Password", L"TRUE");
    EXPECT_TRUE(edit.IsPasswordMode());
    edit.SetAttribute(L"maxchar", L"12");
    EXPECT_EQ(12, edit.GetMaxChar());
    edit.SetAttribute(L"tipvalue", L"your e-mail");
    EXPECT_EQ(L"your e-mail", std::wstring(edit.GetTipValue().GetData()));
    edit.SetAttribute(L"tipvaluecolor", L"#FF010203");
    EXPECT_EQ(0xFF010203u, edit.GetTipValueColor());
    // The colour is given here without the leading # and must parse to the same kind of value:
    // 80FFFFFF becomes 0x80FFFFFF, alpha in the top byte.
    edit.SetAttribute(L"nativebkcolor", L"80FFFFFF");
    EXPECT_EQ(0x80FFFFFFu, edit.GetNativeEditBkColor());
    edit.SetAttribute(L"nativetextcolor", L"#FF0000FF");
    EXPECT_EQ(0xFF0000FFu, edit.GetNativeEditTextColor());
    edit.SetAttribute(L"font", L"2");  // the label's
    EXPECT_EQ(2, edit.GetFont());

    // "autoselall": name and value in exactly this case.
    const struct {
        const wchar_t* name;
        const wchar_t* value;
        bool on;
    } autoSel[] = {{L"autoselall", L"true", true},
                   {L"autoselall", L"TRUE", false},
                   {L"AutoSelAll", L"true", false}};
    for (const auto& c : autoSel) {
        // A new edit for each row. On a shared one the flag set by the first row would still be on
        // when the other two expect it off.
        CEditUI fresh;
        fresh.SetAttribute(c.name, c.value);
        EXPECT_EQ(c.on, fresh.IsAutoSelAll()) << Narrow(c.name) << "=" << Narrow(c.value);
    }

    // The password character: the first one given; none keeps the one held.
    edit.SetAttribute(L"passwordchar", L"#x");
    // Of the two characters in "#x" the first is kept and the x is dropped.
    EXPECT_EQ(L'#', edit.GetPasswordChar());
    edit.SetAttribute(L"passwordchar", L"");
    EXPECT_EQ(L'#', edit.GetPasswordChar());
    // The setter refuses a zero character just as the attribute refuses an empty string, so the #
    // given earlier stays.
    edit.SetPasswordChar(0);
    EXPECT_EQ(L'#', edit.GetPasswordChar());
}

TEST(EditTest, InputFlagsAndSize) {
    skinuitest::Watchdog dog(20000, "edit size");
    ControlWindow window(edittest::EditSkin(L"<Edit name=\"free\" font=\"0\"/>"
                                            L"<Edit name=\"fixed\" font=\"0\" width=\"100\" height=\"50\"/>")
                             .c_str(),
                         320, 200);
    ASSERT_TRUE(window.IsBuilt()) << Narrow(window.BuildError());
    CEditUI* loose = window.Find<CEditUI>(L"free");
    const int fontHeight = window.Manager().GetFontData(0)->metrics.tmHeight;
    ASSERT_GT(fontHeight, 0);
    // Without a height attribute the edit is as high as its font plus the default padding of 3
    // above and 3 below: a tmHeight of 18 would give 24.
    EXPECT_EQ(fontHeight + 6, loose->GetHeight());
    EXPECT_EQ(50, window.Find(L"fixed")->GetHeight());
    EXPECT_EQ(100, window.Find(L"fixed")->GetWidth());

    EXPECT_EQ(3u, loose->GetInputFlags());
    // The focus is dropped and the queue drained while the edit is still enabled. Otherwise the
    // last check could find a native window opened earlier instead of showing that none opens.
    window.Manager().SetFocus(nullptr);
    skinuitest::PumpMessages();
    loose->SetEnabled(false);
    EXPECT_EQ(0u, loose->GetInputFlags());
    // A disabled edit takes no focus and opens nothing.
    window.Manager().SetFocus(loose);
    EXPECT_EQ(nullptr, loose->GetNativeWindow());
}

// The rows of the canvas inside rc that hold dark ink.
int InkRows(const PixelCanvas& canvas, const RECT& rc) {
    int rows = 0;
    for (int y = rc.top; y < rc.bottom; ++y) {
        const RECT row = {rc.left, y, rc.right, y + 1};
        // The low byte of a pixel is its blue part, near 0 for black ink and 0xFF for the white
        // ground. A row counts once however many dark pixels it has, and a row with only faint
        // edge pixels does not count.
        if (canvas.CountInside(row, [](uint32_t p) { return (p & 0xFF) < 0x80; }) > 0) ++rows;
    }
    return rows;
}

// An edit without a fixed height is tall enough for its font inside its
// text padding: a padding of more than 3 above and below grows it, and its
// text keeps its descenders.
TEST(EditTest, ATallTextPaddingMakesTheEditTallerNotItsTextCut) {
    skinuitest::Watchdog dog(20000, "edit padding");
    // The padded edit has no height of its own, although its row is 40 high. The label draws the
    // same text in the same font and colours with 60 pixels of room, so its glyphs are whole and
    // serve as the measure.
    ControlWindow window(edittest::EditSkin(L"<HorizontalLayout height=\"40\">"
                                            L"<Edit name=\"padded\" font=\"0\" text=\"Quillory gyp\" "
                                            L"textpadding=\"4,5,4,5\" bkcolor=\"#FFFFFFFF\" textcolor=\"#FF000000\"/>"
                                            L"</HorizontalLayout>"
                                            L"<Label name=\"reference\" font=\"0\" text=\"Quillory gyp\" height=\"60\" "
                                            L"bkcolor=\"#FFFFFFFF\" textcolor=\"#FF000000\"/>")
                             .c_str(),
                         320, 200);
    ASSERT_TRUE(window.IsBuilt()) << Narrow(window.BuildError());
    CEditUI* edit = window.Find<CEditUI>(L"padded");
    const int fontHeight = window.Manager().GetFontData(0)->metrics.tmHeight;
    // The padding of 5 above and 5 below adds 10 to the font height.
    EXPECT_EQ(fontHeight + 10, edit->GetHeight());
    // The edit has to draw its text itself here. With the focus it would have a native window over
    // the text area.
    window.Manager().SetFocus(nullptr);
    window.Paint();
    PixelCanvas canvas(320, 200);
    window.PrintTo(canvas);
    // The two texts sit at different heights, so the number of inked rows is compared and not
    // their positions. Q, y, g and p reach below the baseline, so a text area too low for the font
    // would lose rows here.
    EXPECT_EQ(InkRows(canvas, window.Find(L"reference")->GetPos()), InkRows(canvas, edit->GetPos()))
        << "the text in the edit lost rows of its glyphs";
}

TEST(EditTest, PaintsItsTextTheTipOrPasswordCharacters) {
    skinuitest::Watchdog dog(20000, "edit painting");
    // Text, disabled text and tip each have a colour of their own, so the right words in the wrong
    // colour still fail. The fixed height puts edit i at rows 40 * i to 40 * i + 39.
    const wchar_t* common = L"font=\"0\" height=\"40\" textcolor=\"#FF0000C0\" disabledtextcolor=\"#FF00A000\" "
                            L"tipvalue=\"hint\" tipvaluecolor=\"#FFC00000\"";
    const struct {
        const wchar_t* attributes;
        const wchar_t* shown;
        DWORD colour;
    } cases[] = {
        {L"", L"hint", 0xFFC00000},                                   // empty: the tip
        {L"text=\"hint\"", L"hint", 0xFFC00000},                      // the tip's own text: as the tip
        {L"text=\"MMM\"", L"MMM", 0xFF0000C0},                        // the text
        {L"text=\"MMM\" password=\"true\"", L"***", 0xFF0000C0},      // never the password
        {L"text=\"MMM\" password=\"true\" passwordchar=\"\"", L"***", 0xFF0000C0},
        {L"text=\"MMM\" enabled=\"false\"", L"MMM", 0xFF00A000},     // disabled colour
    };
    const int count = sizeof(cases) / sizeof(cases[0]);
    std::wstring edits;
    for (int i = 0; i < count; ++i)
        edits += L"<Edit name=\"e" + std::to_wstring(i) + L"\" " + common + L" " + cases[i].attributes + L"/>";
    const int width = 200;
    // Six cases need 240 rows. The 20 left over go to the plain control that the skin puts after
    // the edits.
    ControlWindow window(edittest::EditSkin(edits).c_str(), width, 40 * count + 20);
    ASSERT_TRUE(window.IsBuilt()) << Narrow(window.BuildError());
    CPaintManagerUI& pm = window.Manager();
    PixelCanvas canvas(width, 40 * count + 20);
    window.PrintTo(canvas);

    for (int i = 0; i < count; ++i) {
        // What the edit must show: the text alone on white, in the text area.
        PixelCanvas expected(width, 40, 0xFFFFFFFF);
        // The default padding taken off a 200 by 40 edit: {4, 3, 196, 37}.
        RECT area = {4, 3, width - 4, 37};
        // The same engine and font draw the expected picture, so the comparison can ask for equal
        // pixels with no tolerance.
        CRenderEngine::DrawPlainText(expected.GetDC(), &pm, area, cases[i].shown, cases[i].colour, 0,
                                     DT_VCENTER | DT_SINGLELINE);
        // The alpha byte is masked out, and row y of the expected picture is held against row 40 *
        // i + y of the window.
        int different = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < width; ++x)
                if ((canvas.At(x, 40 * i + y) & 0xFFFFFF) != (expected.At(x, y) & 0xFFFFFF)) ++different;
        EXPECT_EQ(0, different) << "case " << i << ": " << Narrow(cases[i].attributes);
        const RECT row = {0, 0, width, 40};
        // Two blank pictures would also be equal. At least one pixel in the full text colour
        // proves that the expected picture holds text.
        EXPECT_GT(expected.CountColourInside(row, cases[i].colour), 0);
    }
}

}  // namespace
