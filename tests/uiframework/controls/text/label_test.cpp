/*
 * Checks how a label turns attribute text into state, how it sizes itself, and which pixels it
 * paints. The first two tests drive a bare label through SetAttribute and read the getters back.
 * The later ones build a window from an XML skin, look the labels up by name and compare them with
 * a measurement from CRenderEngine or with the colours printed onto a PixelCanvas. Each windowed
 * test starts a watchdog before it builds its window, and reads sizes or pixels after the window
 * has been painted or printed.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tests/uiframework/support/control_window.h"
#include "tests/uiframework/support/message_pump.h"
#include "uiframework/controls/label.h"
#include "uiframework/core/render/render_engine.h"

using namespace SkinUI;
using skinuitest::ControlWindow;
using skinuitest::PixelCanvas;

namespace {

// One name and value pair as a skin would give it. The pairs are kept in a vector rather than a
// map because the same name may occur twice and the order of application decides the result.
struct TAttribute {
    const wchar_t* name;
    const wchar_t* value;
};

// Lays the attributes onto a fresh label and returns its text style.
UINT StyleAfter(const std::vector<TAttribute>& attributes) {
    // A new label for each call keeps style bits of one case from leaking into the next.
    CLabelUI label;
    for (const TAttribute& a : attributes) label.SetAttribute(a.name, a.value);
    return label.GetTextStyle();
}

TEST(LabelTest, AttributeSequencesSetTheTextStyle) {
    // The style of a label without attributes. DT_LEFT and DT_TOP are both 0, so left or top
    // alignment shows up below as the absence of the other bits, not as a bit of its own.
    const UINT base = DT_VCENTER | DT_SINGLELINE;
    struct Case {
        std::vector<TAttribute> attributes;
        UINT style;
    };
    // The pairs work on the bits the earlier ones left behind. For wordbreak "TRUE" followed by
    // valign "vcenter", the first replaces DT_SINGLELINE with DT_WORDBREAK and DT_EDITCONTROL; the
    // second brings DT_SINGLELINE back and drops DT_WORDBREAK, but DT_EDITCONTROL remains, which
    // gives base | DT_EDITCONTROL. Setting wordbreak to "false" does clear it. Boolean values
    // match "true" in either case, and another word such as "yes" switches the bit off.
    const Case cases[] = {
        {{}, base},
        {{{L"align", L"center"}}, base | DT_CENTER},
        {{{L"align", L"right"}}, base | DT_RIGHT},
        {{{L"align", L"right"}, {L"align", L"left"}}, base},
        // The words apply in the order left, center, right, wherever they stand.
        {{{L"align", L"center left"}}, base | DT_CENTER},
        {{{L"align", L"right,center"}}, base | DT_RIGHT},
        {{{L"ALIGN", L"center"}}, base | DT_CENTER},
        {{{L"align", L"Center"}}, base},  // the words are case-sensitive
        {{{L"valign", L"top"}}, DT_SINGLELINE},
        {{{L"valign", L"bottom"}}, DT_BOTTOM | DT_SINGLELINE},
        {{{L"valign", L"bottom"}, {L"valign", L"vcenter"}}, base},
        {{{L"wordbreak", L"true"}}, DT_VCENTER | DT_WORDBREAK | DT_EDITCONTROL},
        {{{L"wordbreak", L"TRUE"}, {L"valign", L"vcenter"}}, base | DT_EDITCONTROL},
        {{{L"wordbreak", L"true"}, {L"wordbreak", L"false"}}, base},
        {{{L"wordbreak", L"true"}, {L"valign", L"top"}}, DT_SINGLELINE | DT_EDITCONTROL},
        {{{L"endellipsis", L"true"}}, base | DT_END_ELLIPSIS},
        {{{L"endellipsis", L"true"}, {L"endellipsis", L"yes"}}, base},
        {{{L"noprefix", L"true"}}, base | DT_NOPREFIX},
        {{{L"noprefix", L"true"}, {L"align", L"right"}, {L"valign", L"bottom"}},
         DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX | DT_RIGHT},
    };
    // The index goes into the failure message because the bare style numbers would not tell which
    // row failed.
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
        EXPECT_EQ(cases[i].style, StyleAfter(cases[i].attributes)) << "case " << i;
}

// Colours are eight hex digits, alpha first, and the leading # may be missing. Each colour set
// here differs from the one before, so a value that was not parsed cannot pass as a leftover.
TEST(LabelTest, AttributesFillTheLabelsValues) {
    CLabelUI label;
    label.SetAttribute(L"textcolor", L"#FF112233");
    EXPECT_EQ(0xFF112233u, label.GetTextColor());
    label.SetAttribute(L"textcolor", L"FF445566");
    EXPECT_EQ(0xFF445566u, label.GetTextColor());
    label.SetAttribute(L"disabledtextcolor", L"#80FFFFFF");
    EXPECT_EQ(0x80FFFFFFu, label.GetDisabledTextColor());
    label.SetAttribute(L"font", L"3");
    EXPECT_EQ(3, label.GetFont());
    label.SetAttribute(L"textpadding", L"1,2,3,4");
    // The four numbers are read in the order of a RECT: left, top, right, bottom. Four different
    // values expose any swap.
    const RECT padding = label.GetTextPadding();
    EXPECT_EQ(1, padding.left);
    EXPECT_EQ(2, padding.top);
    EXPECT_EQ(3, padding.right);
    EXPECT_EQ(4, padding.bottom);
    label.SetAttribute(L"showhtml", L"true");
    label.SetAttribute(L"autocalcwidth", L"true");
    label.SetAttribute(L"autocalcheight", L"True");
    EXPECT_TRUE(label.IsShowHtml());
    EXPECT_TRUE(label.IsAutoCalcWidth());
    EXPECT_TRUE(label.IsAutoCalcHeight());
    label.SetAttribute(L"name", L"caption");  // the control base's
    EXPECT_STREQ(L"caption", label.GetName().GetData());
    EXPECT_STREQ(L"LabelUI", label.GetClass());
    // The interface name is compared without regard to case, and a name the label does not
    // implement gives null.
    EXPECT_EQ(&label, label.GetInterface(L"LABEL"));
    EXPECT_EQ(nullptr, label.GetInterface(L"Button"));
    // An enabled label asks for the cursor message and nothing else; a disabled one asks for no
    // input at all, so its flags drop to 0.
    EXPECT_EQ(static_cast<UINT>(InputSetCursor), label.GetInputFlags());
    label.SetEnabled(false);
    EXPECT_EQ(0u, label.GetInputFlags());
}

// The width DrawText gives the text on the window's DC.
int MeasuredWidth(CPaintManagerUI& pm, const wchar_t* text, int font) {
    // With DT_CALCRECT nothing is drawn and DrawText writes the needed size back into rc. The
    // width of 9999 is generous, so the result is the natural width of the text. The DC and font
    // must be those the label uses, or the comparison in the tests would be off by some pixels.
    RECT rc = {0, 0, 9999, 100};
    CRenderEngine::DrawPlainText(pm.GetPaintDC(), &pm, rc, text, 0, font, DT_SINGLELINE | DT_VCENTER | DT_CALCRECT);
    return rc.right - rc.left;
}

// The skin puts one label per sizing rule into a window 120 wide. The expected sizes are computed
// from the same font at run time instead of being written down, because glyph widths depend on the
// fonts installed on the machine.
TEST(LabelTest, SizesItselfFromItsText) {
    skinuitest::Watchdog dog(20000, "label sizing");
    ControlWindow window(
        L"<Window><Font id=\"0\" name=\"Liberation Sans\" size=\"16\"/>"
        L"<VerticalLayout>"
        L"<HorizontalLayout name=\"row\" height=\"40\">"
        L"<Label name=\"auto\" text=\"short\" font=\"0\" autocalcwidth=\"true\" textpadding=\"3,0,5,0\"/>"
        L"<Control name=\"rest\"/></HorizontalLayout>"
        L"<Label name=\"line\" text=\"one line\" font=\"0\" textpadding=\"0,2,0,6\"/>"
        L"<Label name=\"fixed\" text=\"a text far too long for the label\" width=\"30\" height=\"17\" autocalcwidth=\"true\"/>"
        L"<Label name=\"wrap\" text=\"many words that wrap onto several lines here\" font=\"0\" wordbreak=\"true\" "
        L"autocalcheight=\"true\"/>"
        L"<Control/></VerticalLayout></Window>",
        120, 400);
    // The build error is narrowed character by character, which is enough for a readable failure
    // message.
    ASSERT_TRUE(window.IsBuilt()) << std::string(window.BuildError().begin(), window.BuildError().end());
    CPaintManagerUI& pm = window.Manager();

    CLabelUI* autoWidth = window.Find<CLabelUI>(L"auto");
    ASSERT_NE(nullptr, autoWidth);
    // The 8 is the horizontal padding, 3 on the left and 5 on the right, added to the bare text
    // width. The neighbour "rest" must begin exactly where the label ends.
    EXPECT_EQ(MeasuredWidth(pm, L"short", 0) + 8, autoWidth->GetWidth());
    EXPECT_EQ(autoWidth->GetPos().right, window.Find(L"rest")->GetPos().left);

    // A new text is measured again and the row is laid out anew.
    autoWidth->SetText(L"a much longer text");
    // The new width is read after this call, since painting is what brings the layout up to date
    // with the changed text.
    window.Paint();
    EXPECT_EQ(MeasuredWidth(pm, L"a much longer text", 0) + 8, autoWidth->GetWidth());
    EXPECT_EQ(autoWidth->GetPos().right, window.Find(L"rest")->GetPos().left);

    // One line: the font's height, the padding and 8.
    const int fontHeight = pm.GetFontData(0)->metrics.tmHeight;
    // The sums below and the test for several lines mean nothing with a font height of 0, so the
    // test stops here if the font has no metrics.
    ASSERT_GT(fontHeight, 0);
    EXPECT_EQ(fontHeight + 2 + 6 + 8, window.Find(L"line")->GetHeight());

    // A fixed size is never measured.
    EXPECT_EQ(30, window.Find(L"fixed")->GetWidth());
    EXPECT_EQ(17, window.Find(L"fixed")->GetHeight());

    // A word-breaking label without a fixed width wraps at the width it is offered.
    CControlUI* wrap = window.Find(L"wrap");
    // The 120 is the client width the layout offers, and the large height leaves room for as many
    // lines as the text needs.
    RECT lines = {0, 0, 120, 9999};
    CRenderEngine::DrawPlainText(pm.GetPaintDC(), &pm, lines, L"many words that wrap onto several lines here", 0, 0,
                                 DT_WORDBREAK | DT_EDITCONTROL | DT_VCENTER | DT_CALCRECT);
    // More than two font heights shows that the text really wrapped; without this a single line
    // could satisfy the equality that follows. The wrapped height is taken as measured, without
    // the extra 8 of the single-line case.
    EXPECT_GT(lines.bottom - lines.top, 2 * fontHeight);
    EXPECT_EQ(lines.bottom - lines.top, wrap->GetHeight());
}

// The columns of a band of the canvas that hold ink (anything darker than
// light grey on the white background): first and last, -1 when none.
std::pair<int, int> InkColumns(const PixelCanvas& canvas, int top, int bottom, int width) {
    // Scans column by column and leaves a column at its first ink pixel. All three channels must
    // lie below 0xC0, so a pale or strongly tinted edge pixel of smoothed text does not count. The
    // rows run from top up to but not including bottom. Ink in columns 4 to 9 gives {4, 9}, and a
    // blank band gives {-1, -1}.
    int first = -1, last = -1;
    for (int x = 0; x < width; ++x) {
        for (int y = top; y < bottom; ++y) {
            const uint32_t rgb = canvas.At(x, y) & 0xFFFFFF;
            if (((rgb >> 16) & 0xFF) < 0xC0 && ((rgb >> 8) & 0xFF) < 0xC0 && (rgb & 0xFF) < 0xC0) {
                if (first < 0) first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

TEST(LabelTest, DrawsASingleLineThatFitsByMeasureWhole) {
    // Letters whose drawn advance can exceed the measured one ("m", "s"):
    // a label exactly as wide as the text measures shows every pixel a
    // wide label shows, aligned left or right; a text too long for its
    // label stays inside it.
    skinuitest::Watchdog dog(20000, "label clipping");
    const wchar_t text[] = L"mmmm ssss Installation settings mmmm";
    ControlWindow window(
        L"<Window><Font id=\"0\" name=\"Segoe UI\" size=\"12\"/>"
        L"<VerticalLayout bkcolor=\"#FFFFFFFF\">"
        L"<Label name=\"left\" font=\"0\" height=\"30\" textcolor=\"#FF000000\"/>"
        L"<Label name=\"right\" font=\"0\" height=\"30\" align=\"right\" textcolor=\"#FF000000\"/>"
        L"<Label name=\"short\" font=\"0\" height=\"30\" textcolor=\"#FF000000\"/>"
        L"<Control/></VerticalLayout></Window>",
        500, 200);
    ASSERT_TRUE(window.IsBuilt());
    const int measured = MeasuredWidth(window.Manager(), text, 0);
    // The widest label painted below is measured + 60. It has to fit into the window's 500
    // columns, or the window itself would cut the text and spoil the reference.
    ASSERT_LT(measured + 60, 500);
    for (const wchar_t* name : {L"left", L"right", L"short"}) window.Find<CLabelUI>(name)->SetText(text);
    // Twenty pixels less than the text needs, so this label is forced to clip. The paint lambda
    // leaves its width alone.
    window.Find(L"short")->SetFixedWidth(measured - 20);

    // The ink range of each of the three labels from one painting.
    struct Ink {
        std::pair<int, int> left, right, shortened;
    };
    // Gives "left" and "right" the same width, lays them out again through Paint and prints to a
    // fresh canvas, so no ink of the previous width remains. The bands 0-30, 30-60 and 60-90 are
    // the three labels, each 30 high and stacked from the top.
    const auto paint = [&](int width) {
        window.Find(L"left")->SetFixedWidth(width);
        window.Find(L"right")->SetFixedWidth(width);
        window.Paint();
        PixelCanvas canvas(500, 200);
        window.PrintTo(canvas);
        return Ink{InkColumns(canvas, 0, 30, 500), InkColumns(canvas, 30, 60, 500), InkColumns(canvas, 60, 90, 500)};
    };
    const Ink fitted = paint(measured);
    const Ink wide = paint(measured + 60);
    // Without this check two blank paintings, both {-1, -1}, would compare equal and pass.
    ASSERT_GE(fitted.left.first, 0);
    EXPECT_EQ(wide.left, fitted.left);
    // Right-aligned text overruns its right edge however wide the label is.
    EXPECT_EQ(fitted.right.second - fitted.right.first, wide.left.second - wide.left.first);
    // Spans are compared here instead of positions: the right edge moves by 60 between the two
    // paintings and takes the ink with it, while last minus first stays the same if no column is
    // lost.
    EXPECT_EQ(wide.right.second - wide.right.first, wide.left.second - wide.left.first);
    EXPECT_GE(fitted.shortened.first, 0);
    // The label starts at column 0, so its right edge is exclusive: with a width of 200 the last
    // column that may hold ink is 199.
    EXPECT_LT(fitted.shortened.second, measured - 20);
}

// Four labels, each 40 high, fill the window of 160 rows, one per colour rule. The texts are bold
// and large so that the strokes have solid cores in the exact colour, not just blended edges.
TEST(LabelTest, PaintsInTheDefaultEnabledOrDisabledColour) {
    skinuitest::Watchdog dog(20000, "label painting");
    ControlWindow window(
        L"<Window defaultfontcolor=\"#FF0000C0\" disabledfontcolor=\"#FF00A000\">"
        L"<Font id=\"0\" name=\"Liberation Sans\" size=\"24\" bold=\"true\"/>"
        L"<VerticalLayout bkcolor=\"#FFFFFFFF\">"
        L"<Label name=\"plain\" text=\"MMMM\" font=\"0\" height=\"40\"/>"
        L"<Label name=\"off\" text=\"MMMM\" font=\"0\" height=\"40\" enabled=\"false\"/>"
        L"<Label name=\"padded\" text=\"MMMM\" font=\"0\" height=\"40\" textcolor=\"#FFC00000\" "
        L"textpadding=\"150,0,0,0\"/>"
        L"<Label name=\"empty\" height=\"40\" bkcolor=\"#FF123456\"/>"
        L"</VerticalLayout></Window>",
        200, 160);
    ASSERT_TRUE(window.IsBuilt());
    // The default colour taken on the first paint stays when the default changes.
    window.Manager().SetDefaultFontColor(0xFF00FF00);
    PixelCanvas canvas(200, 160);
    window.PrintTo(canvas);
    const RECT plain = {0, 0, 200, 40}, off = {0, 40, 200, 80}, padded = {0, 80, 200, 120}, empty = {0, 120, 200, 160};
    // The counts take pixels of the exact colour. Smoothed edges fall out, so a lower bound is
    // used instead of a fixed number.
    EXPECT_GT(canvas.CountColourInside(plain, 0xFF0000C0), 20);
    EXPECT_EQ(0, canvas.CountColourInside(plain, 0xFF00FF00));
    EXPECT_GT(canvas.CountColourInside(off, 0xFF00A000), 20);
    EXPECT_EQ(0, canvas.CountColourInside(off, 0xFF0000C0));
    // The text starts after the padding.
    EXPECT_EQ(0, canvas.CountColourInside({0, 80, 150, 120}, 0xFFC00000));
    // Only 50 columns remain beside the padding, so part of the text is cut off and a single
    // matching pixel suffices.
    EXPECT_GT(canvas.CountColourInside({150, 80, 200, 120}, 0xFFC00000), 0);
    EXPECT_GT(canvas.CountColourInside(padded, 0xFFC00000), 0);
    // An empty text draws nothing over the background.
    EXPECT_EQ(200 * 40, canvas.CountColourInside(empty, 0xFF123456));
    // The skin gives this label no textcolor, so the getter shows that painting stored the old
    // default in the label itself.
    EXPECT_EQ(static_cast<DWORD>(0xFF0000C0), window.Find<CLabelUI>(L"plain")->GetTextColor());
}

}  // namespace
