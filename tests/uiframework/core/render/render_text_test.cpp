/*
 * Checks how CRenderEngine draws and measures text by rendering onto in-memory pixel canvases and
 * inspecting the resulting pixels. Tests draw with fonts registered under ids in a shared paint
 * manager, then count ink inside and outside the target rectangle or compare two canvases pixel by
 * pixel. Measurements are held against GDI's own extents and against the rectangle that
 * DT_CALCRECT writes back. The checks rely on relations between results, not on stored images, so
 * they do not hard-code glyph shapes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <string>

#include "tests/uiframework/core/render/text_ink.h"
#include "tests/uiframework/support/guarded_memory.h"
#include "tests/uiframework/support/pixel_canvas.h"
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/render/render_engine.h"

using skinuitest::AlphaOf;
using skinuitest::GreenOf;
using skinuitest::IsInk;
using skinuitest::IsRed;
using skinuitest::kWhite;
using skinuitest::PixelCanvas;
using skinuitest::RedOf;

namespace SkinUI {
namespace {

// Rows that hold ink: the height text takes on the canvas.
int InkRows(const PixelCanvas& canvas) {
    int rows = 0;
    for (int y = 0; y < canvas.Height(); ++y) {
        // RECT's right and bottom edges are exclusive, so y to y + 1 covers exactly one row.
        RECT row = {0, y, canvas.Width(), y + 1};
        if (canvas.CountInside(row, IsInk) > 0) ++rows;
    }
    return rows;
}

// GoogleTest builds a new fixture for each test, so fonts or flags that one test sets on m_pm do
// not reach the next.
class RenderTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Tests pick fonts by these ids. The sizes 14 and 40 are far enough apart for ink height
        // to tell which font was used.
        m_pm.AddFont(1, L"Liberation Sans", 14, false, false, false);
        m_pm.AddFont(2, L"Liberation Sans", 40, true, false, false);
    }
    CPaintManagerUI m_pm;
};

TEST_F(RenderTextTest, GdiTextStaysInItsRectangleInItsColourAndFont) {
    PixelCanvas canvas(160, 60, kWhite);
    RECT rc = {10, 10, 150, 50};
    CRenderEngine::DrawPlainText(canvas.GetDC(), &m_pm, rc, L"Hello", 0xFFFF0000, 1, DT_SINGLELINE | DT_VCENTER);
    EXPECT_GT(canvas.CountInside(rc, IsRed), 0);
    EXPECT_EQ(0, canvas.CountOutside(rc, [](uint32_t p) { return p != kWhite; }));
    int small = InkRows(canvas);

    PixelCanvas large(300, 80, kWhite);
    RECT big = {0, 0, 300, 80};
    CRenderEngine::DrawPlainText(large.GetDC(), &m_pm, big, L"Hello", 0xFF0000FF, 2, DT_SINGLELINE);
    // 40 against 14 is a ratio of nearly 2.9, so asking for more than double leaves room for
    // rounding and hinting.
    EXPECT_GT(InkRows(large), small * 2);
    // The colour argument is 0xAARRGGBB while a COLORREF keeps red in its low byte, so 0xFF0000FF
    // passed on unconverted would come out red here.
    EXPECT_EQ(0, large.CountInside(big, IsRed));

    // The DC keeps its own font, colour and background mode.
    HGDIOBJ font = GetCurrentObject(canvas.GetDC(), OBJ_FONT);
    // A colour unlike the one drawn with next, so a text colour left behind in the DC would show.
    SetTextColor(canvas.GetDC(), RGB(1, 2, 3));
    CRenderEngine::DrawPlainText(canvas.GetDC(), &m_pm, rc, L"x", 0xFF00FF00, 2, 0);
    EXPECT_EQ(font, GetCurrentObject(canvas.GetDC(), OBJ_FONT));
    EXPECT_EQ(RGB(1, 2, 3), GetTextColor(canvas.GetDC()));
    EXPECT_EQ(OPAQUE, GetBkMode(canvas.GetDC()));
}

// An underlined font's line runs under its words from the first to the
// last letter: not past the last letter, not short of it, wherever the
// text is placed in its rectangle.
TEST_F(RenderTextTest, AnUnderlineEndsWithItsWordsLastLetter) {
    m_pm.AddFont(3, L"Liberation Sans", 12, false, true, false);
    const struct {
        const wchar_t* text;
        UINT style;
    } cases[] = {
        {L"Privacy Policy", DT_SINGLELINE | DT_VCENTER},
        {L"License Agreement", DT_SINGLELINE | DT_VCENTER},
        {L"License Agreement", DT_SINGLELINE | DT_CENTER | DT_VCENTER},
        {L"Privacy Policy", DT_SINGLELINE | DT_RIGHT | DT_BOTTOM},
        {L"Terms of Use and Privacy", DT_SINGLELINE | DT_VCENTER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.text, c.text + wcslen(c.text)) << ", style " << c.style);
        PixelCanvas canvas(240, 30, kWhite);
        RECT rc = {4, 2, 236, 28};
        CRenderEngine::DrawPlainText(canvas.GetDC(), &m_pm, rc, c.text, 0xFF000000, 3, c.style);
        // The underline is the row with the most ink; the letters lie above it.
        int lineRow = -1, most = 0;
        for (int y = 0; y < canvas.Height(); ++y) {
            // The strict comparison below keeps the topmost row when several tie, as with a line
            // more than one pixel thick.
            const int ink = canvas.CountInside(RECT{0, y, canvas.Width(), y + 1}, IsInk);
            if (ink > most) {
                most = ink;
                lineRow = y;
            }
        }
        // lineRow is still -1 if nothing was drawn; stopping here keeps the scan below from
        // reading row -1.
        ASSERT_GE(lineRow, 0);
        // Both spans start inverted, left at the canvas width and right at 0, so the first ink
        // found sets both ends. The right ends are exclusive.
        int lineLeft = canvas.Width(), lineRight = 0, inkLeft = canvas.Width(), inkRight = 0;
        for (int x = 0; x < canvas.Width(); ++x) {
            if (IsInk(canvas.At(x, lineRow))) {
                lineLeft = std::min(lineLeft, x);
                lineRight = x + 1;
            }
            // Only rows above the line count as letters, and the row touching it is skipped too:
            // with lineRow 20, rows 0 to 18 are searched.
            if (canvas.CountInside(RECT{x, 0, x + 1, lineRow - 1}, IsInk) > 0) {
                inkLeft = std::min(inkLeft, x);
                inkRight = x + 1;
            }
        }
        EXPECT_LE(lineLeft, inkLeft);
        EXPECT_GE(lineRight, inkRight) << "the line stops short of the last letter";
        EXPECT_LE(lineRight, inkRight + 2) << "the line runs on past the last letter";
        EXPECT_LE(lineRight - lineLeft, 1 + CRenderEngine::MeasureText(canvas.GetDC(), &m_pm, c.text, 3).cx);
    }
}

TEST_F(RenderTextTest, MeasuringGivesTheExtentInTheFontOfTheId) {
    PixelCanvas canvas(10, 10, kWhite);
    // The fixture registers 1 and 2 but not -1 or 77; for those, whatever font GetFont returns is
    // the reference.
    for (int id : {1, 2, -1, 77}) {
        SCOPED_TRACE(id);
        HGDIOBJ old = SelectObject(canvas.GetDC(), m_pm.GetFont(id));
        SIZE expected = {};
        GetTextExtentPoint32W(canvas.GetDC(), L"Measure me", 10, &expected);
        // The old font goes back first, so MeasureText has to select the right one itself.
        SelectObject(canvas.GetDC(), old);
        SIZE size = CRenderEngine::MeasureText(canvas.GetDC(), &m_pm, L"Measure me", id);
        EXPECT_EQ(expected.cx, size.cx);
        EXPECT_EQ(expected.cy, size.cy);
        // Without a DC the manager measures alike.
        SIZE noDc = CRenderEngine::MeasureText(nullptr, &m_pm, L"Measure me", id);
        EXPECT_EQ(expected.cx, noDc.cx);

        // The offset of 5 shows that DT_CALCRECT moves right and bottom relative to the
        // rectangle's origin, not to zero.
        RECT rc = {5, 5, 500, 500};
        CRenderEngine::DrawPlainText(canvas.GetDC(), &m_pm, rc, L"Measure me", 0xFF000000, id,
                                     DT_SINGLELINE | DT_CALCRECT);
        EXPECT_EQ(5 + expected.cx, rc.right);
        EXPECT_EQ(5 + expected.cy, rc.bottom);
    }
    // A null manager or null text measures as zero width.
    EXPECT_EQ(0, CRenderEngine::MeasureText(canvas.GetDC(), nullptr, L"x", 1).cx);
    EXPECT_EQ(0, CRenderEngine::MeasureText(canvas.GetDC(), &m_pm, nullptr, 1).cx);
    // The rectangles began at 5,5 on this canvas, so a DT_CALCRECT call that also drew could leave
    // ink here.
    EXPECT_EQ(0, InkRows(canvas));
}

TEST_F(RenderTextTest, ACharacterReferenceDrawsThatCharacterAlone) {
    PixelCanvas alone(80, 40, kWhite);
    RECT rc = {0, 0, 80, 40};
    CRenderEngine::DrawPlainText(alone.GetDC(), &m_pm, rc, L"A", 0xFF000000, 2, DT_SINGLELINE);
    ASSERT_GT(InkRows(alone), 0);
    // Hex 41 is the letter A. The cases cover dropped surrounding text, leading zeros, a missing
    // semicolon and a space ending the digits; a reference without digits draws nothing.
    struct Case {
        const wchar_t* text;
        bool drawsA;
    } cases[] = {
        {L"before &#x41; after", true}, {L"&#x0041", true}, {L"&#x41", true},
        {L"&#x41 z", true},             {L"&#x;", false},   {L"&#x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        // The reference ends the text: reading on would fault.
        skinuitest::GuardedWideText text(c.text);
        PixelCanvas canvas(80, 40, kWhite);
        // DrawPlainText can write to its rectangle, as DT_CALCRECT does, so each case starts from
        // a copy.
        RECT r = rc;
        CRenderEngine::DrawPlainText(canvas.GetDC(), &m_pm, r, text.Text(), 0xFF000000, 2, DT_SINGLELINE);
        if (!c.drawsA) {
            EXPECT_EQ(0, InkRows(canvas));
            continue;
        }
        // Equal counts could still hide moved pixels, so the loop below compares each position.
        // ASSERT_EQ there ends the test at the first mismatch.
        EXPECT_EQ(0, canvas.CountDifferentInside(rc, 0) - alone.CountDifferentInside(rc, 0));
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 80; ++x) ASSERT_EQ(alone.At(x, y), canvas.At(x, y)) << x << "," << y;
    }
}

TEST_F(RenderTextTest, TextOverABackgroundFillsTheRectangleFirst) {
    PixelCanvas canvas(120, 40);
    RECT rc = {10, 5, 110, 35};
    CRenderEngine::DrawTextWithBkColor(canvas.GetDC(), &m_pm, rc, L"on blue", 0xFFFFFFFF, 1,
                                       DT_SINGLELINE | DT_CENTER | DT_VCENTER, 0xFF0000C0);
    EXPECT_EQ(0, canvas.CountDifferentOutside(rc, PixelCanvas::kSentinel));
    // Corners stay background; text lies between them.
    EXPECT_EQ(0xFF0000C0u, canvas.At(10, 5));
    // With exclusive edges at 110 and 35, this is the last pixel inside the rectangle.
    EXPECT_EQ(0xFF0000C0u, canvas.At(109, 34));
    // The background has no red or green, so pixels strong in both must come from the white text.
    EXPECT_GT(canvas.CountInside(rc, [](uint32_t p) { return RedOf(p) > 150 && GreenOf(p) > 150; }), 0);
    EXPECT_EQ(0, canvas.CountInside(rc, [](uint32_t p) { return p == PixelCanvas::kSentinel; }));
}

TEST_F(RenderTextTest, GdiplusTextDrawsWhenAskedForInItsRectangle) {
    // GDI+ must be started before use; declared first, the session outlives the canvases.
    skinuitest::GdiplusSession gdiplus;
    PixelCanvas gdi(160, 60, kWhite);
    PixelCanvas plus(160, 60, kWhite);
    RECT rc = {10, 10, 150, 50};
    RECT r = rc;
    CRenderEngine::DrawPlainText(gdi.GetDC(), &m_pm, r, L"Hello", 0xFFFF0000, 1, DT_SINGLELINE);
    // The switch belongs to the manager and stays on for the rest of the test, so the GDI
    // reference has to be drawn before it.
    m_pm.SetUseGdiplusText(true);
    CRenderEngine::DrawPlainText(plus.GetDC(), &m_pm, rc, L"Hello", 0xFFFF0000, 1, DT_SINGLELINE);
    EXPECT_GT(plus.CountInside(rc, IsRed), 0);
    EXPECT_EQ(0, plus.CountOutside(rc, [](uint32_t p) { return p != kWhite; }));
    // GDI+ rasterises differently from GDI: the pixels show which path drew.
    int differing = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 160; ++x) differing += gdi.At(x, y) != plus.At(x, y);
    EXPECT_GT(differing, 0);

    PixelCanvas canvas(10, 10, kWhite);
    SIZE extent = CRenderEngine::MeasureText(canvas.GetDC(), &m_pm, L"Hello world", 1);
    // Measuring through GDI+ gives its own extent, plus one, near GDI's.
    RECT measured = {3, 4, 500, 200};
    CRenderEngine::DrawPlainText(canvas.GetDC(), &m_pm, measured, L"Hello world", 0xFF000000, 1,
                                 DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(3, measured.left);
    // The tolerance grows with the text: for an extent of 70, right is expected at 74, give or
    // take 70 / 5 + 2 = 16.
    EXPECT_NEAR(3 + extent.cx + 1, measured.right, extent.cx / 5 + 2);
    EXPECT_GT(measured.bottom, 4 + extent.cy / 2);
    EXPECT_EQ(0, InkRows(canvas));
}

}  // namespace
}  // namespace SkinUI
