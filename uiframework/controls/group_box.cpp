// The group box: its title and its frame.
#include "uiframework/controls/group_box.h"

#include <cstdlib>
#include <cwchar>

#include "uiframework/core/base/number_list.h"
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/render/render_engine.h"

namespace SkinUI {

namespace {

// Case is ignored, so "TextColor" and "textcolor" name the same attribute.
bool Is(const wchar_t* name, const wchar_t* key) { return ::_wcsicmp(name, key) == 0; }

// The frame runs this far inside the control's edges.
const int kFrameInset = 5;
// The title starts this far right of the control's left edge.
const int kTitleIndent = 20;
// The height of the rectangle the title is measured in.
const LONG kTitleMeasureHeight = 20;

}  // namespace

CGroupBoxUI::CGroupBoxUI()
    : m_dwTextColor(0),
      m_dwDisabledTextColor(0),
      m_iFont(-1),
      m_uTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE) {
    SetInset(RECT{20, 25, 20, 20});
}

CGroupBoxUI::~CGroupBoxUI() = default;

const wchar_t* CGroupBoxUI::GetClass() const { return L"GroupBoxUI"; }

void* CGroupBoxUI::GetInterface(const wchar_t* name) {
    if (name != nullptr && Is(name, L"GroupBox")) return static_cast<CGroupBoxUI*>(this);
    return CVerticalLayoutUI::GetInterface(name);
}

void CGroupBoxUI::SetTextColor(DWORD color) {
    m_dwTextColor = color;
    Invalidate();
}

void CGroupBoxUI::SetDisabledTextColor(DWORD color) {
    m_dwDisabledTextColor = color;
    Invalidate();
}

void CGroupBoxUI::SetFont(int index) {
    m_iFont = index;
    Invalidate();
}

void CGroupBoxUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    if (Is(name, L"textcolor")) {
        SetTextColor(ReadColorValue(value));
    } else if (Is(name, L"disabledtextcolor")) {
        SetDisabledTextColor(ReadColorValue(value));
    } else if (Is(name, L"font")) {
        // Text without a leading number reads as 0, which selects index 0 and not the default font
        // of -1.
        SetFont(static_cast<int>(std::wcstol(value, nullptr, 10)));
    }
    // The layout keeps these three as custom attributes, where a program
    // may read them back.
    CVerticalLayoutUI::SetAttribute(name, value);
}

RECT CGroupBoxUI::GetTitleRect() {
    RECT empty = {0, 0, 0, 0};
    const CUIString text = GetText();
    if (text.IsEmpty() || m_pManager == nullptr) return empty;
    const LONG width = m_rcItem.right - m_rcItem.left;
    const LONG fixedX = GetFixedXY().cx;
    // The wider of the laid-out and the fixed width, so the title can be measured before the
    // layout has given the item a size: an item still 0 wide with a fixed width of 200 is measured
    // in 200.
    RECT measured = {0, 0, width > fixedX ? width : fixedX, kTitleMeasureHeight};
    // DT_CALCRECT only sizes the rectangle and draws nothing, so the colour of 0 never shows. The
    // manager's own DC is used because this method has no paint DC of its caller's.
    CRenderEngine::DrawPlainText(m_pManager->GetPaintDC(), m_pManager, measured, text.GetData(), 0, m_iFont,
                                 m_uTextStyle | DT_CALCRECT);
    // Only the size of the measured rectangle counts. For an item at left 10, top 40 and a text of
    // 60 by 16 the title is (30, 40, 90, 56).
    RECT title = {m_rcItem.left + kTitleIndent, m_rcItem.top, 0, 0};
    title.right = title.left + (measured.right - measured.left);
    title.bottom = title.top + (measured.bottom - measured.top);
    return title;
}

void CGroupBoxUI::PaintText(HDC hDC) {
    const CUIString text = GetText();
    if (text.IsEmpty() || m_pManager == nullptr) return;
    // 0 stands for "not set". The default found here is stored, so the getter returns it from now
    // on, and a later change of the window's default has no effect until the colour is set to 0
    // again.
    if (m_dwTextColor == 0) m_dwTextColor = m_pManager->GetDefaultFontColor();
    if (m_dwDisabledTextColor == 0) m_dwDisabledTextColor = m_pManager->GetDefaultDisabledColor();
    RECT title = GetTitleRect();
    // Blots out the piece of frame line behind the title, which is why the title has to be painted
    // after the frame.
    CRenderEngine::DrawColor(hDC, title, ApplyHslToColor(GetBkColor()));
    const DWORD color = IsEnabled() ? m_dwTextColor : m_dwDisabledTextColor;
    CRenderEngine::DrawPlainText(hDC, m_pManager, title, text.GetData(), color, m_iFont, m_uTextStyle);
}

void CGroupBoxUI::PaintBorder(HDC hDC) {
    const int width = GetBorderSize();
    if (width > 0) {
        RECT frame = m_rcItem;
        ::InflateRect(&frame, -kFrameInset, -kFrameInset);
        const SIZE round = GetBorderRound();
        const DWORD focusColor = GetFocusBorderColor();
        // A focus colour of 0 means none is set, and the normal border colour stays in use.
        const DWORD color = ApplyHslToColor(IsFocused() && focusColor != 0 ? focusColor : GetBorderColor());
        if (round.cx > 0 || round.cy > 0) {
            CRenderEngine::DrawRoundRect(hDC, frame, width, round.cx, round.cy, color);
        } else {
            CRenderEngine::DrawRect(hDC, frame, width, color);
        }
    }
    // Again, over the frame's top line.
    PaintText(hDC);
}

}  // namespace SkinUI
