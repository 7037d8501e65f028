// The list's selection and the keys and wheel that move it.
#include <algorithm>

#include "uiframework/controls/list.h"
#include "uiframework/controls/list_body.h"
#include "uiframework/core/paint/paint_manager.h"

namespace SkinUI {

namespace {

bool Contains(const std::vector<int>& indexes, int index) {
    return std::find(indexes.begin(), indexes.end(), index) != indexes.end();
}

void Erase(std::vector<int>& indexes, int index) {
    indexes.erase(std::remove(indexes.begin(), indexes.end(), index), indexes.end());
}

// Marks the row the list is selecting for the time of one call, so that the
// row's call back into the list is recognised as part of it.
class TSelectingScope {
public:
    // The previous value is put back at the end, so scopes may nest and an early return or
    // continue still restores the slot.
    TSelectingScope(int& slot, int index) : m_slot(slot), m_old(slot) { m_slot = index; }
    ~TSelectingScope() { m_slot = m_old; }
    TSelectingScope(const TSelectingScope&) = delete;
    TSelectingScope& operator=(const TSelectingScope&) = delete;

private:
    int& m_slot;
    int m_old;
};

}  // namespace

// The entry that was selected first. After SelectMultiItem(4) and SelectMultiItem(2) this gives 4,
// while m_iCurSel holds 2, the latest one.
int CListUI::GetCurSel() const { return m_aSelItems.empty() ? -1 : m_aSelItems.front(); }
bool CListUI::IsMultiSelect() const { return m_bMultiSel; }
int CListUI::GetSelectItemCount() const { return static_cast<int>(m_aSelItems.size()); }
int CListUI::GetExpandedItem() const { return m_iExpandedItem; }

// Replaces the whole selection with one row. The row is asked through Select(true), whose call
// back into the list is caught by the m_iSelecting test; only after it agrees are the index, the
// scroll position, the focus and the notification dealt with.
bool CListUI::SelectItem(int index, bool takeFocus) {
    // The row being selected confirms its new state: nothing more to do.
    if (index >= 0 && index == m_iSelecting) return true;
    // Remembered before anything is unselected, so that choosing the row
    // that is already current is no change and sends nothing.
    const int oldSel = m_iCurSel;
    // Runs before the index is checked, so an index without a list item, such as -1, still ends
    // with an empty selection and a false result.
    UnSelectAllItems();
    CControlUI* row = m_pBody->GetItemAt(index);
    IListItemUI* item = index >= 0 ? ListItemAt(index) : nullptr;
    if (item == nullptr) return false;
    {
        TSelectingScope scope(m_iSelecting, index);
        if (!item->Select(true)) return false;
    }
    m_iCurSel = index;
    // Keeps an index from being entered twice.
    if (!Contains(m_aSelItems, index)) m_aSelItems.push_back(index);
    EnsureVisible(index);
    if (takeFocus) row->SetFocus();
    if (m_iCurSel != oldSel && m_pManager != nullptr)
        m_pManager->SendNotify(this, L"itemselect", static_cast<WPARAM>(index), 0);
    return true;
}

// Adds a row to the selection and makes it current; without multiple selection it acts as
// SelectItem. A row that is already selected gives false and sends no second "itemselect".
bool CListUI::SelectMultiItem(int index, bool takeFocus) {
    if (!m_bMultiSel) return SelectItem(index, takeFocus);
    if (index >= 0 && index == m_iSelecting) return true;
    IListItemUI* item = index >= 0 ? ListItemAt(index) : nullptr;
    if (item == nullptr || Contains(m_aSelItems, index)) return false;
    {
        TSelectingScope scope(m_iSelecting, index);
        if (!item->SelectMulti(true)) return false;
    }
    m_iCurSel = index;
    m_aSelItems.push_back(index);
    if (takeFocus) m_pBody->GetItemAt(index)->SetFocus();
    if (m_pManager != nullptr) m_pManager->SendNotify(this, L"itemselect", static_cast<WPARAM>(index), 0);
    return true;
}

// Serves two requests. With others false it releases the row at index; with others true it
// releases the remaining selected rows and keeps index, and passing -1 spares none by index. Apart
// from a row that has already let go by itself, both need multiple selection.
bool CListUI::UnSelectItem(int index, bool others) {
    if (index >= 0 && index == m_iSelecting) return true;
    IListItemUI* item = index >= 0 ? ListItemAt(index) : nullptr;
    // A row that let go of its selection by itself (a Ctrl press on a
    // selected row) leaves the selection here too, whatever the mode.
    if (!others && item != nullptr && !item->IsSelected() && Contains(m_aSelItems, index)) {
        Erase(m_aSelItems, index);
        if (m_iCurSel == index) m_iCurSel = -1;
        return true;
    }
    if (!m_bMultiSel) return false;
    if (others) {
        // A copy, because Erase changes m_aSelItems inside the loop. An entry is erased only after
        // its row agreed to let go, so the list and the rows stay in step.
        const std::vector<int> selected = m_aSelItems;
        for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
            if (*it == index) continue;
            CControlUI* row = m_pBody->GetItemAt(*it);
            IListItemUI* other = ListItemAt(*it);
            if (row == nullptr || other == nullptr || !row->IsEnabled()) continue;
            TSelectingScope scope(m_iSelecting, *it);
            if (!other->SelectMulti(false)) continue;
            Erase(m_aSelItems, *it);
            if (m_iCurSel == *it) m_iCurSel = -1;
        }
        return true;
    }
    CControlUI* row = m_pBody->GetItemAt(index);
    if (item == nullptr || !row->IsEnabled() || !Contains(m_aSelItems, index)) return false;
    {
        TSelectingScope scope(m_iSelecting, index);
        if (!item->SelectMulti(false)) return false;
    }
    if (m_iCurSel == index) m_iCurSel = -1;
    Erase(m_aSelItems, index);
    return true;
}

// Starts from an empty selection, then takes the rows that are visible, enabled and agree.
// m_iCurSel ends on the last row taken, and no "itemselect" is sent. The selection mode is not
// tested here; the Ctrl+A key handler does that before calling.
void CListUI::SelectAllItems() {
    UnSelectAllItems();
    for (int i = 0; i < m_pBody->GetCount(); ++i) {
        CControlUI* row = m_pBody->GetItemAt(i);
        IListItemUI* item = ListItemAt(i);
        if (item == nullptr || !row->IsVisible() || !row->IsEnabled()) continue;
        TSelectingScope scope(m_iSelecting, i);
        if (!item->SelectMulti(true)) continue;
        m_aSelItems.push_back(i);
        m_iCurSel = i;
    }
}

void CListUI::UnSelectAllItems() {
    // Every selected row lets go, a disabled one too, so that no row shows
    // itself selected after the list forgot it.
    const std::vector<int> selected = m_aSelItems;
    // Emptied before the rows are told, so a row that asks the list during SelectMulti(false)
    // finds no selection left. The loop therefore runs over the copy.
    m_aSelItems.clear();
    m_iCurSel = -1;
    for (int index : selected) {
        IListItemUI* item = ListItemAt(index);
        if (item == nullptr) continue;
        TSelectingScope scope(m_iSelecting, index);
        item->SelectMulti(false);
    }
}

// Walks the selection in the order in which rows were selected, not by position. With rows
// selected as 5, 2, 7, an argument of -1 gives 5, then 5 gives 2, 2 gives 7 and 7 gives -1. An
// index that is not selected gives -1 too.
int CListUI::GetNextSelItem(int index) const {
    if (m_aSelItems.empty()) return -1;
    if (index < 0) return m_aSelItems.front();
    auto it = std::find(m_aSelItems.begin(), m_aSelItems.end(), index);
    if (it == m_aSelItems.end() || ++it == m_aSelItems.end()) return -1;
    return *it;
}

void CListUI::SetMultiSelect(bool multiSelect) {
    m_bMultiSel = multiSelect;
    // Leaving multiple selection drops everything, even when just one row was selected.
    if (!multiSelect) UnSelectAllItems();
}

bool CListUI::ExpandItem(int index, bool expand) {
    // Unless several rows may be open at once, the open one is closed first, whichever row index
    // names.
    if (m_iExpandedItem >= 0 && !m_ListInfo.multiExpandable) {
        if (IListItemUI* expanded = ListItemAt(m_iExpandedItem)) expanded->Expand(false);
        m_iExpandedItem = -1;
    }
    if (expand) {
        CControlUI* row = m_pBody->GetItemAt(index);
        IListItemUI* item = ListItemAt(index);
        if (item == nullptr || !row->IsVisible()) return false;
        // Set before the row expands, so that a row asking GetExpandedItem meanwhile already finds
        // itself; taken back when the row refuses.
        m_iExpandedItem = index;
        if (!item->Expand(true)) {
            m_iExpandedItem = -1;
            return false;
        }
    }
    MarkForUpdate();
    return true;
}

// ---- keys and wheel ------------------------------------------------------------

bool CListUI::IsInside(const CControlUI* control) const {
    // Climbs the parent chain, the list itself included. Null gives false, so focus that goes to
    // no control counts as having left the list.
    for (const CControlUI* c = control; c != nullptr; c = c->GetParent())
        if (c == this) return true;
    return false;
}

void CListUI::MoveSelectionTo(int target) {
    // FindSelectableItem's -1 must stop here: SelectItem would clear the selection before failing
    // on it.
    if (target < 0) return;
    SelectItem(target, true);
}

// Keys with their own case end here even when they change nothing; other keys go to the base
// class.
void CListUI::OnKeyDown(TControlEvent& event) {
    const int count = m_pBody->GetCount();
    switch (event.key) {
    case VK_RETURN:
        if (m_iCurSel != -1) {
            if (CControlUI* row = m_pBody->GetItemAt(m_iCurSel)) row->Activate();
        }
        return;
    case VK_PRIOR:
        m_pBody->PageUp();
        return;
    case VK_NEXT:
        m_pBody->PageDown();
        return;
    case VK_HOME:
        MoveSelectionTo(FindSelectableItem(0, false));
        return;
    case VK_END:
        MoveSelectionTo(FindSelectableItem(count - 1, false));
        return;
    case VK_UP: {
        if (m_aSelItems.empty()) return;
        // Up starts from the topmost selected row and Down from the lowest. With rows 3, 5 and 8
        // selected, Up searches from 2 and Down from 9, and the move leaves a single row selected.
        const int first = *std::min_element(m_aSelItems.begin(), m_aSelItems.end());
        // The nearest selectable row above; at the top the first selectable row.
        MoveSelectionTo(FindSelectableItem(first - 1, false));
        return;
    }
    case VK_DOWN: {
        if (m_aSelItems.empty()) return;
        const int last = *std::max_element(m_aSelItems.begin(), m_aSelItems.end());
        // With 10 rows and row 9 selected, last + 1 is 10, so the target becomes -1 and
        // MoveSelectionTo does nothing.
        int target = FindSelectableItem(last + 1, true);
        // At the bottom the selection stays where it is.
        if (last + 1 >= count) target = -1;
        MoveSelectionTo(target);
        return;
    }
    case 'A':
        // Without Ctrl, or in single selection, the key is swallowed without effect.
        if (m_bMultiSel && (CPaintManagerUI::GetModifierKeyState() & ModifierControl) != 0) SelectAllItems();
        return;
    default:
        break;
    }
    CVerticalLayoutUI::HandleEvent(event);
}

void CListUI::HandleEvent(TControlEvent& event) {
    // A list that ignores the mouse hands mouse events to its parent, and to its base class only
    // when it has no parent.
    if (!IsMouseEnabled() && IsMouseEvent(event.type)) {
        if (m_pParent != nullptr)
            m_pParent->HandleEvent(event);
        else
            CVerticalLayoutUI::HandleEvent(event);
        return;
    }
    switch (event.type) {
    case EventSetFocus:
        m_bFocused = true;
        return;
    case EventKillFocus:
        // The event names the control that takes the focus: moving from row
        // to row keeps the focus within the list.
        m_bFocused = IsInside(event.sender);
        return;
    case EventKeyDown:
        OnKeyDown(event);
        return;
    case EventScrollWheel: {
        const bool down = LOWORD(event.wParam) == SB_LINEDOWN;
        // The wheel moves the selection only in single selection; otherwise it scrolls the body.
        // With nothing selected m_iCurSel is -1, so a turn down starts searching at row 0.
        if (m_bScrollSelect && !m_bMultiSel) {
            MoveSelectionTo(down ? FindSelectableItem(m_iCurSel + 1, true) : FindSelectableItem(m_iCurSel - 1, false));
            return;
        }
        if (down)
            m_pBody->LineDown();
        else
            m_pBody->LineUp();
        return;
    }
    default:
        break;
    }
    CVerticalLayoutUI::HandleEvent(event);
}

}  // namespace SkinUI
