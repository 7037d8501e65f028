/*
 * Joins a horizontal layout with the shared column and cell-check helpers, which work on m_column
 * and m_check. Events pass through a fixed chain: the parent gets the mouse events of an item with
 * the mouse disabled, a checkable item then tries its check box, the column helper follows, and
 * the layout base gets what is left. Attributes run through a similar chain, so a key claimed
 * early does not reach the later handlers.
 */
#include "uiframework/controls/list_container_header_item.h"

#include <cwchar>

#include "uiframework/core/paint/paint_manager.h"

namespace SkinUI {

namespace {

const int kColumnMinWidth = 16;

bool ReadBool(const wchar_t* value) { return ::_wcsicmp(value, L"true") == 0; }

}  // namespace

CListContainerHeaderItemUI::CListContainerHeaderItemUI()
    : m_bEditable(false), m_bComboable(false), m_bCheckable(false) {
    SetMinWidth(kColumnMinWidth);
}

const wchar_t* CListContainerHeaderItemUI::GetClass() const { return L"ListContainerHeaderItem"; }

void* CListContainerHeaderItemUI::GetInterface(const wchar_t* name) {
    if (name != nullptr && ::_wcsicmp(name, L"ListContainerHeaderItem") == 0)
        return static_cast<CListContainerHeaderItemUI*>(this);
    return CHorizontalLayoutUI::GetInterface(name);
}

UINT CListContainerHeaderItemUI::GetInputFlags() {
    // A column with a separator width of 0 has no edge to drag, so it asks for no cursor handling,
    // just like a disabled one.
    return IsEnabled() && m_column.sepWidth != 0 ? static_cast<UINT>(InputSetCursor) : 0u;
}

void CListContainerHeaderItemUI::SetEnabled(bool enable) {
    CHorizontalLayoutUI::SetEnabled(enable);
    // Tests the resulting state, not the argument, and leaves no column state behind for when the
    // item is enabled again.
    if (!IsEnabled()) m_column.state = 0;
}

void CListContainerHeaderItemUI::HandleEvent(TControlEvent& event) {
    if (!IsMouseEnabled() && IsMouseEvent(event.type)) {
        if (m_pParent != nullptr)
            m_pParent->HandleEvent(event);
        else
            CHorizontalLayoutUI::HandleEvent(event);
        return;
    }
    if (m_bCheckable && IsEnabled()) {
        bool toggled = false;
        // The two results are independent: toggled raises the notification, consumed ends the
        // handling. Checking the third column sends index 2 in wParam and 1 in lParam, which
        // CListExUI::Notify applies to its rows.
        const bool consumed = HandleCellCheckEvent(this, m_check, event, true, toggled);
        // Only a header item in a header reports: the rows it checks are
        // that header's list's.
        if (toggled && m_pParent != nullptr && m_pManager != nullptr) {
            const int index = static_cast<IContainerUI*>(m_pParent->GetInterface(L"IContainer"))->GetItemIndex(this);
            m_pManager->SendNotify(this, L"listheaditemchecked", static_cast<WPARAM>(index),
                                   static_cast<LPARAM>(m_check.checked ? 1 : 0));
        }
        if (consumed) return;
    }
    if (HandleColumnEvent(this, m_column, event, L"listheaderclick")) return;
    CHorizontalLayoutUI::HandleEvent(event);
}

void CListContainerHeaderItemUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    if (SetColumnAttribute(this, m_column, name, value)) return;
    if (::_wcsicmp(name, L"editable") == 0)
        SetEditable(ReadBool(value));
    else if (::_wcsicmp(name, L"comboable") == 0)
        SetComboable(ReadBool(value));
    else if (::_wcsicmp(name, L"checkable") == 0)
        SetCheckable(ReadBool(value));
    else if (!SetCellCheckAttribute(this, m_check, name, value))
        CHorizontalLayoutUI::SetAttribute(name, value);
}

SIZE CListContainerHeaderItemUI::GetDesiredSize(SIZE available) {
    (void)available;
    return GetColumnDesiredSize(this);
}

void CListContainerHeaderItemUI::PaintStatusImage(HDC hDC) {
    PaintColumnStatus(this, m_column, hDC);
    if (m_bCheckable) PaintCellCheck(this, m_check, hDC);
}

void CListContainerHeaderItemUI::PaintText(HDC hDC) {
    RECT rc = m_rcItem;
    // The text gives way to the check box: with a left edge of 100 and a box width of 16 it starts
    // at 116.
    if (m_bCheckable) rc.left += m_check.width;
    PaintColumnText(this, m_column, hDC, rc, DT_SINGLELINE);
}

}  // namespace SkinUI
