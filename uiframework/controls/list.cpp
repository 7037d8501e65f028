// The list: its parts, the routing of its children, its layout and attributes.
#include "uiframework/controls/list.h"

#include <cwchar>

#include "uiframework/controls/list_body.h"
#include "uiframework/controls/list_header.h"
#include "uiframework/controls/list_info_attributes.h"
#include "uiframework/core/base/number_list.h"
#include "uiframework/core/controls/layout_math.h"
#include "uiframework/core/controls/scroll_bar.h"
#include "uiframework/core/paint/paint_manager.h"

namespace SkinUI {

namespace {

bool Is(const wchar_t* name, const wchar_t* key) { return ::_wcsicmp(name, key) == 0; }
bool ReadBool(const wchar_t* value) { return ::_wcsicmp(value, L"true") == 0; }

// Two kinds of control count as a column, and the list routes both to its header instead of its
// body.
bool IsHeaderItem(CControlUI* control) {
    return control->GetInterface(L"ListHeaderItem") != nullptr ||
           control->GetInterface(L"ListContainerHeaderItem") != nullptr;
}

// The returned void* is taken as an IListItemUI pointer, so a row class must answer "ListItem"
// with exactly that base; any other pointer type would be misread. Null in gives null out, which
// lets callers pass a failed lookup directly.
IListItemUI* ListItemOf(CControlUI* control) {
    return control != nullptr ? static_cast<IListItemUI*>(control->GetInterface(L"ListItem")) : nullptr;
}

// Scroll attributes the body carries for the list.
const wchar_t* const kBodyAttributes[] = {L"vscrollbar", L"hscrollbar", L"vscrollbarstyle", L"hscrollbarstyle",
                                          L"childpadding"};

}  // namespace

CListUI::CListUI()
    : m_bFixedScrollBar(false),
      m_bScrollSelect(false),
      m_iCurSel(-1),
      m_bMultiSel(false),
      m_iExpandedItem(-1),
      m_pCallback(nullptr),
      m_pBody(nullptr),
      m_pHeader(nullptr),
      m_iSelecting(-1),
      m_iEnsureVisiblePending(-1) {
    m_pBody = new CListBodyUI(this);
    m_pHeader = new CListHeaderUI;
    // The base class's Add is named on purpose: CListUI::Add would refuse this header, because
    // m_pHeader already points at it. Adding the header first puts it at index 0, above the body.
    CVerticalLayoutUI::Add(m_pHeader);
    CVerticalLayoutUI::Add(m_pBody);

    m_ListInfo.columnCount = 0;
    m_ListInfo.font = -1;
    m_ListInfo.textStyle = DT_VCENTER | DT_SINGLELINE;
    SetDefaultListInfoColors(m_ListInfo);
}

const wchar_t* CListUI::GetClass() const { return L"ListUI"; }

// Each name returns the pointer of a different base, and with several bases these addresses can
// differ. A caller must cast the void* back to the very type it asked for.
void* CListUI::GetInterface(const wchar_t* name) {
    if (name == nullptr) return nullptr;
    if (::_wcsicmp(name, L"List") == 0) return static_cast<CListUI*>(this);
    if (::_wcsicmp(name, L"IList") == 0) return static_cast<IListUI*>(this);
    if (::_wcsicmp(name, L"IListOwner") == 0) return static_cast<IListOwnerUI*>(this);
    return CVerticalLayoutUI::GetInterface(name);
}

UINT CListUI::GetInputFlags() { return InputTabStop; }

CContainerUI* CListUI::GetHeader() const { return m_pHeader; }
CContainerUI* CListUI::GetBody() const { return m_pBody; }
IListTextCallback* CListUI::GetTextCallback() const { return m_pCallback; }
void CListUI::SetTextCallback(IListTextCallback* callback) { m_pCallback = callback; }
int CListUI::GetListType() { return ListTypeList; }
TListInfo* CListUI::GetListInfo() { return &m_ListInfo; }

// The plain list has no in-place editing: no column accepts it and both editor getters return
// null, so callers have to test the pointer before using it.
bool CListUI::IsColumnEditable(int column) {
    (void)column;
    return false;
}
CRichEditUI* CListUI::GetInPlaceEdit() { return nullptr; }
bool CListUI::IsColumnComboable(int column) {
    (void)column;
    return false;
}
CComboBoxUI* CListUI::GetInPlaceCombo() { return nullptr; }

IListItemUI* CListUI::ListItemAt(int index) const { return ListItemOf(m_pBody->GetItemAt(index)); }

// Each row stores its own index, which has to equal its position in the body. Whatever shifts rows
// calls this for the range it touched, both ends included; an empty range, with first above last,
// does nothing.
void CListUI::RenumberItems(int first, int last) {
    for (int i = first; i <= last; ++i) {
        if (IListItemUI* item = ListItemAt(i)) item->SetIndex(i);
    }
}

// ---- children --------------------------------------------------------------

CControlUI* CListUI::GetItemAt(int index) const { return m_pBody->GetItemAt(index); }
// Counts and indexes of the list mean rows in the body; the header and its columns are not
// included.
int CListUI::GetCount() const { return m_pBody->GetCount(); }

// The result belongs to one of three numberings: a header's place among the list's direct
// children, a column's place in the header, or a row's place in the body. An index is therefore
// only meaningful together with the kind of control.
int CListUI::GetItemIndex(CControlUI* control) const {
    if (control == nullptr) return -1;
    if (control->GetInterface(L"ListHeader") != nullptr) return m_items.Find(control);
    if (IsHeaderItem(control)) return m_pHeader->GetItemIndex(control);
    return m_pBody->GetItemIndex(control);
}

// Children are sorted by kind: a header replaces the empty default one, a column goes into the
// header, a row into the body, and anything else becomes a direct child of the list beside those
// two.
bool CListUI::Add(CControlUI* control) {
    if (control == nullptr) return false;
    if (CListHeaderUI* header = static_cast<CListHeaderUI*>(control->GetInterface(L"ListHeader"))) {
        if (header == m_pHeader) return false;
        // A header whose columns are already in place is not thrown away.
        if (m_pHeader->GetCount() > 0) return false;
        // The old header leaves first, and the new one goes in at index 0 so that it stays above
        // the body.
        CVerticalLayoutUI::Remove(m_pHeader);
        m_pHeader = header;
        if (!CVerticalLayoutUI::AddAt(header, 0)) return false;
        // The count is capped because the column rectangles sit in an array of kMaxColumns
        // entries; further columns stay in the header but get no rectangle for the rows.
        m_ListInfo.columnCount = MinLength(header->GetCount(), TListInfo::kMaxColumns);
        return true;
    }
    if (IsHeaderItem(control)) {
        if (!m_pHeader->Add(control)) return false;
        m_ListInfo.columnCount = MinLength(m_pHeader->GetCount(), TListInfo::kMaxColumns);
        return true;
    }
    if (IListItemUI* item = ListItemOf(control)) {
        item->SetOwner(this);
        // The row goes to the end, so its index is the count before it is added: with three rows
        // present it becomes 3.
        item->SetIndex(m_pBody->GetCount());
        return m_pBody->Add(control);
    }
    return CVerticalLayoutUI::Add(control);
}

// The index counts columns for a column and rows for a row; for a header it is ignored, since the
// header's place is fixed. The remembered row indexes are corrected only after the body has
// accepted the control.
bool CListUI::AddAt(CControlUI* control, int index) {
    if (control == nullptr) return false;
    if (control->GetInterface(L"ListHeader") != nullptr) return Add(control);
    if (IsHeaderItem(control)) {
        if (!m_pHeader->AddAt(control, index)) return false;
        m_ListInfo.columnCount = MinLength(m_pHeader->GetCount(), TListInfo::kMaxColumns);
        return true;
    }
    if (!m_pBody->AddAt(control, index)) return false;
    if (IListItemUI* item = ListItemOf(control)) {
        item->SetOwner(this);
        item->SetIndex(index);
    }
    // The new row already has its index; only the rows behind it need a new one.
    RenumberItems(index + 1, m_pBody->GetCount() - 1);
    // The rows from the index on moved down by one, the selected ones too.
    if (m_iCurSel >= index) ++m_iCurSel;
    // With rows 2 and 4 selected, an insertion at 3 leaves 2 alone and turns 4 into 5, so the same
    // rows stay selected.
    for (int& selected : m_aSelItems)
        if (selected >= index) ++selected;
    if (m_iExpandedItem >= index) ++m_iExpandedItem;
    return true;
}

bool CListUI::Remove(CControlUI* control) {
    if (control == nullptr) return false;
    if (control->GetInterface(L"ListHeader") != nullptr) {
        if (control != m_pHeader) return CVerticalLayoutUI::Remove(control);
        return false;  // the list always has a header to route columns to
    }
    if (IsHeaderItem(control)) {
        if (!m_pHeader->Remove(control)) return false;
        m_ListInfo.columnCount = MinLength(m_pHeader->GetCount(), TListInfo::kMaxColumns);
        return true;
    }
    const int index = m_pBody->GetItemIndex(control);
    // A control that is not in the body may still be a direct child of the list, where Add puts
    // whatever is no header, column or row.
    if (index < 0) return CVerticalLayoutUI::Remove(control);
    return CListUI::RemoveAt(index);
}

// The body drops the row first, then the stored indexes are corrected, and only then may a new row
// be selected. SelectItem works with indexes, so calling it earlier would mix old and new
// numbering.
bool CListUI::RemoveAt(int index) {
    CControlUI* control = m_pBody->GetItemAt(index);
    if (control == nullptr) return false;
    // A removed row that outlives the removal (delayed deletion) no longer
    // reports here.
    if (IListItemUI* item = ListItemOf(control)) item->SetOwner(nullptr);
    if (!m_pBody->RemoveAt(index)) return false;
    RenumberItems(index, m_pBody->GetCount() - 1);

    // The removed row leaves the selection; the rows after it move up.
    std::vector<int> kept;
    for (int selected : m_aSelItems) {
        if (selected == index) continue;
        // Removing row 3 from a selection of 1, 3 and 5 leaves 1 and 4.
        kept.push_back(selected > index ? selected - 1 : selected);
    }
    m_aSelItems.swap(kept);
    if (m_iExpandedItem == index)
        m_iExpandedItem = -1;
    else if (m_iExpandedItem > index)
        --m_iExpandedItem;
    if (index == m_iCurSel) {
        // The current row is gone, so the index is cleared before the search; if no selectable row
        // is found, the list is left with no current row.
        m_iCurSel = -1;
        // The nearest selectable row before the removed one (the first one
        // when there is none before it).
        const int next = FindSelectableItem(index - 1, false);
        if (next >= 0) SelectItem(next, false);
    } else if (index < m_iCurSel) {
        --m_iCurSel;
    }
    return true;
}

// The header and its columns stay; only the rows go. The owners are cleared while the rows can
// still be reached through the body, so a row whose deletion is delayed no longer reports to this
// list.
void CListUI::RemoveAll() {
    m_iCurSel = -1;
    m_iEnsureVisiblePending = -1;
    m_iExpandedItem = -1;
    m_aSelItems.clear();
    for (int i = 0; i < m_pBody->GetCount(); ++i) {
        if (IListItemUI* item = ListItemAt(i)) item->SetOwner(nullptr);
    }
    m_pBody->RemoveAll();
}

bool CListUI::SetItemIndex(CControlUI* control, int newIndex) {
    if (control == nullptr) return false;
    if (control->GetInterface(L"ListHeader") != nullptr) return CVerticalLayoutUI::SetItemIndex(control, newIndex);
    if (IsHeaderItem(control)) return m_pHeader->SetItemIndex(control, newIndex);
    const int oldIndex = m_pBody->GetItemIndex(control);
    if (oldIndex < 0) return false;
    if (oldIndex == newIndex) return true;
    // The current row is remembered by pointer before the move and looked up again afterwards, so
    // the selection follows the row and not the position.
    CControlUI* current = m_pBody->GetItemAt(m_iCurSel);
    if (!m_pBody->SetItemIndex(control, newIndex)) return false;
    // Only the rows between the old and the new place have shifted; those outside that range keep
    // their index.
    RenumberItems(MinLength(oldIndex, newIndex), MaxLength(oldIndex, newIndex));
    // Each remembered index follows its row.
    auto moved = [oldIndex, newIndex](int i) {
        // Moving row 1 to place 3 maps 1 to 3, 2 to 1 and 3 to 2, while 0 and 4 stay. Moving 3 to
        // 1 maps 3 to 1, 1 to 2 and 2 to 3.
        if (i == oldIndex) return newIndex;
        if (oldIndex < newIndex && i > oldIndex && i <= newIndex) return i - 1;
        if (newIndex < oldIndex && i >= newIndex && i < oldIndex) return i + 1;
        return i;
    };
    for (int& selected : m_aSelItems) selected = moved(selected);
    if (m_iExpandedItem >= 0) m_iExpandedItem = moved(m_iExpandedItem);
    if (current != nullptr) m_iCurSel = m_pBody->GetItemIndex(current);
    return true;
}

// ---- the body's scrolling ----------------------------------------------------

void CListUI::SetChildPadding(int padding) { m_pBody->SetChildPadding(padding); }
// The list's scrolling calls go to the body, which holds the rows. The header is the body's
// sibling, so scrolling the rows does not carry it along.
bool CListUI::IsDelayedDestroy() const { return m_pBody->IsDelayedDestroy(); }
void CListUI::SetDelayedDestroy(bool delayed) { m_pBody->SetDelayedDestroy(delayed); }
int CListUI::FindSelectableItem(int index, bool forward) const { return m_pBody->FindSelectableItem(index, forward); }
SIZE CListUI::GetScrollPos() const { return m_pBody->GetScrollPos(); }
SIZE CListUI::GetScrollRange() const { return m_pBody->GetScrollRange(); }
void CListUI::SetScrollPos(SIZE pos, bool notify) { m_pBody->SetScrollPos(pos, notify); }
void CListUI::LineUp() { m_pBody->LineUp(); }
void CListUI::LineDown() { m_pBody->LineDown(); }
void CListUI::PageUp() { m_pBody->PageUp(); }
void CListUI::PageDown() { m_pBody->PageDown(); }
void CListUI::ScrollToTop() { m_pBody->ScrollToTop(); }
void CListUI::ScrollToBottom() { m_pBody->ScrollToBottom(); }
void CListUI::LineLeft() { m_pBody->LineLeft(); }
void CListUI::LineRight() { m_pBody->LineRight(); }
void CListUI::PageLeft() { m_pBody->PageLeft(); }
void CListUI::PageRight() { m_pBody->PageRight(); }
void CListUI::ScrollToLeft() { m_pBody->ScrollToLeft(); }
void CListUI::ScrollToRight() { m_pBody->ScrollToRight(); }
void CListUI::EnableScrollBar(bool enableVertical, bool enableHorizontal) {
    m_pBody->EnableScrollBar(enableVertical, enableHorizontal);
}
CScrollBarUI* CListUI::GetVerticalScrollBar() const { return m_pBody->GetVerticalScrollBar(); }
CScrollBarUI* CListUI::GetHorizontalScrollBar() const { return m_pBody->GetHorizontalScrollBar(); }

// Scrolls by the smallest distance that brings the row into view. Nothing happens while the list
// has no current row, whichever index is passed.
void CListUI::EnsureVisible(int index) {
    if (m_iCurSel < 0) return;
    CControlUI* row = m_pBody->GetItemAt(index);
    if (row == nullptr) return;
    // A row not placed yet (just added, or moved by rows added before it)
    // has no place to judge by: it is scrolled to once the body lays out.
    if (row->IsUpdateNeeded() || m_pBody->IsUpdateNeeded()) {
        // Only the latest request is kept; an earlier one still waiting is replaced.
        m_iEnsureVisiblePending = index;
        return;
    }
    const RECT& body = m_pBody->GetPos();
    const RECT inset = m_pBody->GetInset();
    int top = body.top + inset.top;
    int bottom = body.bottom - inset.bottom;
    CScrollBarUI* horizontal = m_pBody->GetHorizontalScrollBar();
    // A visible horizontal scroll bar covers the bottom of the body, so its height is taken off
    // the space the rows can be seen in.
    if (horizontal != nullptr && horizontal->IsVisible()) bottom -= horizontal->GetFixedHeight();
    const RECT& rc = row->GetPos();
    if (rc.top >= top && rc.bottom < bottom) return;
    int dy = 0;
    // With the view from 100 to 300, a row starting at 80 gives -20 and a row ending at 330 gives
    // +30. A row that sticks out at both ends is aligned by its bottom, because the second test
    // overwrites the first.
    if (rc.top < top) dy = rc.top - top;
    if (rc.bottom > bottom) dy = rc.bottom - bottom;
    Scroll(0, dy);
}

void CListUI::OnBodyPlaced() {
    const int index = m_iEnsureVisiblePending;
    // The request is cleared before the call because EnsureVisible may store it again when the row
    // is still not placed. Clearing it afterwards would lose that new request.
    m_iEnsureVisiblePending = -1;
    if (index >= 0) EnsureVisible(index);
}

void CListUI::Scroll(int dx, int dy) {
    if (dx == 0 && dy == 0) return;
    SIZE pos = m_pBody->GetScrollPos();
    pos.cx += dx;
    pos.cy += dy;
    m_pBody->SetScrollPos(pos);
}

// ---- layout ------------------------------------------------------------------

void CListUI::UpdateColumns() {
    m_ListInfo.columnCount = MinLength(m_pHeader->GetCount(), TListInfo::kMaxColumns);
    const bool hidden = !m_pHeader->IsVisible();
    if (hidden) {
        // The rows still need the columns' edges: the items are laid out
        // across the list in a header of no height.
        for (int i = 0; i < m_pHeader->GetCount(); ++i) m_pHeader->GetItemAt(i)->SetInheritedVisible(true);
        m_pHeader->SetPos({m_rcItem.left, m_rcItem.top, m_rcItem.right, m_rcItem.top}, false);
    }
    for (int i = 0; i < m_ListInfo.columnCount; ++i) {
        CControlUI* item = m_pHeader->GetItemAt(i);
        // A hidden or floating column keeps its slot with an empty rectangle, so the later columns
        // do not change their number.
        if (item->IsVisible() && !item->IsFloat())
            m_ListInfo.columns[i] = item->GetPos();
        else
            ::SetRectEmpty(&m_ListInfo.columns[i]);
    }
    if (hidden) {
        // The columns were made visible only for the measuring above and must not stay so under a
        // hidden header.
        for (int i = 0; i < m_pHeader->GetCount(); ++i) m_pHeader->GetItemAt(i)->SetInheritedVisible(false);
    }
}

void CListUI::SetPos(RECT rc, bool needInvalidate) {
    // The base class places header and body, and the columns have their new edges only after that.
    // UpdateColumns has to come between this call and the second layout of the body.
    CVerticalLayoutUI::SetPos(rc, needInvalidate);
    UpdateColumns();
    // The rows again, now under the columns' new edges.
    m_pBody->SetPos(m_pBody->GetPos(), needInvalidate);
}

void CListUI::Move(int dx, int dy, bool needInvalidate) {
    CVerticalLayoutUI::Move(dx, dy, needInvalidate);
    if (!m_pHeader->IsVisible()) m_pHeader->Move(dx, dy, false);
    // The column rectangles are positions in the same coordinates as the list's own rectangle, so
    // moving the list makes the stored ones stale even though no width changed.
    UpdateColumns();
}

void CListUI::SetFixedScrollBar(bool fixed) {
    m_bFixedScrollBar = fixed;
    Invalidate();
}

// ---- attributes --------------------------------------------------------------

void CListUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    if (Is(name, L"header")) {
        // Only "hidden", in any case, hides the header; any other value shows it.
        m_pHeader->SetVisible(::_wcsicmp(value, L"hidden") != 0);
        return;
    }
    if (Is(name, L"headerbkimage")) {
        m_pHeader->SetBkImage(value);
        return;
    }
    if (Is(name, L"scrollselect")) {
        SetScrollSelect(ReadBool(value));
        return;
    }
    if (Is(name, L"fixedscrollbar")) {
        SetFixedScrollBar(ReadBool(value));
        return;
    }
    if (Is(name, L"multiexpanding")) {
        m_ListInfo.multiExpandable = ReadBool(value);
        return;
    }
    // The shared item attributes are tried first, and the result says how much work the change
    // needs: none, a repaint or a new layout. An unknown name falls through to the tests below.
    switch (ApplyListInfoAttribute(m_ListInfo, name, value)) {
    case ListInfoNotHandled:
        break;
    case ListInfoUnchanged:
        return;
    case ListInfoRepaint:
        Invalidate();
        return;
    case ListInfoRelayout:
        MarkForUpdate();
        return;
    }
    if (Is(name, L"itemshowrowline")) {
        m_ListInfo.showRowLine = ReadBool(value);
        Invalidate();
        return;
    }
    if (Is(name, L"itemshowcolumnline")) {
        m_ListInfo.showColumnLine = ReadBool(value);
        Invalidate();
        return;
    }
    // These two compare key and value with case.
    if (::wcscmp(name, L"multiselect") == 0) {
        SetMultiSelect(::wcscmp(value, L"true") == 0);
        return;
    }
    if (::wcscmp(name, L"itemrselected") == 0) {
        const bool on = ::wcscmp(value, L"true") == 0;
        // A new layout is requested only when the setting really changes.
        if (m_ListInfo.rightButtonSelects != on) {
            m_ListInfo.rightButtonSelects = on;
            MarkForUpdate();
        }
        return;
    }
    for (const wchar_t* key : kBodyAttributes) {
        // These settings concern the part that scrolls, so they go to the body; applied to the
        // list itself they would affect the layout that holds header and body.
        if (Is(name, key)) {
            m_pBody->SetAttribute(name, value);
            return;
        }
    }
    CVerticalLayoutUI::SetAttribute(name, value);
}

}  // namespace SkinUI
