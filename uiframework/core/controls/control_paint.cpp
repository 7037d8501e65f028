// How the control base paints: the paint steps in their order, the colours,
// images and border they use, and the setters that repaint when these change.
#include "uiframework/core/base/clamped_math.h"
#include "uiframework/core/controls/control.h"
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/render/render_engine.h"

namespace SkinUI {

namespace {

// One positive radius is enough to count as round; zero or negative values in both mean square
// corners.
bool HasRound(const SIZE& round) { return round.cx > 0 || round.cy > 0; }

// A border wider than its control has nothing more to draw, and GDI takes
// its time over a pen a million pixels wide.
int ClampBorder(int size, const RECT& rc) {
    // The sides are widened before the subtraction, because extreme coordinates could overflow 32
    // bits.
    const long long width = static_cast<long long>(rc.right) - rc.left;
    const long long height = static_cast<long long>(rc.bottom) - rc.top;
    // The longer side is the upper limit: a border of 1000000 on a 100 by 30 control becomes 100.
    // Negative sizes pass through and are dropped later by the "> 0" tests in PaintBorder.
    return ClampToRange(size, INT_MIN, width > height ? width : height);
}

}  // namespace

// Returns false on reaching stopControl, before anything of it is drawn. A control outside the
// painted area returns true just as a painted one does, so the two cases are not told apart.
bool CControlUI::Paint(HDC hDC, const RECT& rcPaint, CControlUI* stopControl) {
    if (stopControl == this) return false;
    // Besides testing for overlap, this stores the overlap in m_rcPaint, which the round clip,
    // PaintBkColor and DrawImage read. It has to run before PaintContent.
    if (!::IntersectRect(&m_rcPaint, &rcPaint, &m_rcItem)) return true;
    return PaintContent(hDC, rcPaint, stopControl);
}

// Later steps cover earlier ones, so the order decides what is visible: backgrounds lie lowest,
// text lies above the foreground image, and the border comes last so that nothing overlaps it.
bool CControlUI::PaintContent(HDC hDC, const RECT& rcPaint, CControlUI* stopControl) {
    (void)rcPaint;
    (void)stopControl;
    const SIZE round = GetBorderRound();
    // Declared outside the condition so that the clip object lives until the function ends and the
    // rounded shape holds for every step below, the border included.
    CClipScope roundClip;
    if (HasRound(round)) CRenderEngine::ClipToRoundRect(hDC, m_rcPaint, m_rcItem, round.cx, round.cy, roundClip);
    PaintBkColor(hDC);
    PaintBkImage(hDC);
    PaintStatusImage(hDC);
    PaintForeColor(hDC);
    PaintForeImage(hDC);
    PaintText(hDC);
    PaintBorder(hDC);
    return true;
}

// A first colour of 0 means no background, whatever the other two hold. The third colour counts
// only when the second is set as well.
void CControlUI::PaintBkColor(HDC hDC) {
    if (m_dwBkColor == 0) return;
    const DWORD color1 = ApplyHslToColor(m_dwBkColor);
    // Any value other than "hor", compared without regard to case, gives a vertical gradient.
    const bool vertical = m_sGradient.CompareNoCase(L"hor") != 0;
    if (m_dwBkColor2 == 0) {
        // An opaque colour covers what lies below, so only the part being
        // painted needs it; a translucent one blends over the whole control.
        const bool opaque = (m_dwBkColor >> 24) == 0xFF;
        CRenderEngine::DrawColor(hDC, opaque ? m_rcPaint : m_rcItem, color1);
        return;
    }
    const DWORD color2 = ApplyHslToColor(m_dwBkColor2);
    if (m_dwBkColor3 != 0) {
        const DWORD color3 = ApplyHslToColor(m_dwBkColor3);
        RECT upper = m_rcItem;
        // Three colours are drawn as two gradients that meet at the middle: with top 10 and bottom
        // 110 the split is at 60. Both use color2 at that edge, and lower.top is taken from
        // upper.bottom, so there is neither a gap nor an overlap.
        upper.bottom = (m_rcItem.top + m_rcItem.bottom) / 2;
        RECT lower = m_rcItem;
        lower.top = upper.bottom;
        CRenderEngine::DrawGradient(hDC, upper, color1, color2, vertical, 8);
        CRenderEngine::DrawGradient(hDC, lower, color2, color3, vertical, 8);
        return;
    }
    CRenderEngine::DrawGradient(hDC, m_rcItem, color1, color2, vertical, 16);
}

void CControlUI::PaintBkImage(HDC hDC) {
    if (m_sBkImage.IsEmpty()) return;
    DrawImage(hDC, m_sBkImage.GetData());
}

// Draws nothing in the base, yet keeps its place in PaintContent between the background image and
// the foreground colour.
void CControlUI::PaintStatusImage(HDC hDC) { (void)hDC; }

// Tests the alpha byte alone, unlike the background: 0x00FF0000 is skipped as fully transparent,
// while 0x80FF0000 is blended over the whole control.
void CControlUI::PaintForeColor(HDC hDC) {
    if ((m_dwForeColor >> 24) == 0) return;
    CRenderEngine::DrawColor(hDC, m_rcItem, ApplyHslToColor(m_dwForeColor));
}

void CControlUI::PaintForeImage(HDC hDC) {
    if (m_sForeImage.IsEmpty()) return;
    DrawImage(hDC, m_sForeImage.GetData());
}

// The base control has no text of its own; the step marks where text belongs in the paint order,
// above the images and below the border.
void CControlUI::PaintText(HDC hDC) { (void)hDC; }

// Draws one of four forms, and the first that applies wins: a rounded frame, a focused frame,
// separate sides, or a plain frame.
void CControlUI::PaintBorder(HDC hDC) {
    if (m_dwBorderColor == 0 && m_dwFocusBorderColor == 0) return;
    // Widths are scaled by the getters first and clamped afterwards, so the limit holds for the
    // size really drawn.
    const int size = ClampBorder(GetBorderSize(), m_rcItem);
    const SIZE round = GetBorderRound();
    const RECT scaledSides = GetBorderSizes();
    const RECT sides = {ClampBorder(scaledSides.left, m_rcItem), ClampBorder(scaledSides.top, m_rcItem),
                        ClampBorder(scaledSides.right, m_rcItem), ClampBorder(scaledSides.bottom, m_rcItem)};
    const DWORD border = ApplyHslToColor(m_dwBorderColor);
    const DWORD focusBorder = ApplyHslToColor(m_dwFocusBorderColor);
    // A focused control without a focus colour keeps its normal border instead of losing it.
    const bool useFocusColour = IsFocused() && m_dwFocusBorderColor != 0;

    // Rounded corners need one uniform width, so the separate side widths are ignored here.
    if (size > 0 && HasRound(round)) {
        CRenderEngine::DrawRoundRect(hDC, m_rcItem, size, round.cx, round.cy, useFocusColour ? focusBorder : border,
                                     m_nBorderStyle);
        return;
    }
    // With focus the uniform frame takes precedence over separate side widths, so the whole
    // outline changes colour.
    if (useFocusColour && size > 0) {
        CRenderEngine::DrawRect(hDC, m_rcItem, size, focusBorder, m_nBorderStyle);
        return;
    }
    // A single positive side is enough to choose this form, and the uniform width is then not
    // used. Sides of zero or less are left out one by one.
    if (sides.left > 0 || sides.top > 0 || sides.right > 0 || sides.bottom > 0) {
        const RECT& rc = m_rcItem;
        if (sides.left > 0)
            CRenderEngine::DrawLine(hDC, RECT{rc.left, rc.top, rc.left, rc.bottom}, sides.left, border, m_nBorderStyle);
        if (sides.top > 0)
            CRenderEngine::DrawLine(hDC, RECT{rc.left, rc.top, rc.right, rc.top}, sides.top, border, m_nBorderStyle);
        // The right and bottom edges of a RECT lie just outside it, so the last column of a
        // control from 0 to 100 is 99. The bottom line is moved in by one in the same way.
        if (sides.right > 0)
            CRenderEngine::DrawLine(hDC, RECT{rc.right - 1, rc.top, rc.right - 1, rc.bottom}, sides.right, border,
                                    m_nBorderStyle);
        if (sides.bottom > 0)
            CRenderEngine::DrawLine(hDC, RECT{rc.left, rc.bottom - 1, rc.right, rc.bottom - 1}, sides.bottom,
                                    border, m_nBorderStyle);
        return;
    }
    if (size > 0) CRenderEngine::DrawRect(hDC, m_rcItem, size, border, m_nBorderStyle);
}

void CControlUI::PaintAfterChildren(HDC hDC, const RECT& rcPaint) {
    (void)hDC;
    (void)rcPaint;
}

// Gives the colour back unchanged when the control has not opted in through m_bColorHsl, or when
// GetHSL reports no shift to apply. The shift comes from a static call, so it is not kept per
// control.
DWORD CControlUI::ApplyHslToColor(DWORD color) const {
    if (!m_bColorHsl) return color;
    short hue = 0;
    short saturation = 0;
    short lightness = 0;
    if (!CPaintManagerUI::GetHSL(&hue, &saturation, &lightness)) return color;
    return CRenderEngine::AdjustColorHsl(color, hue, saturation, lightness);
}

// The modifier adds to the image description; CScrollBarUI::DrawPart uses it to give a destination
// rectangle. The result matters too, since that method tries another image when it is false.
bool CControlUI::DrawImage(HDC hDC, const wchar_t* description, const wchar_t* modifier) {
    // Stretched pieces are drawn whole; the clip keeps them off whatever lies
    // outside the part being painted (children a layered window keeps).
    CClipScope clip;
    CRenderEngine::ClipToRect(hDC, m_rcPaint, clip);
    return CRenderEngine::DrawImageString(hDC, m_pManager, m_rcItem, m_rcPaint, description, modifier,
                                          m_hResourceInstance);
}

// Setters of what the control paints: a change repaints the control.
#define SKINUI_PAINT_SETTER(Name, Type, field)  \
    void CControlUI::Name(Type value) {         \
        if (field == value) return;             \
        field = value;                          \
        Invalidate();                           \
    }
// The early return for an equal value means that setting the same colour again asks for no
// repaint. The border size is stored unscaled, and GetBorderSize scales it on each read.
SKINUI_PAINT_SETTER(SetBkColor, DWORD, m_dwBkColor)
SKINUI_PAINT_SETTER(SetBkColor2, DWORD, m_dwBkColor2)
SKINUI_PAINT_SETTER(SetBkColor3, DWORD, m_dwBkColor3)
SKINUI_PAINT_SETTER(SetForeColor, DWORD, m_dwForeColor)
SKINUI_PAINT_SETTER(SetBorderColor, DWORD, m_dwBorderColor)
SKINUI_PAINT_SETTER(SetFocusBorderColor, DWORD, m_dwFocusBorderColor)
SKINUI_PAINT_SETTER(SetColorHsl, bool, m_bColorHsl)
SKINUI_PAINT_SETTER(SetBorderSize, int, m_nBorderSize)
#undef SKINUI_PAINT_SETTER

#define SKINUI_TEXT_SETTER(Name, field)                            \
    void CControlUI::Name(const wchar_t* value) {                  \
        if (value == nullptr) value = L"";                         \
        if (field == value) return;                                \
        field = value;                                             \
        Invalidate();                                              \
    }
SKINUI_TEXT_SETTER(SetGradient, m_sGradient)
SKINUI_TEXT_SETTER(SetBkImage, m_sBkImage)
SKINUI_TEXT_SETTER(SetForeImage, m_sForeImage)
#undef SKINUI_TEXT_SETTER

int CControlUI::GetBorderSize() const { return ScaleLength(m_nBorderSize); }

// Returns scaled widths while the setters take unscaled ones. Passing this result back to
// SetBorderSizes would scale it a second time.
RECT CControlUI::GetBorderSizes() const {
    RECT sides = {ScaleLength(m_rcBorderSizes.left), ScaleLength(m_rcBorderSizes.top),
                  ScaleLength(m_rcBorderSizes.right), ScaleLength(m_rcBorderSizes.bottom)};
    return sides;
}

// The four sides are compared as one, so the single-side setters below also skip the repaint when
// nothing changes.
void CControlUI::SetBorderSizes(RECT sizes) {
    if (::EqualRect(&m_rcBorderSizes, &sizes)) return;
    m_rcBorderSizes = sizes;
    Invalidate();
}

// Starts from the raw field, not from GetBorderSizes: at a scale of 200 percent, a top side of 2
// would otherwise be stored as 4 when only the left one was meant to change. The other three
// setters work the same way.
void CControlUI::SetLeftBorderSize(int size) {
    RECT sides = m_rcBorderSizes;
    sides.left = size;
    SetBorderSizes(sides);
}
void CControlUI::SetTopBorderSize(int size) {
    RECT sides = m_rcBorderSizes;
    sides.top = size;
    SetBorderSizes(sides);
}
void CControlUI::SetRightBorderSize(int size) {
    RECT sides = m_rcBorderSizes;
    sides.right = size;
    SetBorderSizes(sides);
}
void CControlUI::SetBottomBorderSize(int size) {
    RECT sides = m_rcBorderSizes;
    sides.bottom = size;
    SetBorderSizes(sides);
}

// Repaints on every call, even for an unchanged style.
void CControlUI::SetBorderStyle(int style) {
    m_nBorderStyle = style;
    Invalidate();
}

// The radii are scaled on each read, so PaintContent clips and PaintBorder draws with the same
// values.
SIZE CControlUI::GetBorderRound() const {
    SIZE round = {ScaleLength(m_szBorderRound.cx), ScaleLength(m_szBorderRound.cy)};
    return round;
}

// Takes unscaled radii. PaintContent starts to clip to the rounded shape as soon as one of them is
// positive after scaling.
void CControlUI::SetBorderRound(SIZE round) {
    m_szBorderRound = round;
    Invalidate();
}

}  // namespace SkinUI
