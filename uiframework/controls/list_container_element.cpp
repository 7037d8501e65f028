/*
 * A list row that is itself a horizontal layout, so its cells are ordinary child controls. Its
 * link to the list, its index and its selection sit in m_item, which the shared list item helpers
 * read and change. SetPos moves the row into a grid cell where that applies, lets the base lay out
 * the children, then pulls them under the header's columns. Events pass through the pointer helper
 * first, then the row's own cases, and what remains goes to the list.
 */
#include "uiframework/controls/list_container_element.h"

#include <cwchar>

#include "uiframework/controls/list_item_background.h"
#include "uiframework/core/paint/paint_manager.h"

namespace SkinUI {

CListContainerElementUI::CListContainerElementUI() = default;

const wchar_t* CListContainerElementUI::GetClass() const { return L"ListContainerElementUI"; }

void* CListContainerElementUI::GetInterface(const wchar_t* name) {
    // The cast must come before the conversion to void*: with several bases the interface may sit
    // at another address than the object, and the caller can only cast back to the type asked for.
    if (name != nullptr && ::_wcsicmp(name, L"ListItem") == 0) return static_cast<IListItemUI*>(this);
    if (name != nullptr && ::_wcsicmp(name, L"ListContainerElement") == 0)
        return static_cast<CListContainerElementUI*>(this);
    return CHorizontalLayoutUI::GetInterface(name);
}

// Asks for the Return key, which HandleEvent turns into an activation.
UINT CListContainerElementUI::GetInputFlags() { return kInputWantReturn; }

// The notification goes out only if the base accepts the activation.
bool CListContainerElementUI::Activate() {
    if (!CControlUI::Activate()) return false;
    if (m_pManager != nullptr) m_pManager->SendNotify(this, L"itemactivate");
    return true;
}

void CListContainerElementUI::SetPos(RECT rc, bool needInvalidate) {
    const int width = GetFixedWidth();
    if (m_item.owner != nullptr && m_item.owner->GetListType() == ListTypeList && width > 0 && m_item.index >= 0) {
        // Needs rows of equal height with no padding between them. Row 7 of height 20, three
        // across, was stacked at 140; the shift is (7 - 2) * 20 = 100, so it lands at 40 in column
        // 1. When the body scrolls it passes the cell itself, one item wide: perRow is then 1,
        // shift and column are 0, and the row is not moved twice.
        const int perRow = (rc.right - rc.left) / width;
        if (perRow >= 1) {
            // The body stacked the rows one under the other; row index/perRow
            // of the grid starts where the body put row index/perRow.
            const int height = rc.bottom - rc.top;
            const int shift = (m_item.index - m_item.index / perRow) * height;
            rc.left += width * (m_item.index % perRow);
            rc.right = rc.left + width;
            rc.top -= shift;
            rc.bottom -= shift;
        }
    }
    CHorizontalLayoutUI::SetPos(rc, needInvalidate);
    // Must follow the base layout, which would otherwise overwrite the edges set here.
    AlignChildrenToHeader();
}

// Child i takes the left and right edges of header item i and keeps its top and bottom. The edges
// are read from the header items themselves, so those have to be moved before the rows.
void CListContainerElementUI::AlignChildrenToHeader() {
    if (m_item.owner == nullptr || m_item.ownerList == nullptr) return;
    const int type = m_item.owner->GetListType();
    if (type != ListTypeList && type != ListTypeTree) return;
    CContainerUI* header = m_item.ownerList->GetHeader();
    if (header == nullptr || !header->IsVisible()) return;
    for (int i = 0; i < m_items.GetSize(); ++i) {
        CControlUI* column = header->GetItemAt(i);
        // Children beyond the last header item keep the place the layout gave them.
        if (column == nullptr) break;
        const RECT& edges = column->GetPos();
        // Both edges at 0 mean the column has no place yet; using them would squeeze the child to
        // no width.
        if (edges.left == 0 && edges.right == 0) continue;
        CControlUI* child = GetItemAt(i);
        RECT rc = child->GetPos();
        rc.left = edges.left;
        rc.right = edges.right;
        child->SetPos(rc, false);
    }
}

void CListContainerElementUI::SetVisible(bool visible) {
    CHorizontalLayoutUI::SetVisible(visible);
    if (!visible) OnListItemHidden(this, m_item);
}

void CListContainerElementUI::SetEnabled(bool enable) {
    CHorizontalLayoutUI::SetEnabled(enable);
    // Asks IsEnabled instead of trusting the argument, so the flags go whenever the row ends up
    // disabled.
    if (!IsEnabled()) m_item.flags = 0;
}

// A row without a list uses the plain control's handling and skips that of the container bases.
void CListContainerElementUI::PassToOwner(TControlEvent& event) {
    if (m_item.owner != nullptr)
        m_item.owner->HandleEvent(event);
    else
        CControlUI::HandleEvent(event);
}

void CListContainerElementUI::HandleEvent(TControlEvent& event) {
    if (!IsMouseEnabled() && IsMouseEvent(event.type)) {
        if (m_item.owner != nullptr)
            m_item.owner->HandleEvent(event);
        else
            CHorizontalLayoutUI::HandleEvent(event);
        return;
    }
    // Runs before the switch, so an event the helper consumes never reaches the cases below.
    if (HandleListItemPointerEvent(this, this, m_item, event)) return;
    switch (event.type) {
    case EventDblClick:
        if (IsEnabled()) {
            Activate();
            Invalidate();
        }
        // A double click ends here even on a disabled row; it is not passed to the list.
        return;
    case EventKeyDown:
        if (IsEnabled() && event.key == VK_RETURN) {
            Activate();
            Invalidate();
            return;
        }
        // Other keys, and Return on a disabled row, go on to the list, which moves the selection
        // with them.
        break;
    case EventTimer:
        if (m_pManager != nullptr) m_pManager->SendNotify(this, L"timer", event.wParam, event.lParam);
        // Timers stay with the row, whether or not a manager was there to notify.
        return;
    case EventContextMenu:
        if (IsContextMenuEnabled()) {
            if (m_pManager != nullptr) m_pManager->SendNotify(this, L"menu", event.wParam, event.lParam);
            return;
        }
        break;
    default:
        break;
    }
    PassToOwner(event);
}

void CListContainerElementUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    // Any value selects: the key's presence is what counts.
    if (::_wcsicmp(name, L"selected") == 0) {
        Select(true);
        return;
    }
    CHorizontalLayoutUI::SetAttribute(name, value);
}

bool CListContainerElementUI::PaintContent(HDC hDC, const RECT& rcPaint, CControlUI* stopControl) {
    // The background goes first so the children are painted over it.
    DrawItemBk(hDC, m_rcItem);
    return CHorizontalLayoutUI::PaintContent(hDC, rcPaint, stopControl);
}

int CListContainerElementUI::GetIndex() const { return m_item.index; }
void CListContainerElementUI::SetIndex(int index) { m_item.index = index; }
IListOwnerUI* CListContainerElementUI::GetOwner() { return m_item.owner; }
void CListContainerElementUI::SetOwner(CControlUI* owner) { SetListItemOwner(m_item, owner); }
bool CListContainerElementUI::IsSelected() const { return m_item.selected; }
bool CListContainerElementUI::Select(bool select) { return SelectListItem(this, m_item, select); }
bool CListContainerElementUI::SelectMulti(bool select) { return SelectMultiListItem(this, m_item, select); }
// This kind of row does not expand: the state is always false and Expand refuses either request.
bool CListContainerElementUI::IsExpanded() const { return false; }
bool CListContainerElementUI::Expand(bool expand) {
    (void)expand;
    return false;
}
// Left empty because the children paint the cells' content.
void CListContainerElementUI::DrawItemText(HDC hDC, const RECT& rcItem) {
    (void)hDC;
    (void)rcItem;
}

void CListContainerElementUI::DrawItemBk(HDC hDC, const RECT& rcItem) {
    DrawListItemBackground(hDC, this, m_item, rcItem);
}

}  // namespace SkinUI
