/*
 * Draws a list row as a single text and measures it from its owner's list information. Pointer
 * events go to the shared HandleListItemPointerEvent first, and what that declines goes on to
 * CListElementUI. PaintContent draws the background and then calls the virtual DrawItemText, so a
 * derived row can replace the text part alone. Font, padding and colours are read from the owner
 * on every call, so a row without an owner measures zero and draws no text.
 */
#include "uiframework/controls/list_label_element.h"

#include <cwchar>

#include "uiframework/core/paint/font_data.h"
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/render/render_engine.h"

namespace SkinUI {

namespace {

// Room above and below the text of a row of unfixed height.
const int kRowSpacing = 8;

}  // namespace

CListLabelElementUI::CListLabelElementUI() = default;

const wchar_t* CListLabelElementUI::GetClass() const { return L"ListLabelElementUI"; }

void* CListLabelElementUI::GetInterface(const wchar_t* name) {
    if (name != nullptr && ::_wcsicmp(name, L"ListLabelElement") == 0) return static_cast<CListLabelElementUI*>(this);
    return CListElementUI::GetInterface(name);
}

void CListLabelElementUI::HandleEvent(TControlEvent& event) {
    if (!IsMouseEnabled() && IsMouseEvent(event.type)) {
        PassToOwner(event);
        return;
    }
    if (HandleListItemPointerEvent(this, this, m_item, event)) return;
    CListElementUI::HandleEvent(event);
}

// With a font 16 high, a padding of 2 above and below and no scaling, the result is 16 + 2 + 2 + 8
// = 28. A font that cannot be found counts as height 0, leaving padding and spacing.
int CListLabelElementUI::GetListLineHeight() const {
    if (m_pManager == nullptr || m_item.owner == nullptr) return 0;
    const TListInfo* info = m_item.owner->GetListInfo();
    const TFontData* font = m_pManager->GetFontData(info->font);
    const int textHeight = font != nullptr ? font->metrics.tmHeight : 0;
    const RECT padding = ScaleRect(info->textPadding);
    return textHeight + padding.top + padding.bottom + ScaleLength(kRowSpacing);
}

SIZE CListLabelElementUI::GetDesiredSize(SIZE available) {
    SIZE size = {0, 0};
    if (m_item.owner == nullptr) return size;
    size.cy = GetFixedHeight();
    if (size.cy == 0) size.cy = GetListLineHeight();
    size.cx = GetFixedWidth();
    // A fixed size of 0 means unset: the row then takes the whole width offered.
    if (size.cx == 0) size.cx = available.cx;
    return size;
}

bool CListLabelElementUI::PaintContent(HDC hDC, const RECT& rcPaint, CControlUI* stopControl) {
    (void)rcPaint;
    (void)stopControl;
    DrawItemBk(hDC, m_rcItem);
    DrawItemText(hDC, m_rcItem);
    return true;
}

void CListLabelElementUI::DrawItemText(HDC hDC, const RECT& rcItem) {
    const CUIString text = GetText();
    if (text.IsEmpty() || m_item.owner == nullptr) return;
    const TListInfo* info = m_item.owner->GetListInfo();
    DWORD color = info->textColor;
    // The last match wins, so a disabled row keeps the disabled colour even while it is selected
    // or hot.
    if (IsHot()) color = info->hotTextColor;
    if (IsSelected()) color = info->selectedTextColor;
    if (!IsEnabled()) color = info->disabledTextColor;

    const RECT padding = ScaleRect(info->textPadding);
    RECT rc = {rcItem.left + padding.left, rcItem.top + padding.top, rcItem.right - padding.right,
               rcItem.bottom - padding.bottom};
    if (info->showHtml) {
        // Null arrays and a count of 0 leave no room for links, so this row collects none from its
        // tagged text.
        int links = 0;
        CRenderEngine::DrawHtmlText(hDC, m_pManager, rc, text.GetData(), color, nullptr, nullptr, links, info->font,
                                    info->textStyle);
    } else {
        CRenderEngine::DrawPlainText(hDC, m_pManager, rc, text.GetData(), color, info->font, info->textStyle);
    }
}

}  // namespace SkinUI
