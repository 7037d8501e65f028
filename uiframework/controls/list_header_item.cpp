/*
 * Binds one THeaderColumn to a container control. Events and attributes go to the shared column
 * functions first, and what they turn down goes on to CContainerUI; painting and sizing rely on
 * those functions alone.
 */
#include "uiframework/controls/list_header_item.h"

#include <cwchar>

namespace SkinUI {

namespace {

// The lower bound that a separator drag reads back through GetMinWidth.
const int kColumnMinWidth = 16;

}  // namespace

CListHeaderItemUI::CListHeaderItemUI() : m_nScale(0) { SetMinWidth(kColumnMinWidth); }

const wchar_t* CListHeaderItemUI::GetClass() const { return L"ListHeaderItemUI"; }

void* CListHeaderItemUI::GetInterface(const wchar_t* name) {
    // The result travels as void*, so the caller has to cast it to CListHeaderItemUI*.
    if (name != nullptr && ::_wcsicmp(name, L"ListHeaderItem") == 0) return static_cast<CListHeaderItemUI*>(this);
    return CContainerUI::GetInterface(name);
}

UINT CListHeaderItemUI::GetInputFlags() {
    return IsEnabled() && m_column.sepWidth != 0 ? static_cast<UINT>(InputSetCursor) : 0u;
}

void CListHeaderItemUI::SetEnabled(bool enable) {
    CContainerUI::SetEnabled(enable);
    // Drops the hot or pushed look and ends a drag; a later button up then finds no bit set and
    // changes nothing.
    if (!IsEnabled()) m_column.state = 0;
}

void CListHeaderItemUI::HandleEvent(TControlEvent& event) {
    // Mouse events of a column closed to the mouse go to its parent and leave the column state
    // untouched.
    if (!IsMouseEnabled() && IsMouseEvent(event.type)) {
        if (m_pParent != nullptr)
            m_pParent->HandleEvent(event);
        else
            CContainerUI::HandleEvent(event);
        return;
    }
    if (HandleColumnEvent(this, m_column, event, L"headerclick")) return;
    CContainerUI::HandleEvent(event);
}

void CListHeaderItemUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    if (SetColumnAttribute(this, m_column, name, value)) return;
    if (::_wcsicmp(name, L"scale") == 0)
        m_nScale = static_cast<int>(std::wcstol(value, nullptr, 10));
    else
        CContainerUI::SetAttribute(name, value);
}

SIZE CListHeaderItemUI::GetDesiredSize(SIZE available) {
    (void)available;
    return GetColumnDesiredSize(this);
}

void CListHeaderItemUI::PaintStatusImage(HDC hDC) { PaintColumnStatus(this, m_column, hDC); }

void CListHeaderItemUI::PaintText(HDC hDC) { PaintColumnText(this, m_column, hDC, m_rcItem); }

}  // namespace SkinUI
