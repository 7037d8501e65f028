/*
 * Draws one text per header column and lets the links in those texts be clicked. Cell positions
 * come from the owner's column rectangles at each paint, while the height comes from the row
 * itself. Texts and colours come either from the list's callback or from two arrays that grow as
 * columns are set. Painting refills m_links, which the input flags and the event handling then
 * read, so links react only after a paint has found them.
 */
#include "uiframework/controls/list_text_element.h"

#include <cwchar>

#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/render/render_engine.h"
#include "uiframework/core/resources/resource_registry.h"

namespace SkinUI {

CListTextElementUI::CListTextElementUI() = default;

CListTextElementUI::~CListTextElementUI() {
    // The array holds bare pointers, so the strings are freed here; slots never set are null,
    // which delete accepts.
    for (int i = 0; i < m_aTexts.GetSize(); ++i) delete static_cast<CUIString*>(m_aTexts[i]);
}

const wchar_t* CListTextElementUI::GetClass() const { return L"ListTextElementUI"; }

void* CListTextElementUI::GetInterface(const wchar_t* name) {
    if (name != nullptr && ::_wcsicmp(name, L"ListTextElement") == 0) return static_cast<CListTextElementUI*>(this);
    return CListLabelElementUI::GetInterface(name);
}

UINT CListTextElementUI::GetInputFlags() {
    // The cursor flag is added only while an enabled row has links, which is when
    // HandleRowLinkEvent may show the hand.
    return IsEnabled() && m_links.count > 0 ? kInputWantReturn | InputSetCursor : kInputWantReturn;
}

CUIString CListTextElementUI::GetColumnText(int column) const {
    const CUIString* text = column >= 0 ? static_cast<const CUIString*>(m_aTexts.GetAt(column)) : nullptr;
    return text != nullptr ? *text : CUIString();
}

bool CListTextElementUI::IsColumnInRange(int column) const {
    if (column < 0 || column >= TListInfo::kMaxColumns) return false;
    const TListInfo* info = m_item.owner != nullptr ? m_item.owner->GetListInfo() : nullptr;
    // Without an owner only the fixed limit applies, so texts can be set before the row joins a
    // list.
    return info == nullptr || column < info->columnCount;
}

void CListTextElementUI::SetColumnText(int column, const wchar_t* text) {
    if (!IsColumnInRange(column)) return;
    // Fills the gap with nulls: setting column 3 of an empty row adds slots 0 to 3, and only slot
    // 3 then gets a string. If a slot cannot be added, the call gives up and stores no text.
    while (m_aTexts.GetSize() <= column) {
        if (!m_aTexts.Add(nullptr)) return;
    }
    CUIString* stored = static_cast<CUIString*>(m_aTexts.GetAt(column));
    if (stored == nullptr) {
        stored = new CUIString;
        m_aTexts.SetAt(column, stored);
    }
    *stored = text;
    Invalidate();
}

DWORD CListTextElementUI::GetColumnTextColor(int column) const {
    if (column < 0 || column >= m_aTextColors.GetSize()) return 0;
    return static_cast<DWORD>(reinterpret_cast<UINT_PTR>(m_aTextColors.GetAt(column)));
}

void CListTextElementUI::SetColumnTextColor(int column, DWORD color) {
    if (!IsColumnInRange(column)) return;
    while (m_aTextColors.GetSize() <= column) {
        if (!m_aTextColors.Add(nullptr)) return;
    }
    // The value itself sits in the pointer slot and is never dereferenced. Going through UINT_PTR
    // keeps the conversion valid where pointers are wider than a DWORD.
    m_aTextColors.SetAt(column, reinterpret_cast<void*>(static_cast<UINT_PTR>(color)));
    Invalidate();
}

RECT CListTextElementUI::GetLinkRect(int index) const {
    if (index < 0 || index >= m_links.count) return RECT{0, 0, 0, 0};
    return m_links.rects[index];
}

void CListTextElementUI::HandleEvent(TControlEvent& event) {
    if (!IsMouseEnabled() && IsMouseEvent(event.type)) {
        PassToOwner(event);
        return;
    }
    // Links come first: a release over a link of an enabled row ends here, so the label's own
    // handling does not see it.
    if (HandleRowLinkEvent(this, m_links, event)) return;
    CListLabelElementUI::HandleEvent(event);
}

// Unlike the label row, an unset width stays 0 instead of taking the width offered.
SIZE CListTextElementUI::GetDesiredSize(SIZE available) {
    (void)available;
    SIZE size = {GetFixedWidth(), GetFixedHeight()};
    if (size.cy == 0) size.cy = GetListLineHeight();
    return size;
}

void CListTextElementUI::DrawItemText(HDC hDC, const RECT& rcItem) {
    if (m_item.owner == nullptr || m_item.ownerList == nullptr) return;
    const TListInfo* info = m_item.owner->GetListInfo();
    IListTextCallback* callback = m_item.ownerList->GetTextCallback();

    // Must precede the cells, since each one appends to the links; ClearUnused follows once the
    // final count is known.
    m_links.Restart();
    const int columns = info->columnCount < TListInfo::kMaxColumns ? info->columnCount : TListInfo::kMaxColumns;
    const RECT padding = ScaleRect(info->textPadding);
    for (int i = 0; i < columns; ++i) {
        RECT cell = {info->columns[i].left + padding.left, rcItem.top + padding.top,
                     info->columns[i].right - padding.right, rcItem.bottom - padding.bottom};
        CUIString text;
        DWORD color = 0;
        if (callback != nullptr) {
            // The callback gets the row's look as a number: 3 disabled, 2 selected, 1 hot, 0
            // plain. The first match wins, so a disabled selected row reports 3.
            const int state = !IsEnabled() ? 3 : IsSelected() ? 2 : IsHot() ? 1 : 0;
            text = callback->GetItemText(this, m_item.index, i);
            color = callback->GetItemTextColor(this, m_item.index, i, state);
        } else {
            text = GetColumnText(i);
            if (IsResourceText()) text = CResourceRegistry::GetInstance()->GetText(text.GetData());
            color = GetColumnTextColor(i);
            // The column's own colour shows only on a plain row; the hot, selected and disabled
            // colours below replace it.
            if (color == 0) color = info->textColor;
            if (IsHot()) color = info->hotTextColor;
            if (IsSelected()) color = info->selectedTextColor;
            if (!IsEnabled()) color = info->disabledTextColor;
        }
        DrawRowCellText(hDC, m_pManager, cell, text, color, info->font, info->textStyle, info->showHtml, m_links);
    }
    m_links.ClearUnused();
}

}  // namespace SkinUI
