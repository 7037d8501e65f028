/*
 * Narrows the general list to menu items and sizes it for a popup window. Calls that take a
 * control or an index first ask for the "MenuElement" interface and refuse anything without it,
 * returning false or -1, before passing on to CListUI. Sizing lets each visible item estimate
 * itself and then makes them equally wide, while a submenu copies its look from another menu so
 * that both appear alike.
 */
#include "uiframework/controls/menu.h"

#include <cwchar>

#include "uiframework/controls/list_header.h"
#include "uiframework/controls/menu_element.h"
#include "uiframework/core/controls/layout_math.h"
#include "uiframework/core/paint/paint_manager.h"

namespace SkinUI {

namespace {

CMenuElementUI* MenuItemOf(CControlUI* control) {
    // The cast from void* is valid because CMenuElementUI::GetInterface returns exactly a
    // CMenuElementUI pointer for this name.
    return control != nullptr ? static_cast<CMenuElementUI*>(control->GetInterface(L"MenuElement")) : nullptr;
}

}  // namespace

CMenuUI::CMenuUI() : m_pWindow(nullptr) {
    // A menu has no columns to head.
    m_pHeader->SetVisible(false);
}

const wchar_t* CMenuUI::GetClass() const { return L"MenuUI"; }

void* CMenuUI::GetInterface(const wchar_t* name) {
    if (name != nullptr && ::_wcsicmp(name, L"Menu") == 0) return static_cast<CMenuUI*>(this);
    return CListUI::GetInterface(name);
}

int CMenuUI::GetItemIndex(CControlUI* control) const {
    if (MenuItemOf(control) == nullptr) return -1;
    return CListUI::GetItemIndex(control);
}

bool CMenuUI::SetItemIndex(CControlUI* control, int newIndex) {
    if (MenuItemOf(control) == nullptr) return false;
    return CListUI::SetItemIndex(control, newIndex);
}

bool CMenuUI::Add(CControlUI* control) {
    if (MenuItemOf(control) == nullptr) return false;
    return CListUI::Add(control);
}

bool CMenuUI::AddAt(CControlUI* control, int index) {
    if (MenuItemOf(control) == nullptr) return false;
    return CListUI::AddAt(control, index);
}

bool CMenuUI::Remove(CControlUI* control) {
    CMenuElementUI* item = MenuItemOf(control);
    if (item == nullptr) return false;
    item->HideSubItems();
    return CListUI::Remove(control);
}

bool CMenuUI::RemoveAt(int index) {
    CMenuElementUI* item = MenuItemOf(GetItemAt(index));
    // An index that yields no item gives null here and is refused like a foreign control.
    if (item == nullptr) return false;
    item->HideSubItems();
    return CListUI::RemoveAt(index);
}

// The first pass lets the items measure themselves, the second evens out their widths. Hidden
// items take part in neither. The returned size is in scaled pixels.
SIZE CMenuUI::EstimateSize(SIZE available) {
    int width = 0;
    int height = 0;
    for (int i = 0; i < GetCount(); ++i) {
        CMenuElementUI* item = MenuItemOf(GetItemAt(i));
        if (item == nullptr || !item->IsVisible()) continue;
        const SIZE size = item->EstimateSize(available);
        width = MaxLength(width, size.cx);
        height += size.cy;
    }
    // Fixed widths are stored unscaled. At 150 percent, items wanting 225 and 300 pixels give a
    // menu 300 wide, and both items store 200.
    const int unscaled = m_pManager != nullptr ? m_pManager->GetDpiScaler()->ScaleBack(width) : width;
    for (int i = 0; i < GetCount(); ++i) {
        CMenuElementUI* item = MenuItemOf(GetItemAt(i));
        if (item != nullptr && item->IsVisible()) item->SetFixedWidth(unscaled);
    }
    return {width, height};
}

bool CMenuUI::PaintContent(HDC hDC, const RECT& rcPaint, CControlUI* stopControl) {
    // The border is painted whatever the list returns, and the list's result is passed on
    // unchanged.
    const bool result = CListUI::PaintContent(hDC, rcPaint, stopControl);
    PaintBorder(hDC);
    return result;
}

void CMenuUI::CopyLookFrom(const CMenuUI& menu) {
    SetBkColor(menu.GetBkColor());
    SetBkColor2(menu.GetBkColor2());
    SetBkColor3(menu.GetBkColor3());
    SetBkImage(menu.GetBkImage().GetData());
    SetBorderColor(menu.GetBorderColor());
    SetFocusBorderColor(menu.m_dwFocusBorderColor);
    SetBorderStyle(menu.m_nBorderStyle);
    SetBorderSize(menu.m_nBorderSize);
    SetBorderSizes(menu.m_rcBorderSizes);
    SetBorderRound(menu.m_szBorderRound);
    SetInset(menu.m_rcInset);
    // Columns are the submenu's own, from its own layout.
    const int columns = m_ListInfo.columnCount;
    // The assignment replaces the whole structure, so the column count has to be saved before it
    // and restored after it.
    m_ListInfo = menu.m_ListInfo;
    m_ListInfo.columnCount = columns;
}

}  // namespace SkinUI
