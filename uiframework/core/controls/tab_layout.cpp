/*
 * Shows one child of a container at a time as the selected page and keeps m_iCurSel, the index of
 * that page or -1, in step as pages are added, removed and moved. The adding methods hide each
 * page that does not become the selection, and SelectItem switches visibility, lays out the new
 * page, moves the focus and sends "tabselect". SetPos gives the area to the selected page alone,
 * so a page must be laid out again when it is shown.
 */
#include "uiframework/core/controls/tab_layout.h"

#include "uiframework/core/controls/layout_math.h"
#include "uiframework/core/paint/paint_manager.h"

namespace SkinUI {

CTabLayoutUI::CTabLayoutUI() : m_iCurSel(-1) {}

const wchar_t* CTabLayoutUI::GetClass() const { return L"TabLayoutUI"; }

void* CTabLayoutUI::GetInterface(const wchar_t* name) {
    if (::lstrcmpiW(name, L"TabLayout") == 0) return static_cast<CTabLayoutUI*>(this);
    return CContainerUI::GetInterface(name);
}

bool CTabLayoutUI::Add(CControlUI* control) {
    if (!CContainerUI::Add(control)) return false;
    // The first visible control added while nothing is selected becomes the page; later ones are
    // hidden.
    if (m_iCurSel == -1 && control->IsVisible())
        m_iCurSel = GetItemIndex(control);
    else
        control->SetVisible(false);
    return true;
}

bool CTabLayoutUI::AddAt(CControlUI* control, int index) {
    if (!CContainerUI::AddAt(control, index)) return false;
    if (m_iCurSel == -1 && control->IsVisible()) {
        m_iCurSel = index;
    } else {
        control->SetVisible(false);
        // A page inserted at or before the selected one pushes it back: with page 2 selected,
        // inserting at 1 makes it 3.
        if (m_iCurSel != -1 && index <= m_iCurSel) ++m_iCurSel;
    }
    return true;
}

bool CTabLayoutUI::Remove(CControlUI* control) {
    // The index has to be read before the base class takes the control out of the list.
    const int index = GetItemIndex(control);
    if (!CContainerUI::Remove(control)) return false;
    // Removing the selected page shows the first remaining one, without a "tabselect"
    // notification. Removing an earlier page only shifts the index, from 2 to 1 for example.
    if (index == m_iCurSel) {
        if (GetCount() > 0) {
            m_iCurSel = 0;
            GetItemAt(0)->SetVisible(true);
        } else {
            m_iCurSel = -1;
        }
        MarkParentForUpdate();
    } else if (index < m_iCurSel) {
        --m_iCurSel;
    }
    return true;
}

// Removal by index goes through the page bookkeeping too, so the selection
// never points past the pages or at a page that moved.
bool CTabLayoutUI::RemoveAt(int index) {
    CControlUI* control = GetItemAt(index);
    if (control == nullptr) return false;
    return Remove(control);
}

void CTabLayoutUI::RemoveAll() {
    m_iCurSel = -1;
    CContainerUI::RemoveAll();
    MarkParentForUpdate();
}

// Moving pages keeps the same page selected.
bool CTabLayoutUI::SetItemIndex(CControlUI* control, int newIndex) {
    // Remembers the page itself, since its index may change in the move, and looks the index up
    // again afterwards.
    CControlUI* selected = GetItemAt(m_iCurSel);
    if (!CContainerUI::SetItemIndex(control, newIndex)) return false;
    if (selected != nullptr) m_iCurSel = GetItemIndex(selected);
    return true;
}

bool CTabLayoutUI::SelectItem(CControlUI* control) {
    const int index = GetItemIndex(control);
    if (index < 0) return false;
    return SelectItem(index);
}

bool CTabLayoutUI::SelectItem(int index) {
    if (index < 0 || index >= GetCount()) return false;
    // Selecting the current page again succeeds without a new layout, focus change or
    // notification.
    if (index == m_iCurSel) return true;
    const int old = m_iCurSel;
    m_iCurSel = index;
    for (int i = 0; i < GetCount(); ++i) {
        CControlUI* child = GetItemAt(i);
        if (i != index) {
            child->SetVisible(false);
            continue;
        }
        child->SetVisible(true);
        child->SetFocus();
    }
    // The new page was skipped by earlier layouts while hidden, so it needs its rectangle now.
    SetPos(m_rcItem, true);
    MarkParentForUpdate();
    if (m_pManager != nullptr) {
        m_pManager->FocusNextTabStop(true);
        // Carries the new index and the old one, which is -1 when nothing was selected before.
        m_pManager->SendNotify(this, L"tabselect", static_cast<WPARAM>(m_iCurSel), static_cast<LPARAM>(old), false);
    }
    return true;
}

void CTabLayoutUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    // Text that is not a number converts to 0 and selects the first page. An index without a page
    // changes nothing.
    if (::lstrcmpiW(name, L"selectedid") == 0) SelectItem(_wtoi(value));
    CContainerUI::SetAttribute(name, value);
}

void CTabLayoutUI::SetPos(RECT rc, bool needInvalidate) {
    CControlUI::SetPos(rc, needInvalidate);
    rc = GetInsetRect();
    for (int i = 0; i < GetCount(); ++i) {
        CControlUI* child = GetItemAt(i);
        if (!child->IsVisible()) continue;
        if (child->IsFloat()) {
            PlaceFloatChild(i);
            continue;
        }
        if (i != m_iCurSel) continue;
        const RECT pad = child->GetPadding();
        const RECT area = {rc.left + pad.left, rc.top + pad.top, rc.right - pad.right, rc.bottom - pad.bottom};
        const int areaWidth = area.right > area.left ? area.right - area.left : 0;
        const int areaHeight = area.bottom > area.top ? area.bottom - area.top : 0;
        SIZE sz = child->GetDesiredSize({areaWidth, areaHeight});
        // A desired size of 0 fills the area, and the page's own limits come last: an area 180
        // wide with a maximum of 150 gives 150, placed at the left. A larger minimum can reach
        // past the area.
        if (sz.cx == 0) sz.cx = areaWidth;
        if (sz.cy == 0) sz.cy = areaHeight;
        sz.cx = ClampLength(sz.cx, child->GetMinWidth(), child->GetMaxWidth());
        sz.cy = ClampLength(sz.cy, child->GetMinHeight(), child->GetMaxHeight());
        child->SetPos({area.left, area.top, area.left + sz.cx, area.top + sz.cy}, true);
    }
}

}  // namespace SkinUI
