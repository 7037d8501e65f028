// The label: its attributes, measuring and text painting.
#include "uiframework/controls/label.h"

#include <cstdlib>
#include <cwchar>

#include "uiframework/core/base/number_list.h"
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/render/render_engine.h"

namespace SkinUI {

namespace {

// Attribute names match in any case, so "TextColor" and "textcolor" are the same key. Both
// arguments must be valid strings.
bool Is(const wchar_t* name, const wchar_t* key) { return ::_wcsicmp(name, key) == 0; }
// Only "true", in any case, switches a flag on; "1", "yes" or an empty value read as false.
bool ReadBool(const wchar_t* value) { return ::_wcsicmp(value, L"true") == 0; }

// The measuring rectangle's far edge: wide enough for any single line.
const LONG kMeasureExtent = 9999;
// Room above and below a single line of text in a label of unfixed height.
const int kSingleLineSpacing = 8;

}  // namespace

// A new label is one vertically centred line. Both automatic sizes are off, so its text has no
// effect on its size until one of them is turned on.
CLabelUI::CLabelUI()
    : m_dwTextColor(0),
      m_dwDisabledTextColor(0),
      m_iFont(-1),
      m_uTextStyle(DT_VCENTER | DT_SINGLELINE),
      m_rcTextPadding{0, 0, 0, 0},
      m_bShowHtml(false),
      m_bAutoCalcWidth(false),
      m_bAutoCalcHeight(false),
      m_szAvailableLast{0, 0},
      m_cxyFixedLast{0, 0},
      m_bNeedEstimateSize(false) {}

CLabelUI::~CLabelUI() = default;

const wchar_t* CLabelUI::GetClass() const { return L"LabelUI"; }

// The cast comes before the conversion to void*, so a caller must cast the result back to CLabelUI
// and to nothing else. A null name goes straight to the base class.
void* CLabelUI::GetInterface(const wchar_t* name) {
    if (name != nullptr && Is(name, L"Label")) return static_cast<CLabelUI*>(this);
    return CControlUI::GetInterface(name);
}

UINT CLabelUI::GetInputFlags() { return IsEnabled() ? static_cast<UINT>(InputSetCursor) : 0u; }

// The text affects the desired size only while an automatic size is on. The cached size is then
// stale, and the parent has to lay out again because it gives this control its rectangle.
void CLabelUI::SetText(const wchar_t* text) {
    CControlUI::SetText(text);
    if (m_bAutoCalcWidth || m_bAutoCalcHeight) {
        m_bNeedEstimateSize = true;
        MarkParentForUpdate();
    }
}

// Both focus events stop here: they set the flag and are not passed to the base class, which
// handles the rest.
void CLabelUI::HandleEvent(TControlEvent& event) {
    if (event.type == EventSetFocus) {
        m_bFocused = true;
        return;
    }
    if (event.type == EventKillFocus) {
        m_bFocused = false;
        return;
    }
    CControlUI::HandleEvent(event);
}

bool CLabelUI::IsAutoCalcWidth() const { return m_bAutoCalcWidth; }
void CLabelUI::SetAutoCalcWidth(bool autoWidth) { m_bAutoCalcWidth = autoWidth; }
bool CLabelUI::IsAutoCalcHeight() const { return m_bAutoCalcHeight; }
void CLabelUI::SetAutoCalcHeight(bool autoHeight) { m_bAutoCalcHeight = autoHeight; }

// The font's height goes into the height of a single line, so the cached size is dropped as well;
// the next GetDesiredSize measures again.
void CLabelUI::SetFont(int index) {
    m_iFont = index;
    m_bNeedEstimateSize = true;
    Invalidate();
}

void CLabelUI::SetTextColor(DWORD color) {
    m_dwTextColor = color;
    Invalidate();
}

void CLabelUI::SetDisabledTextColor(DWORD color) {
    m_dwDisabledTextColor = color;
    Invalidate();
}

void CLabelUI::SetTextStyle(UINT style) {
    m_uTextStyle = style;
    m_bNeedEstimateSize = true;
    Invalidate();
}

void CLabelUI::SetTextPadding(RECT padding) {
    m_rcTextPadding = padding;
    m_bNeedEstimateSize = true;
    Invalidate();
}

// Tagged and plain text go through different drawing calls and can measure differently, so a real
// change drops the cached size. Setting the same value again keeps it.
void CLabelUI::SetShowHtml(bool showHtml) {
    if (m_bShowHtml == showHtml) return;
    m_bShowHtml = showHtml;
    m_bNeedEstimateSize = true;
    Invalidate();
}

void CLabelUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    if (Is(name, L"align")) {
        // The three words are searched for one after another, so the last one found wins: "left
        // right" ends up right-aligned. Left is simply the absence of the other two flags.
        if (std::wcsstr(value, L"left") != nullptr) m_uTextStyle &= ~(DT_CENTER | DT_RIGHT);
        if (std::wcsstr(value, L"center") != nullptr) m_uTextStyle = (m_uTextStyle & ~DT_RIGHT) | DT_CENTER;
        if (std::wcsstr(value, L"right") != nullptr) m_uTextStyle = (m_uTextStyle & ~DT_CENTER) | DT_RIGHT;
    } else if (Is(name, L"valign")) {
        if (std::wcsstr(value, L"top") != nullptr) {
            // DrawText honours vertical placement only for a single line, so these values force
            // DT_SINGLELINE and drop DT_WORDBREAK. The order of attributes therefore matters: a
            // valign read after wordbreak="true" turns wrapping off again.
            m_uTextStyle = (m_uTextStyle & ~(DT_VCENTER | DT_BOTTOM | DT_WORDBREAK)) | DT_SINGLELINE;
        }
        if (std::wcsstr(value, L"vcenter") != nullptr) {
            m_uTextStyle = (m_uTextStyle & ~(DT_BOTTOM | DT_WORDBREAK)) | DT_VCENTER | DT_SINGLELINE;
        }
        if (std::wcsstr(value, L"bottom") != nullptr) {
            m_uTextStyle = (m_uTextStyle & ~(DT_VCENTER | DT_WORDBREAK)) | DT_BOTTOM | DT_SINGLELINE;
        }
    } else if (Is(name, L"endellipsis")) {
        if (ReadBool(value)) {
            m_uTextStyle |= DT_END_ELLIPSIS;
        } else {
            m_uTextStyle &= ~DT_END_ELLIPSIS;
        }
    } else if (Is(name, L"wordbreak")) {
        if (ReadBool(value)) {
            // DT_SINGLELINE has to go, because GetDesiredSize takes its wrapping branch only
            // without it. DT_EDITCONTROL keeps DrawText from showing a partly visible last line.
            m_uTextStyle = (m_uTextStyle & ~DT_SINGLELINE) | DT_WORDBREAK | DT_EDITCONTROL;
        } else {
            m_uTextStyle = (m_uTextStyle & ~(DT_WORDBREAK | DT_EDITCONTROL)) | DT_SINGLELINE;
        }
    } else if (Is(name, L"noprefix")) {
        if (ReadBool(value)) {
            m_uTextStyle |= DT_NOPREFIX;
        } else {
            m_uTextStyle &= ~DT_NOPREFIX;
        }
    } else if (Is(name, L"font")) {
        // A value that does not start with a number reads as 0, which is a font index and not the
        // default of -1.
        SetFont(static_cast<int>(std::wcstol(value, nullptr, 10)));
    } else if (Is(name, L"textcolor")) {
        SetTextColor(ReadColorValue(value));
    } else if (Is(name, L"disabledtextcolor")) {
        SetDisabledTextColor(ReadColorValue(value));
    } else if (Is(name, L"textpadding")) {
        SetTextPadding(ReadRectList(value));
    } else if (Is(name, L"showhtml")) {
        SetShowHtml(ReadBool(value));
    } else if (Is(name, L"autocalcwidth")) {
        SetAutoCalcWidth(ReadBool(value));
    } else if (Is(name, L"autocalcheight")) {
        SetAutoCalcHeight(ReadBool(value));
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

SIZE CLabelUI::GetDesiredSize(SIZE available) {
    if (m_nFixedWidth >= 1 && m_nFixedHeight >= 1) return GetFixedSize();
    // The cached size is valid for one offered size only, since wrapped text gets taller as the
    // width shrinks.
    if (available.cx != m_szAvailableLast.cx || available.cy != m_szAvailableLast.cy) m_bNeedEstimateSize = true;
    if (m_bNeedEstimateSize) {
        const CUIString text = GetText();
        m_szAvailableLast = available;
        m_bNeedEstimateSize = false;
        SIZE size = {GetFixedWidth(), GetFixedHeight()};
        const RECT padding = ScaleRect(m_rcTextPadding);
        // Only the extent of the text is wanted here, so the horizontal alignment is left out of
        // the measuring style.
        const UINT measureStyle = (m_uTextStyle & ~(DT_CENTER | DT_RIGHT)) | DT_CALCRECT;
        if ((m_uTextStyle & DT_SINGLELINE) != 0) {
            if (size.cy == 0 && m_pManager != nullptr) {
                const TFontData* font = m_pManager->GetFontData(m_iFont);
                const int fontHeight = font != nullptr ? font->metrics.tmHeight : 0;
                // With a padding of 2 above and below, a font height of 16 and an unscaled spacing
                // of 8, the line asks for 2 + 16 + 2 + 8 = 28.
                size.cy = padding.top + fontHeight + padding.bottom + ScaleLength(kSingleLineSpacing);
            }
            if (size.cx == 0 && m_bAutoCalcWidth && m_pManager != nullptr) {
                RECT rc = {0, 0, kMeasureExtent, size.cy};
                DrawLabelText(m_pManager->GetPaintDC(), rc, text, 0, m_iFont, measureStyle, &rc);
                // The text was measured without its padding, which is added now: 120 of text with
                // 5 on either side gives 130.
                size.cx = rc.right - rc.left + padding.left + padding.right;
            }
        } else if (size.cy == 0 && m_bAutoCalcHeight && m_pManager != nullptr) {
            // Without a fixed width the text wraps at the width it is offered.
            const int width = size.cx > 0 ? size.cx : available.cx;
            // Here the padding narrows the measuring rectangle instead: a width of 200 with 10 on
            // either side wraps the text at 180. The vertical padding is added to the measured
            // height afterwards.
            RECT rc = {padding.left, 0, width - padding.right, kMeasureExtent};
            // Padding wider than the offered width would turn the rectangle inside out; it becomes
            // zero wide instead.
            if (rc.right < rc.left) rc.right = rc.left;
            DrawLabelText(m_pManager->GetPaintDC(), rc, text, 0, m_iFont, measureStyle, &rc);
            size.cy = rc.bottom - rc.top + padding.top + padding.bottom;
        }
        // A width that is neither fixed nor calculated stays 0 in the result.
        m_cxyFixedLast = size;
    }
    return m_cxyFixedLast;
}

RECT CLabelUI::GetTextRect() const {
    const RECT padding = ScaleRect(m_rcTextPadding);
    RECT rc = m_rcItem;
    rc.left += padding.left;
    rc.top += padding.top;
    rc.right -= padding.right;
    rc.bottom -= padding.bottom;
    return rc;
}

// Without a manager the colours stay 0, and the next paint tries again.
void CLabelUI::FillDefaultTextColors() {
    if (m_pManager == nullptr) return;
    if (m_dwTextColor == 0) m_dwTextColor = m_pManager->GetDefaultFontColor();
    if (m_dwDisabledTextColor == 0) m_dwDisabledTextColor = m_pManager->GetDefaultDisabledColor();
}

void CLabelUI::DrawLabelText(HDC hDC, RECT rc, const CUIString& text, DWORD color, int font, UINT style,
                             RECT* measured) {
    // Glyphs can be set a pixel further apart than the font's measured
    // advances say (Wine's hinted fonts do it for letters such as "m" and
    // "s"), so a line laid out to its measured width loses its last pixels to
    // the clip. A single line that fits by measure is drawn whole.
    if (!m_bShowHtml && measured == nullptr && (style & (DT_SINGLELINE | DT_CALCRECT)) == DT_SINGLELINE &&
        m_pManager != nullptr) {
        // Text wider than the rectangle keeps its clipping, so that it cannot run over
        // neighbouring controls.
        const SIZE extent = CRenderEngine::MeasureText(hDC, m_pManager, text.GetData(), font);
        if (extent.cx <= rc.right - rc.left) style |= DT_NOCLIP;
    }
    if (m_bShowHtml) {
        int links = 0;
        CRenderEngine::DrawHtmlText(hDC, m_pManager, rc, text.GetData(), color, nullptr, nullptr, links, font, style);
    } else {
        CRenderEngine::DrawPlainText(hDC, m_pManager, rc, text.GetData(), color, font, style);
    }
    // The rectangle came in by value, so this copy is the only way the measured size gets out. The
    // caller may pass the address of the same rectangle it passed in.
    if (measured != nullptr) *measured = rc;
}

void CLabelUI::PaintText(HDC hDC) {
    FillDefaultTextColors();
    const CUIString text = GetText();
    if (text.IsEmpty()) return;
    // The colour is chosen on each paint, so enabling or disabling the label needs a repaint but
    // no change to its colours.
    const DWORD color = IsEnabled() ? m_dwTextColor : m_dwDisabledTextColor;
    DrawLabelText(hDC, GetTextRect(), text, color, m_iFont, m_uTextStyle);
}

}  // namespace SkinUI
