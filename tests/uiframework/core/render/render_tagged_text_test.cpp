/*
 * Draws text with inline tags through CRenderEngine::DrawHtmlText and compares the bitmap, pixel
 * by pixel in many tests, with the same runs put down by plain TextOutW. The fixture registers
 * font 1 and supplies Draw for text without links, Reference for the expected picture, and Width
 * and LineHeight for the expected positions. Tests of links call DrawHtmlText themselves, passing
 * arrays and a count that holds the slots on entry and the entries on return. Two tests swap in
 * counting functions through GetTaggedTextSeams and must reset them, since the seams outlive the
 * test.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_paths.h"
#include "tests/uiframework/core/render/text_ink.h"
#include "tests/uiframework/support/guarded_memory.h"
#include "tests/uiframework/support/image_writer.h"
#include "tests/uiframework/support/log_capture.h"
#include "tests/uiframework/support/message_pump.h"
#include "tests/uiframework/support/pixel_canvas.h"
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/render/render_engine.h"
#include "uiframework/core/render/tagged_text_seams.h"
#include "uiframework/core/resources/skin_file_source.h"

using skinuitest::BlueOf;
using skinuitest::GreenOf;
using skinuitest::IsInk;
using skinuitest::IsRed;
using skinuitest::kWhite;
using skinuitest::PixelCanvas;
using skinuitest::RedOf;

namespace SkinUI {
namespace {

// Edge pixels blended towards white gain red and green and fail the test, so only strongly blue
// pixels count.
bool IsBlue(uint32_t argb) {
    return BlueOf(argb) > 150 && RedOf(argb) < 100 && GreenOf(argb) < 100;
}

// Walks the expected canvas's size and stops at the first difference in row order; the sizes
// themselves are not compared, so callers create both canvases alike.
testing::AssertionResult SamePixels(const PixelCanvas& expected, const PixelCanvas& actual) {
    for (int y = 0; y < expected.Height(); ++y)
        for (int x = 0; x < expected.Width(); ++x)
            if (expected.At(x, y) != actual.At(x, y))
                return testing::AssertionFailure() << "first difference at " << x << "," << y << ": expected "
                                                   << std::hex << expected.At(x, y) << ", drawn " << actual.At(x, y);
    return testing::AssertionSuccess();
}

// The ink's bounding box; empty when there is none.
RECT InkBox(const PixelCanvas& canvas) {
    // Starts inside out, so the first ink pixel sets all four sides. Right and bottom are
    // exclusive: a single pixel at (3, 4) gives {3, 4, 4, 5}.
    RECT box = {canvas.Width(), canvas.Height(), 0, 0};
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x)
            if (IsInk(canvas.At(x, y))) {
                if (x < box.left) box.left = x;
                if (y < box.top) box.top = y;
                if (x + 1 > box.right) box.right = x + 1;
                if (y + 1 > box.bottom) box.bottom = y + 1;
            }
    // Any ink makes right at least 1, so 0 can only mean that none was found.
    if (box.right == 0) SetRectEmpty(&box);
    return box;
}

// Holds the paint manager that owns the font registrations, with font 1 as the base font of nearly
// all texts. Expected positions are computed from measured widths rather than written as numbers,
// so they follow the font the system really supplies.
class TaggedTextTest : public ::testing::Test {
protected:
    void SetUp() override { m_font = m_pm.AddFont(1, L"Liberation Sans", 16, false, false, false); }

    // Draws (or measures) without links; returns the rectangle as left.
    RECT Draw(const PixelCanvas& canvas, RECT rc, const wchar_t* text, DWORD color, UINT style, int font = 1) {
        // Without arrays there is no slot for a link, so the count must come back as 0. The
        // rectangle is a copy: a DT_CALCRECT result reaches the caller only through the return
        // value.
        int none = 0;
        CRenderEngine::DrawHtmlText(canvas.GetDC(), &m_pm, rc, text, color, nullptr, nullptr, none, font, style);
        EXPECT_EQ(0, none);
        return rc;
    }

    // The text put down by TextOutW in a font at the rectangle's top left:
    // what a line of tagged text must look like.
    void Reference(const PixelCanvas& canvas, int x, int y, const std::wstring& text, HFONT font, COLORREF color) {
        HGDIOBJ old = SelectObject(canvas.GetDC(), font);
        // The background mode and text colour stay set on the DC afterwards, so each call sets
        // both anew; only the font is put back.
        SetBkMode(canvas.GetDC(), TRANSPARENT);
        SetTextColor(canvas.GetDC(), color);
        TextOutW(canvas.GetDC(), x, y, text.c_str(), static_cast<int>(text.size()));
        SelectObject(canvas.GetDC(), old);
    }

    // Knows only m_font, as id 1; any other handle is measured under id -1. Tests that need the
    // width of a bold run therefore select that font and call GetTextExtentPoint32W.
    int Width(const std::wstring& text, HFONT font) {
        return CRenderEngine::MeasureText(nullptr, &m_pm, text.c_str(), font == m_font ? 1 : -1).cx;
    }

    int LineHeight() {
        // The data is used without a null check, so font 1 has to be registered first, as SetUp
        // does.
        const TFontData* data = m_pm.GetFontData(1);
        return data->metrics.tmHeight + data->metrics.tmExternalLeading;
    }

    CPaintManagerUI m_pm;
    HFONT m_font = nullptr;
};

TEST_F(TaggedTextTest, ColourTagsPaintTheirTextInThatColourInEitherBracketForm) {
    // Braces and angle brackets are interchangeable, and the # before the colour may be left out.
    for (const wchar_t* text : {L"a{c #ff0000}XX{/c}b", L"a<c #ff0000>XX</c>b", L"a{c ff0000}XX{/c}b"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(text)));
        PixelCanvas canvas(200, 50, kWhite);
        RECT rc = {10, 10, 190, 40};
        Draw(canvas, rc, text, 0xFF0000FF, DT_SINGLELINE);
        EXPECT_GT(canvas.CountInside(rc, IsRed), 0);
        EXPECT_GT(canvas.CountInside(rc, IsBlue), 0);  // "a" and "b" in the given colour
        EXPECT_EQ(0, canvas.CountOutside(rc, [](uint32_t p) { return p != kWhite; }));
        // Exactly the runs TextOutW puts side by side.
        PixelCanvas expected(200, 50, kWhite);
        // The pen moves by the width of each run measured on its own, so "XX" starts at 10 +
        // Width("a") and "b" another Width("XX") later.
        int x = 10;
        Reference(expected, x, 10, L"a", m_font, RGB(0, 0, 255));
        x += Width(L"a", m_font);
        Reference(expected, x, 10, L"XX", m_font, RGB(255, 0, 0));
        x += Width(L"XX", m_font);
        Reference(expected, x, 10, L"b", m_font, RGB(0, 0, 255));
        EXPECT_TRUE(SamePixels(expected, canvas));
    }
}

TEST_F(TaggedTextTest, StyleTagsUseDerivedFontsAndTheSkinsLinkMarkupDrawsGreyUnderlined) {
    PixelCanvas canvas(200, 40, kWhite);
    Draw(canvas, {0, 0, 200, 40}, L"{b}Bold{/b}{i}It{/i}", 0xFF000000, DT_SINGLELINE);
    // The three flags are bold, underlined and italic, in that order. FindFont returns a font that
    // already exists, so a non-null result also shows that the drawing above made it.
    HFONT bold = m_pm.FindFont(L"Liberation Sans", 16, true, false, false);
    HFONT italic = m_pm.FindFont(L"Liberation Sans", 16, false, false, true);
    ASSERT_NE(nullptr, bold);
    ASSERT_NE(nullptr, italic);
    PixelCanvas expected(200, 40, kWhite);
    Reference(expected, 0, 0, L"Bold", bold, 0);
    // The italic run starts where the bold one ends, so the width has to be taken with the bold
    // font selected.
    HGDIOBJ old = SelectObject(expected.GetDC(), bold);
    SIZE boldWidth = {};
    GetTextExtentPoint32W(expected.GetDC(), L"Bold", 4, &boldWidth);
    SelectObject(expected.GetDC(), old);
    Reference(expected, boldWidth.cx, 0, L"It", italic, 0);
    EXPECT_TRUE(SamePixels(expected, canvas));

    PixelCanvas grey(200, 40, kWhite);
    Draw(grey, {0, 0, 200, 40}, L"{u}{l}{c #7a7b7f}grey{/c}{/l}{/u}", 0xFF000000, DT_SINGLELINE);
    HFONT underlined = m_pm.FindFont(L"Liberation Sans", 16, false, true, false);
    ASSERT_NE(nullptr, underlined);
    PixelCanvas greyExpected(200, 40, kWhite);
    // The colour named by the inner {c} wins over both the colour passed in and any link colour.
    Reference(greyExpected, 0, 0, L"grey", underlined, RGB(0x7a, 0x7b, 0x7f));
    EXPECT_TRUE(SamePixels(greyExpected, grey));
}

TEST_F(TaggedTextTest, BoldOnABoldFontPushesNothingSoItsCloseTagPopsTheFontBelow) {
    m_pm.AddFont(2, L"Liberation Sans", 16, true, false, false);
    PixelCanvas canvas(200, 40, kWhite);
    // Font by font: {f 2} puts bold on top of font 1, {b} adds nothing, "A" is drawn in bold, {/b}
    // takes font 2 off, and "B" is drawn in font 1. The {/f} comes after the last character, so
    // nothing visible depends on it.
    Draw(canvas, {0, 0, 200, 40}, L"{f 2}{b}A{/b}B{/f}", 0xFF000000, DT_SINGLELINE);
    PixelCanvas expected(200, 40, kWhite);
    HFONT bold = m_pm.GetFont(2);
    Reference(expected, 0, 0, L"A", bold, 0);
    HGDIOBJ old = SelectObject(expected.GetDC(), bold);
    SIZE a = {};
    GetTextExtentPoint32W(expected.GetDC(), L"A", 1, &a);
    SelectObject(expected.GetDC(), old);
    Reference(expected, a.cx, 0, L"B", m_font, 0);  // back in the base font
    EXPECT_TRUE(SamePixels(expected, canvas));
}

TEST_F(TaggedTextTest, RawModeAndEscapesPrintTagsAsText) {
    // In the first two cases tags between the raw marks stay text until the closing mark. An
    // escape writes a bracket of the other kind, and the result is not read again as a tag:
    // "<{>b<}>" shows "{b}" and turns nothing bold. A "<" followed by a blank is plain text.
    struct Case {
        const wchar_t* text;
        const wchar_t* shown;
    } cases[] = {
        {L"{r}{b}x{/b}{/r}", L"{b}x{/b}"},
        {L"<r>a<b>b</r>", L"a<b>b"},
        {L"<{>b<}>", L"{b}"},
        {L"{<}p{>}", L"<p>"},
        {L"1 < 2 {z} ok{/z}", L"1 < 2  ok"},  // an unknown letter is skipped with its close tag
        {L"{7} {B}", L"{7} {B}"},             // no lower-case letter: no tag
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        PixelCanvas canvas(300, 40, kWhite);
        Draw(canvas, {0, 0, 300, 40}, c.text, 0xFF000000, DT_SINGLELINE);
        PixelCanvas expected(300, 40, kWhite);
        // The expected text is put down in one TextOutW call, so pieces split by tags or escapes
        // must join without a gap.
        Reference(expected, 0, 0, c.shown, m_font, 0);
        EXPECT_TRUE(SamePixels(expected, canvas));
    }
}

TEST_F(TaggedTextTest, LineBreaksMakeLinesExceptInSingleLineMode) {
    // Heights are checked in units of one line, so the cases hold whatever metrics the font has.
    const int line = LineHeight();
    struct Case {
        const wchar_t* text;
        UINT style;
        int lines;
    } cases[] = {
        {L"one{n}two", 0, 2},
        {L"one\ntwo\nthree", 0, 3},
        {L"one{n}two", DT_SINGLELINE, 1},
        {L"one\ntwo", DT_SINGLELINE, 1},
        {L"one{p 6}two{/p}three", 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        PixelCanvas canvas(10, 10, kWhite);
        RECT measured = Draw(canvas, {0, 0, 400, 400}, c.text, 0xFF000000, c.style | DT_CALCRECT);
        EXPECT_EQ(0, measured.left);
        // A range rather than an exact height: {p 6} breaks before and after its text and may add
        // a gap, which has to stay below one more line.
        EXPECT_GE(measured.bottom, c.lines * line);
        EXPECT_LT(measured.bottom, (c.lines + 1) * line);
        EXPECT_EQ(0, InkBox(canvas).right);  // measuring draws nothing
    }
    // Single-line mode draws the first line and no more.
    PixelCanvas single(200, 100, kWhite);
    // The two breaks behave differently here: {n} is passed over, so "two" follows "one" on the
    // same line, while nothing after the newline character is drawn.
    Draw(single, {0, 0, 200, 100}, L"one{n}two\nthree", 0xFF000000, DT_SINGLELINE);
    PixelCanvas expected(200, 100, kWhite);
    // Each run is put down on its own, where the one before ended.
    Reference(expected, 0, 0, L"one", m_font, 0);
    Reference(expected, Width(L"one", m_font), 0, L"two", m_font, 0);
    EXPECT_TRUE(SamePixels(expected, single));
}

TEST_F(TaggedTextTest, MeasuringGivesTheWidestLineAndTheLastLinesBottom) {
    PixelCanvas canvas(10, 10, kWhite);
    // The rectangle starts at (5, 7) to show that measuring returns coordinates, not sizes: right
    // is 5 plus the text width and bottom is 7 plus one line.
    RECT one = Draw(canvas, {5, 7, 900, 900}, L"{b}wide{/b} line", 0xFF000000, DT_SINGLELINE | DT_CALCRECT);
    HFONT bold = m_pm.FindFont(L"Liberation Sans", 16, true, false, false);
    HGDIOBJ old = SelectObject(canvas.GetDC(), bold);
    SIZE wide = {};
    GetTextExtentPoint32W(canvas.GetDC(), L"wide", 4, &wide);
    SelectObject(canvas.GetDC(), old);
    EXPECT_EQ(5 + wide.cx + Width(L" line", m_font), one.right);
    EXPECT_EQ(7 + LineHeight(), one.bottom);

    RECT two = Draw(canvas, {0, 0, 900, 900}, L"short\na longer line", 0xFF000000, DT_CALCRECT);
    // The second line is the wider one, so a measure that kept only the first line's width would
    // fail.
    EXPECT_EQ(Width(L"a longer line", m_font), two.right);
    EXPECT_EQ(2 * LineHeight(), two.bottom);
    // A given right edge nearer than the text stays.
    // A line cut at a nearer right edge reaches as far as its characters.
    RECT narrow = Draw(canvas, {0, 0, 20, 900}, L"abcdefgh", 0xFF000000, DT_SINGLELINE | DT_CALCRECT);
    // Rebuilds the cut by hand: characters are dropped from the end until the rest fits in 20
    // pixels, but at least one is kept.
    std::wstring fits = L"abcdefgh";
    while (fits.size() > 1 && Width(fits, m_font) > 20) fits.pop_back();
    EXPECT_EQ(Width(fits, m_font), narrow.right);
}

TEST_F(TaggedTextTest, AnOverflowingLineEndsWithAnEllipsisInsideTheWidth) {
    const std::wstring text = L"The quick brown fox jumps over the lazy dog";
    // Half the text's width makes sure that the line overflows.
    const int width = Width(text, m_font) / 2;
    // The canvas is 40 pixels wider than the rectangle, so anything drawn past the right edge
    // would show up in the comparison.
    PixelCanvas canvas(width + 40, 40, kWhite);
    RECT rc = {0, 0, width, 40};
    Draw(canvas, rc, text.c_str(), 0xFF000000, DT_SINGLELINE | DT_END_ELLIPSIS);
    // The longest start of the text that leaves room for "...".
    size_t n = text.size();
    while (n > 0 && Width(text.substr(0, n), m_font) + Width(L"...", m_font) > width) --n;
    PixelCanvas expected(width + 40, 40, kWhite);
    Reference(expected, 0, 0, text.substr(0, n), m_font, 0);
    // The dots are a run of their own, placed where the shortened text ends.
    Reference(expected, Width(text.substr(0, n), m_font), 0, L"...", m_font, 0);
    EXPECT_TRUE(SamePixels(expected, canvas));
    EXPECT_LE(InkBox(canvas).right, width);
    // Measuring must respect the ellipsis as drawing does, or the reported right edge would be
    // that of the full text.
    RECT measured = Draw(canvas, rc, text.c_str(), 0xFF000000, DT_SINGLELINE | DT_END_ELLIPSIS | DT_CALCRECT);
    EXPECT_LE(measured.right, width);
}

TEST_F(TaggedTextTest, WrappedTextBreaksAfterBlanksAndStaysInTheRectangle) {
    // Room for "alpha beta" and 2 spare pixels, which cannot hold "gamma", so the break has to
    // fall after "beta".
    const int width = Width(L"alpha beta", m_font) + 2;
    PixelCanvas canvas(width + 20, 100, kWhite);
    RECT rc = {0, 0, width, 100};
    RECT measured = Draw(canvas, rc, L"alpha beta gamma", 0xFF000000, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(2 * LineHeight(), measured.bottom);
    Draw(canvas, rc, L"alpha beta gamma", 0xFF000000, DT_WORDBREAK);
    PixelCanvas expected(width + 20, 100, kWhite);
    // The blank at the break stays at the end of the first line, so "gamma" starts exactly at the
    // left edge of the second.
    Reference(expected, 0, 0, L"alpha beta ", m_font, 0);
    Reference(expected, 0, LineHeight(), L"gamma", m_font, 0);
    EXPECT_TRUE(SamePixels(expected, canvas));
}

TEST_F(TaggedTextTest, AWrappedLinkGivesOneEntryPerLineAndNeverWritesPastTheArrays) {
    // Wide enough for "see the very" but not for the next word, so the link breaks in its middle:
    // "very" ends the first line and "long link" stands on the second.
    const int width = Width(L"see the ", m_font) + Width(L"very", m_font) + 2;
    RECT rc = {0, 0, width, 200};
    const wchar_t* text = L"see the {a https://example.test/}very long link{/a} after";
    RECT rects[5] = {};
    CUIString texts[5];
    int count = 4;  // the fifth slot must stay untouched
    rects[4] = {-7, -7, -7, -7};
    texts[4] = L"guard";
    PixelCanvas canvas(width + 20, 200, kWhite);
    CRenderEngine::DrawHtmlText(canvas.GetDC(), &m_pm, rc, text, 0xFFFF0000, rects, texts, count, 1, DT_WORDBREAK);
    // On return the count is the number of entries filled, one for each line the link touches,
    // both carrying the same target.
    ASSERT_EQ(2, count);
    const int line = LineHeight();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(L"https://example.test/", texts[i].GetData());
        EXPECT_EQ(i * line, rects[i].top);
        EXPECT_EQ((i + 1) * line, rects[i].bottom);
        EXPECT_LE(rects[i].right, width);
        // The link's text is drawn in red inside its entry.
        EXPECT_GT(canvas.CountInside(rects[i], IsRed), 0);
    }
    // The first entry begins after the plain text before the link, not at the line's start.
    EXPECT_EQ(Width(L"see the ", m_font), rects[0].left);
    EXPECT_EQ(0, rects[1].left);
    // The entry ends with the link's own text; " after" is not part of it.
    EXPECT_EQ(Width(L"long link", m_font), rects[1].right);
    EXPECT_EQ(-7, rects[4].left);
    EXPECT_STREQ(L"guard", texts[4].GetData());

    // One slot: the first entry only, the count held to the slots.
    RECT oneRect[2] = {{}, {-7, -7, -7, -7}};
    CUIString oneText[2] = {L"", L"guard"};
    int one = 1;
    // The same text yields two entries, but only one slot is offered, so the second must be
    // dropped rather than written over the guards.
    CRenderEngine::DrawHtmlText(canvas.GetDC(), &m_pm, rc, text, 0, oneRect, oneText, one, 1, DT_WORDBREAK);
    EXPECT_EQ(1, one);
    EXPECT_EQ(rects[0].right, oneRect[0].right);
    EXPECT_EQ(-7, oneRect[1].left);
    EXPECT_STREQ(L"guard", oneText[1].GetData());
}

TEST_F(TaggedTextTest, LinksTakeTheGivenColourOrTheDefaultLinkColour) {
    // A colour of 0 stands for none given, which is when the default link colour applies.
    for (DWORD color : {0xFFFF0000u, 0u}) {
        SCOPED_TRACE(color);
        PixelCanvas canvas(200, 40, kWhite);
        RECT rc = {0, 0, 200, 40};
        RECT rect = {};
        CUIString link;
        int count = 1;
        CRenderEngine::DrawHtmlText(canvas.GetDC(), &m_pm, rc, L"{a go}Link{/a}", color, &rect, &link, count, 1,
                                    DT_SINGLELINE);
        ASSERT_EQ(1, count);
        EXPECT_STREQ(L"go", link.GetData());
        // Red as given, else the default link colour (blue), underlined.
        EXPECT_EQ(color != 0, canvas.CountInside(rc, IsRed) > 0);
        EXPECT_EQ(color == 0, canvas.CountInside(rc, IsBlue) > 0);
        HFONT underlined = m_pm.FindFont(L"Liberation Sans", 16, false, true, false);
        ASSERT_NE(nullptr, underlined);
        PixelCanvas expected(200, 40, kWhite);
        // GDI wants a COLORREF, whose bytes run the other way from the ARGB value passed in, so
        // RGB(255, 0, 0) matches 0xFFFF0000.
        Reference(expected, 0, 0, L"Link", underlined, color ? RGB(255, 0, 0) : RGB(0, 0, 255));
        EXPECT_TRUE(SamePixels(expected, canvas));
        EXPECT_EQ(0, rect.left);
        EXPECT_EQ(LineHeight(), rect.bottom);
    }
}

TEST_F(TaggedTextTest, NarrowEmptyAndUnterminatedInputsEndAndDrawNothingOutside) {
    const std::wstring longText = L"{b}wrap{/b} me {a x}round{/a} and round {c #ff0000}again{/c} and again";
    // Covers plain layout, wrapping, the ellipsis, and wrapping while only measuring, since each
    // could loop or overrun when no character fits.
    for (UINT style : {0u, static_cast<UINT>(DT_WORDBREAK), static_cast<UINT>(DT_END_ELLIPSIS),
                       static_cast<UINT>(DT_WORDBREAK | DT_CALCRECT)}) {
        SCOPED_TRACE(style);
        PixelCanvas canvas(20, 600, kWhite);
        // One pixel wide, narrower than the letters: layout must still move on through the text,
        // and what is drawn has to be clipped to column 5.
        RECT rc = {5, 0, 6, 600};
        RECT rects[3];
        CUIString texts[3];
        int count = 3;
        CRenderEngine::DrawHtmlText(canvas.GetDC(), &m_pm, rc, longText.c_str(), 0, rects, texts, count, 1, style);
        EXPECT_LE(count, 3);
        EXPECT_EQ(0, canvas.CountOutside({5, 0, 6, 600}, [](uint32_t p) { return p != kWhite; }));
    }
    PixelCanvas canvas(50, 50, kWhite);
    // Three inputs that must leave the canvas white: a rectangle without width, a null text and a
    // null paint manager.
    Draw(canvas, {10, 10, 10, 40}, L"empty", 0xFF000000, 0);
    Draw(canvas, {10, 10, 40, 40}, nullptr, 0xFF000000, 0);
    int count = 2;
    RECT rc = {0, 0, 50, 50};
    CRenderEngine::DrawHtmlText(canvas.GetDC(), nullptr, rc, L"x", 0, nullptr, nullptr, count, 1, 0);
    // The count went in as 2 slots, so it has to be reset even when nothing can be drawn;
    // otherwise the caller would read entries that were never filled.
    EXPECT_EQ(0, count);
    EXPECT_EQ(0, InkBox(canvas).right);

    // Tags cut off by the end of the text: reading on would fault.
    for (const wchar_t* text : {L"{c #ff", L"{f Liberation", L"{i", L"{r}abc", L"<{", L"{a", L"{x 5", L"{p",
                                L"a{/"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(text)));
        skinuitest::GuardedWideText guarded(text);
        PixelCanvas target(100, 40, kWhite);
        Draw(target, {0, 0, 100, 40}, guarded.Text(), 0xFF000000, 0);
        // Runs the same cut-off tags through measuring with wrapping as well, so both uses are
        // tried on the guarded text.
        Draw(target, {0, 0, 100, 40}, guarded.Text(), 0xFF000000, DT_CALCRECT | DT_WORDBREAK);
    }
}

TEST_F(TaggedTextTest, AlternatingStyleTagsReuseTheirFontsPaintAfterPaint) {
    PixelCanvas canvas(200, 40, kWhite);
    RECT rc = {0, 0, 200, 40};
    Draw(canvas, rc, L"{b}b{/b}{i}i{/i}{u}u{/u}", 0xFF000000, DT_SINGLELINE);
    HFONT bold = m_pm.FindFont(L"Liberation Sans", 16, true, false, false);
    HFONT italic = m_pm.FindFont(L"Liberation Sans", 16, false, false, true);
    ASSERT_NE(nullptr, bold);
    ASSERT_NE(nullptr, italic);
    // Taken after the first drawing has made the three derived fonts, so they are already in the
    // count and only growth from here on matters.
    const DWORD objectsBefore = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    for (int i = 0; i < 1000; ++i) {
        Draw(canvas, rc, i % 2 ? L"{b}bold{/b}" : L"{i}italic{/i}", 0xFF000000, DT_SINGLELINE);
        // A skin font registered meanwhile under any id leaves them alone.
        if (i == 500) m_pm.AddFont(30000, L"Liberation Sans", 12, false, false, false);
    }
    EXPECT_EQ(bold, m_pm.FindFont(L"Liberation Sans", 16, true, false, false));
    EXPECT_EQ(italic, m_pm.FindFont(L"Liberation Sans", 16, false, false, true));
    // GetObjectType returns 0 for a deleted handle, so this shows that the font is still alive and
    // not merely that its value is still stored.
    EXPECT_EQ(OBJ_FONT, static_cast<int>(GetObjectType(bold)));
    EXPECT_EQ(OBJ_FONT, static_cast<int>(GetObjectType(italic)));
    // The font added at i == 500 may account for one of the two extra objects. A font leaked by
    // each paint would add about 1,000.
    EXPECT_LE(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), objectsBefore + 2);
    // The DC gets its own font back.
    EXPECT_NE(bold, static_cast<HFONT>(GetCurrentObject(canvas.GetDC(), OBJ_FONT)));
    // A derived font left selected in the DC would outlast the drawing that chose it.
    EXPECT_NE(italic, static_cast<HFONT>(GetCurrentObject(canvas.GetDC(), OBJ_FONT)));
}

// A font tag without a face takes the stock face, and a face longer than a
// font holds is cut: paint after paint must find the font the first paint
// made under that face rather than make two more.
TEST_F(TaggedTextTest, FontTagsWithAnEmptyOrOverlongFaceReuseTheirFontsPaintAfterPaint) {
    // A face in a tag ends at the first blank.
    const std::wstring longFace = L"LiberationSansWithAFaceNameLongerThanAFontHolds";
    // The first face is missing and takes size 10. The second has 47 characters, while a LOGFONT
    // holds 31 and a terminator, so a lookup by the full name has to match a font stored under a
    // cut one.
    struct Case {
        std::wstring text;
        std::wstring face;  // as the tag writes it
        int size;
    } cases[] = {
        {L"{f}x{/f}", L"", 10},
        {L"{f " + longFace + L" 12}x{/f}", longFace, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        PixelCanvas first(100, 30, kWhite);
        const RECT rc = {0, 0, 100, 30};
        // The font must not exist beforehand, or the lookup after the drawing would not prove that
        // the tag made it.
        ASSERT_EQ(nullptr, m_pm.FindFont(c.face.c_str(), c.size, false, false, false));
        Draw(first, rc, c.text.c_str(), 0xFF000000, DT_SINGLELINE);
        HFONT made = m_pm.FindFont(c.face.c_str(), c.size, false, false, false);
        ASSERT_NE(nullptr, made);
        PixelCanvas meanwhile(100, 30, kWhite);
        for (int i = 0; i < 50; ++i) Draw(meanwhile, rc, c.text.c_str(), 0xFF000000, DT_SINGLELINE);
        PixelCanvas later(100, 30, kWhite);
        Draw(later, rc, c.text.c_str(), 0xFF000000, DT_SINGLELINE);
        EXPECT_EQ(made, m_pm.FindFont(c.face.c_str(), c.size, false, false, false));
        // Asking for a derived font with the face as the tag writes it must give the same handle,
        // not a second font beside it.
        EXPECT_EQ(made, m_pm.GetDerivedFont(c.face.c_str(), c.size, false, false, false)->font);
        EXPECT_EQ(OBJ_FONT, static_cast<int>(GetObjectType(made)));
        // Equal handles alone would not show that later paints use the font, so the first and the
        // last picture are compared too.
        EXPECT_TRUE(SamePixels(first, later));
        EXPECT_GT(later.CountInside(rc, IsInk), 0);
    }
}

// Every font tag of a new face and size derives a font: a text of thousands
// draws in bounded time, holds a bounded number of fonts while it draws and
// leaves fewer behind; tags past the bound draw in the font they are in.
TEST_F(TaggedTextTest, ThousandsOfFontTagsDeriveABoundedNumberOfFonts) {
    skinuitest::Watchdog watchdog(120000, "3,000 font tags");
    // 160 kinds of font, each tag a new one until they repeat.
    std::wstring text;
    // Odd and even i choose the face, i / 2 % 40 the size from 8 to 47, and i / 80 % 2 the weight:
    // 2 x 40 x 2 = 160 kinds. For example, i = 81 gives Sans, size 8, bold, and i = 160 starts
    // over with the font of i = 0.
    for (int i = 0; i < 3000; ++i) {
        text += L"{f Liberation" + std::wstring(i % 2 ? L"Sans " : L"Serif ") + std::to_wstring(8 + i / 2 % 40) +
                (i / 80 % 2 ? L" bold" : L"") + L"}x{/f}";
    }
    skinuitest::FrameworkLogCapture log;
    PixelCanvas canvas(400, 400, kWhite);
    // Measuring twice shows that the second pass meets the same limit as the first, rather than
    // starting with its allowance used up.
    for (int pass = 0; pass < 2; ++pass) {
        RECT whole = {0, 0, 2000, 1000000};
        const RECT measured = Draw(canvas, whole, text.c_str(), 0xFF000000, DT_WORDBREAK | DT_CALCRECT);
        EXPECT_GT(measured.bottom, 400);
    }
    const RECT rc = {0, 0, 400, 400};
    Draw(canvas, rc, text.c_str(), 0xFF000000, DT_WORDBREAK);
    EXPECT_GT(canvas.CountInside(rc, IsInk), 0);
    // Checked after the drawing has ended, when the number of fonts kept must be back within
    // kMaxKept.
    EXPECT_LE(m_pm.GetDerivedFontCount(), static_cast<size_t>(CDerivedFonts::kMaxKept));
    // One line for each of the three drawings.
    EXPECT_EQ(3, log.Count("GetDerivedFont: more than 128 fonts in one drawing")) << log.Text().substr(0, 2000);
    // The DC has its own font back, and the window's fonts still serve.
    EXPECT_EQ(OBJ_FONT, static_cast<int>(GetObjectType(GetCurrentObject(canvas.GetDC(), OBJ_FONT))));
    PixelCanvas later(100, 30, kWhite);
    // A new style after the overload shows that the limit belongs to one drawing and does not
    // block later ones.
    Draw(later, RECT{0, 0, 100, 30}, L"{b}bold{/b}", 0xFF000000, DT_SINGLELINE);
    EXPECT_GT(later.CountInside(RECT{0, 0, 100, 30}, IsInk), 0);
}

// Characters handed to the measuring function since the last reset. Counting characters instead of
// calls exposes a layout that measures the rest of the run again for every line.
long long g_measured = 0;

// Stands in for GetTextExtentExPointW and passes everything on to it, so the layout is unchanged
// and only the amount of work is recorded.
BOOL WINAPI CountingMeasure(HDC dc, LPCWSTR text, int length, int maxExtent, LPINT fit, LPINT extents, LPSIZE size) {
    g_measured += length;
    return GetTextExtentExPointW(dc, text, length, maxExtent, fit, extents, size);
}

// A run of 400,000 characters is laid out a piece at a time, not measured
// whole again for every line (the few lines that show are measured, not all
// of it); those lines look exactly as the lines of the run's first few
// thousand characters.
TEST_F(TaggedTextTest, ALongRunIsLaidOutInPiecesThatWrapAsTheWholeRunWould) {
    skinuitest::Watchdog watchdog(120000, "a run of 400,000 characters");
    // Stays in force until ResetTaggedTextSeams at the end; a failed EXPECT does not leave the
    // test, so the reset is still reached.
    GetTaggedTextSeams().measure = &CountingMeasure;
    std::wstring words;
    while (words.size() < 400000) words += L"lorem ipsum, dolor sit amet; consectetur ";
    const std::wstring unbroken(400000, L'x');
    const RECT rc = {0, 0, 300, 200};
    // The cast gives both pointers the same type, which the braced list needs. One text offers
    // blanks to wrap at, the other none, so its lines can only break between letters.
    for (const std::wstring* text : {static_cast<const std::wstring*>(&words), &unbroken}) {
        for (UINT style : {UINT(DT_WORDBREAK), UINT(DT_WORDBREAK | DT_CENTER | DT_VCENTER), UINT(0)}) {
            PixelCanvas whole(300, 200, kWhite);
            PixelCanvas prefix(300, 200, kWhite);
            g_measured = 0;
            // Without vertical centring less than a tenth of the text may be measured, under
            // 40,000 of the 400,000 characters of the unbroken run. With centring the bound is the
            // whole length, which measuring the remainder anew for each line would soon pass.
            Draw(whole, rc, text->c_str(), 0xFF000000, style);
            // Centring measures all lines of a 9,999-pixel rectangle first.
            EXPECT_LT(g_measured, static_cast<long long>(style & DT_VCENTER ? text->size() : text->size() / 10)) << style;
            // Drawn only after the count has been checked, so the prefix's own measuring does not
            // add to it.
            Draw(prefix, rc, text->substr(0, 5000).c_str(), 0xFF000000, style);
            EXPECT_TRUE(SamePixels(prefix, whole)) << style;
            EXPECT_GT(whole.CountInside(rc, IsInk), 0) << style;
        }
    }
    ResetTaggedTextSeams();
}

// Selections made through the seam since the last reset, for whatever kind of object.
long long g_selected = 0;

// Forwards to SelectObject, so fonts really change and the old object is returned as the caller
// expects.
HGDIOBJ WINAPI CountingSelect(HDC dc, HGDIOBJ object) {
    ++g_selected;
    return SelectObject(dc, object);
}

// Font tags pushed past the stack's depth change no font: the text after
// them is set in the font on top of the stack, and tags that leave the font
// as it is select nothing, so 60,000 pushes cost no 60,000 selections.
TEST_F(TaggedTextTest, FontTagsPastTheStacksDepthSelectNothing) {
    skinuitest::Watchdog watchdog(120000, "font tags past the stack's depth");
    // Ids 0, 1 and 2 get the sizes 11, 16 and 24, so the width of "WWW" tells which font is in
    // force.
    m_pm.AddFont(0, L"Liberation Sans", 11, false, false, false);
    m_pm.AddFont(2, L"Liberation Sans", 24, false, false, false);
    std::wstring text;
    // The tags repeat in threes, so pushes 1, 4, 7 and so on are {f 1}; 64 = 3 x 21 + 1 is one of
    // them. The last tag in the text is {f 0}, which would win if pushes past the depth still took
    // effect.
    for (int i = 0; i < 20000; ++i) text += L"{f 1}{f 2}{f 0}";
    text += L"WWW";
    // The 64th push, the last one kept, is a "{f 1}".
    const int expected = Width(L"WWW", m_font);
    // If fonts 0 and 1 gave the same width, the check below could not tell them apart. This stands
    // before the seam is set because a failed ASSERT leaves the test and would skip the reset.
    ASSERT_NE(expected, CRenderEngine::MeasureText(nullptr, &m_pm, L"WWW", 0).cx);
    GetTaggedTextSeams().select = &CountingSelect;
    g_selected = 0;
    PixelCanvas canvas(300, 60, kWhite);
    RECT measured = Draw(canvas, RECT{0, 0, 2000, 100}, text.c_str(), 0xFF000000, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(expected, measured.right - measured.left);
    Draw(canvas, RECT{0, 0, 300, 60}, text.c_str(), 0xFF000000, DT_SINGLELINE);
    ResetTaggedTextSeams();
    // Covers the measuring and the drawing together, since the counter is set to 0 only once,
    // before both.
    EXPECT_LT(g_selected, 1000) << "fonts selected for 60,000 font tags";
    EXPECT_GT(canvas.CountInside(RECT{0, 0, 300, 60}, IsInk), 0);
}

// Tags may carry any number: pen moves, line heights and paragraph gaps at
// the ends of the int range, stacks nested far deeper than any text needs.
// Each text draws within its rectangle and in bounded time.
TEST_F(TaggedTextTest, HostileTextsDrawInsideTheirRectangle) {
    skinuitest::Watchdog watchdog(120000, "hostile tagged texts");
    auto repeat = [](const std::wstring& part, int times) {
        std::wstring text;
        for (int i = 0; i < times; ++i) text += part;
        return text;
    };
    // Two moves of 2147483647 add up to 4294967294, and 1,000 moves of 100,000,000 to
    // 100,000,000,000, both beyond an int. The nested case opens 80,000 tags before its text, and
    // the one with 5,000 links meets only 4 slots.
    const std::wstring cases[] = {
        L"{x 2147483647}{x 2147483647}a{x -2147483648}{x -2147483648}b",
        L"{y 2147483647}a{n}b{y -2147483648}c",
        L"{p 2147483647}a{/p}{p -2147483648}b{/p}c",
        repeat(L"{x 100000000}", 1000) + L"a",
        repeat(L"{c #ff0000}{f 1}{u}{p 1}", 20000) + L"deep" + repeat(L"{/p}{/u}{/f}{/c}", 20000),
        repeat(L"{a link}a", 5000),
        repeat(L"{n}", 100000) + L"a",
        L"{i missing.png 2147483647 2147483647}a",
    };
    const RECT rc = {10, 10, 290, 190};
    for (const std::wstring& text : cases) {
        for (UINT style : {UINT(DT_WORDBREAK), UINT(DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_END_ELLIPSIS)}) {
            PixelCanvas canvas(300, 200, PixelCanvas::kSentinel);
            RECT links[4] = {};
            CUIString texts[4];
            int count = 4;
            // DrawHtmlText may change the rectangle it is given, so it gets a copy and rc stays
            // valid for the check below.
            RECT area = rc;
            CRenderEngine::DrawHtmlText(canvas.GetDC(), &m_pm, area, text.c_str(), 0xFF000000, links, texts, count, 1,
                                        style);
            // The canvas is 10 pixels larger on each side than the rectangle, which leaves a
            // border where stray drawing shows.
            EXPECT_EQ(0, canvas.CountDifferentOutside(rc, PixelCanvas::kSentinel)) << text.substr(0, 40);
            EXPECT_LE(count, 4);
        }
    }
}

TEST_F(TaggedTextTest, PenLineHeightFontAndSelectionTags) {
    // x moves the pen.
    PixelCanvas moved(200, 40, kWhite);
    Draw(moved, {0, 0, 200, 40}, L"a{x 12}b", 0xFF000000, DT_SINGLELINE);
    PixelCanvas expected(200, 40, kWhite);
    Reference(expected, 0, 0, L"a", m_font, 0);
    // The 12 of the tag is added to where "a" ended; it is not a position counted from the left
    // edge.
    Reference(expected, Width(L"a", m_font) + 12, 0, L"b", m_font, 0);
    EXPECT_TRUE(SamePixels(expected, moved));

    // y sets the line height; a larger font raises it.
    PixelCanvas canvas(10, 10, kWhite);
    EXPECT_EQ(40, Draw(canvas, {0, 0, 400, 400}, L"{y 40}tall", 0, DT_CALCRECT).bottom);
    // The height is set again on the second line, so the sum is 40 + 40 = 80.
    EXPECT_EQ(2 * 40, Draw(canvas, {0, 0, 400, 400}, L"{y 40}one{n}{y 40}two", 0, DT_CALCRECT).bottom);
    // Measured once just to make the font, whose metrics are then looked up by its handle.
    Draw(canvas, {0, 0, 400, 400}, L"{f DejaVu 30 bold italic}big{/f}", 0, DT_CALCRECT);
    HFONT big = m_pm.FindFont(L"DejaVu", 30, true, false, true);
    ASSERT_NE(nullptr, big);
    const TFontData* data = m_pm.GetFontData(big);
    // The line begins in the smaller font and the larger one comes later, yet the whole line takes
    // the larger height; the two heights are not added.
    EXPECT_EQ(data->metrics.tmHeight + data->metrics.tmExternalLeading,
              Draw(canvas, {0, 0, 400, 400}, L"small {f DejaVu 30 bold italic}big{/f}", 0, DT_CALCRECT).bottom);

    // s paints the selected background behind its text.
    m_pm.SetDefaultSelectedBkColor(0xFF10E020);
    PixelCanvas selected(200, 40, kWhite);
    Draw(selected, {0, 0, 200, 40}, L"a{s}sel{/s}b", 0xFF000000, DT_SINGLELINE);
    const int a = Width(L"a", m_font);
    const int sel = Width(L"sel", m_font);
    // The top byte is forced on, so only the colour is compared.
    EXPECT_EQ(0xFF10E020u, selected.At(a, 0) | 0xFF000000u);
    // The background reaches the run's last column and the last row of the font's height; together
    // with the white pixels on either side this fixes its extent.
    EXPECT_EQ(0xFF10E020u, selected.At(a + sel - 1, m_pm.GetFontData(1)->metrics.tmHeight - 1) | 0xFF000000u);
    EXPECT_EQ(kWhite, selected.At(a - 1, 0));
    EXPECT_EQ(kWhite, selected.At(a + sel, 0));
}

TEST_F(TaggedTextTest, CentredAndRightAlignedLinesMoveWithTheirLinks) {
    const int width = 300;
    RECT rects[2] = {};
    CUIString texts[2];
    // Alignment applies to each line by itself, so the two lines of different width get different
    // starting points.
    for (UINT align : {static_cast<UINT>(DT_CENTER), static_cast<UINT>(DT_RIGHT)}) {
        SCOPED_TRACE(align);
        PixelCanvas canvas(width, 80, kWhite);
        RECT rc = {0, 0, width, 80};
        int count = 2;
        CRenderEngine::DrawHtmlText(canvas.GetDC(), &m_pm, rc, L"short\n{a x}a longer link{/a}", 0xFF000000, rects,
                                    texts, count, 1, align);
        ASSERT_EQ(1, count);
        const int line = LineHeight();
        const int shortWidth = Width(L"short", m_font);
        const int linkWidth = Width(L"a longer link", m_font);
        // Centring halves the free space and right alignment uses all of it: a text 40 pixels wide
        // in 300 would start at 130 or at 260.
        const int firstX = align == DT_CENTER ? (width - shortWidth) / 2 : width - shortWidth;
        const int secondX = align == DT_CENTER ? (width - linkWidth) / 2 : width - linkWidth;
        PixelCanvas expected(width, 80, kWhite);
        Reference(expected, firstX, 0, L"short", m_font, 0);
        HFONT underlined = m_pm.FindFont(L"Liberation Sans", 16, false, true, false);
        // The colour passed in is opaque black, 0xFF000000, which is not 0 and so counts as given:
        // the link is black, not the default blue.
        Reference(expected, secondX, line, L"a longer link", underlined, 0);
        EXPECT_TRUE(SamePixels(expected, canvas));
        // The link's entry has to move with the aligned line, or clicks would be matched against
        // its place before the shift.
        EXPECT_EQ(secondX, rects[0].left);
        EXPECT_EQ(secondX + linkWidth, rects[0].right);
        EXPECT_EQ(line, rects[0].top);
        EXPECT_EQ(2 * line, rects[0].bottom);
    }
}

TEST_F(TaggedTextTest, CentredSingleLineTextSitsInTheMiddle) {
    PixelCanvas canvas(300, 60, kWhite);
    RECT rc = {0, 0, 300, 60};
    Draw(canvas, rc, L"mid{b}dle{/b}", 0xFF000000, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    // Measured in a rectangle too large to matter, so right and bottom are the text's own width
    // and height.
    RECT measured = Draw(canvas, {0, 0, 9999, 9999}, L"mid{b}dle{/b}", 0, DT_SINGLELINE | DT_CALCRECT);
    RECT box = InkBox(canvas);
    ASSERT_GT(box.right, 0);
    const int left = (300 - measured.right) / 2;
    const int top = (60 - measured.bottom) / 2;
    // Ink does not fill its character cells, so the box is only held within the centred area; one
    // extra column is allowed on the right.
    EXPECT_GE(box.left, left);
    EXPECT_LE(box.right, left + measured.right + 1);
    EXPECT_GE(box.top, top);
    EXPECT_LE(box.bottom, top + measured.bottom);
}

// Adds an image file to the text fixture: a scratch folder that serves as the skin's resource path
// while the test runs.
class TaggedImageTest : public TaggedTextTest {
protected:
    void SetUp() override {
        // The base fixture registers font 1, which the line height and drawing here rely on.
        TaggedTextTest::SetUp();
        // Two frames side by side: red on the left, green on the right.
        skinuitest::RgbaImage strip(20, 10, 0xFFFF0000);
        for (int y = 0; y < 10; ++y)
            for (int x = 10; x < 20; ++x) strip.Set(x, y, 0xFF00FF00);
        ASSERT_TRUE(testsupport::WriteFileBytes(m_dir.File(L"strip.png"), skinuitest::EncodePng(strip)));
        CSkinFileSource::SetResourcePath(m_dir.Path().c_str());
    }
    // The path is set by a static call and would outlast this fixture, so it is cleared here,
    // while m_dir still exists.
    void TearDown() override { CSkinFileSource::SetResourcePath(L""); }
    testsupport::ScratchDir m_dir;
};

TEST_F(TaggedImageTest, AnImageTagDrawsTheChosenFrameOnTheLine) {
    // With arguments the letter of the italic tag names an image. The two numbers are the count of
    // frames side by side and the index from 0: "2 1" splits the 20-pixel strip into frames of 10
    // and takes columns 10 to 19, the green ones.
    struct Case {
        const wchar_t* text;
        int width;
        bool red, green;
    } cases[] = {
        {L"{i strip.png}", 20, true, true},
        {L"{i strip.png 2 1}", 10, false, true},
        {L"{i strip.png 2 0}", 10, true, false},
        {L"{i strip.png 2 9}", 10, true, false},  // an index out of range takes the first frame
        {L"{i file='strip.png' 2 1}", 10, false, true},
        {L"{i missing.png}", 0, false, false},
    };
    const int line = LineHeight();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        PixelCanvas canvas(100, 60, kWhite);
        Draw(canvas, {0, 0, 100, 60}, c.text, 0xFF000000, 0);
        auto green = [](uint32_t p) { return (p & 0xFFFFFF) == 0x00FF00; };
        auto red = [](uint32_t p) { return (p & 0xFFFFFF) == 0xFF0000; };
        EXPECT_EQ(c.red, canvas.CountInside({0, 0, 100, 60}, red) > 0);
        EXPECT_EQ(c.green, canvas.CountInside({0, 0, 100, 60}, green) > 0);
        // A missing image takes no space, so there is no frame to check beyond the absence of both
        // colours.
        if (c.width == 0) continue;
        // An image lower than the line is centred on it.
        RECT frame = {0, (line - 10) / 2, c.width, (line - 10) / 2 + 10};
        EXPECT_EQ(0, canvas.CountOutside(frame, [](uint32_t p) { return p != kWhite; }));
        EXPECT_EQ(0, canvas.CountInside(frame, [](uint32_t p) { return p == kWhite; }));
    }
}

}  // namespace
}  // namespace SkinUI
