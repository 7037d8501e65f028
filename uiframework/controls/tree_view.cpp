/*
 * Shows nested nodes as rows of a flat list and keeps the two in step. A node that gets a row is
 * first adopted, which hooks up its notifications and applies the tree's settings, and then its
 * children follow recursively, giving depth-first order. Notifications from a row's folder button,
 * check box or double click lead to the handlers here, which walk the child nodes to hide, show or
 * check them. Removal alternates between RemoveNode and the node's RemoveChildNode until the
 * subtree is gone, with m_nRemovingSubtree telling the outermost call from the nested ones.
 */
#include "uiframework/controls/tree_view.h"

#include <cwchar>

#include "uiframework/controls/check_box.h"
#include "uiframework/controls/list_header.h"
#include "uiframework/controls/tree_node.h"
#include "uiframework/core/base/delegate.h"
#include "uiframework/core/base/number_list.h"

namespace SkinUI {

namespace {

typedef CDelegate<CTreeViewUI, CTreeViewUI> TTreeDelegate;

bool Is(const wchar_t* name, const wchar_t* key) { return ::_wcsicmp(name, key) == 0; }

CTreeNodeUI* NodeOf(CControlUI* control) {
    return control != nullptr ? static_cast<CTreeNodeUI*>(control->GetInterface(L"TreeNode")) : nullptr;
}

// The node a part of a row (folder button, check box) belongs to.
CTreeNodeUI* NodeAbove(CControlUI* part) {
    // The search starts with the control itself, so a node passed in is its own answer.
    for (CControlUI* c = part; c != nullptr; c = c->GetParent())
        if (CTreeNodeUI* node = NodeOf(c)) return node;
    return nullptr;
}

}  // namespace

CTreeViewUI::CTreeViewUI()
    : m_uItemMinWidth(0), m_bVisibleFolderBtn(true), m_bVisibleCheckBtn(false), m_nRemovingSubtree(0) {
    m_pHeader->SetVisible(false);
}

const wchar_t* CTreeViewUI::GetClass() const { return L"TreeViewUI"; }

void* CTreeViewUI::GetInterface(const wchar_t* name) {
    if (name != nullptr && ::_wcsicmp(name, L"TreeView") == 0) return static_cast<CTreeViewUI*>(this);
    return CListUI::GetInterface(name);
}

int CTreeViewUI::GetListType() { return ListTypeTree; }

// INotifyUI demands this method, but the tree hears its rows through the delegates attached in
// AdoptNode.
void CTreeViewUI::Notify(TNotifyMsg& msg) { (void)msg; }

CTreeNodeUI* CTreeViewUI::NodeAt(int index) const { return NodeOf(GetItemAt(index)); }

// ---- rows ------------------------------------------------------------------

void CTreeViewUI::AdoptNode(CTreeNodeUI* node) {
    // Both callers turn away a node that already has a row before they come here, so a row in the
    // list does not get its handlers attached again.
    node->m_onNotify.Add(TTreeDelegate(this, &CTreeViewUI::OnItemDoubleClick));
    node->GetFolderButton()->m_onNotify.Add(TTreeDelegate(this, &CTreeViewUI::OnFolderChanged));
    node->GetCheckBox()->m_onNotify.Add(TTreeDelegate(this, &CTreeViewUI::OnCheckBoxChanged));
    // The tree's settings replace whatever visibility the node had given its own two parts.
    node->GetFolderButton()->SetVisible(m_bVisibleFolderBtn);
    node->GetCheckBox()->SetVisible(m_bVisibleCheckBtn);
    // Zero means that no minimum was set for the tree, and the node keeps its own.
    if (m_uItemMinWidth > 0) node->SetMinWidth(m_uItemMinWidth);
}

bool CTreeViewUI::AddNode(CControlUI* control) {
    CTreeNodeUI* node = NodeOf(control);
    if (node == nullptr || GetItemIndex(node) >= 0) return false;
    AdoptNode(node);
    if (!CListUI::Add(node)) return false;
    // Each child appends its whole subtree before the next child is reached, so the rows stay in
    // depth-first order.
    for (int i = 0; i < node->GetCountChild(); ++i) AddNode(node->GetChildNode(i));
    node->SetTreeView(this);
    return true;
}

int CTreeViewUI::InsertNodeAt(CControlUI* control, int index) {
    CTreeNodeUI* node = NodeOf(control);
    if (node == nullptr || GetItemIndex(node) >= 0) return -1;
    AdoptNode(node);
    if (!CListUI::AddAt(node, index)) return -1;
    node->SetTreeView(this);
    // The next free index is handed along the recursion. A node with two leaf children inserted at
    // 5 fills rows 5, 6 and 7 and returns 8, where a following sibling would go.
    int next = index + 1;
    for (int i = 0; i < node->GetCountChild(); ++i) {
        next = InsertNodeAt(node->GetChildNode(i), next);
        if (next < 0) return -1;
    }
    return next;
}

bool CTreeViewUI::InsertNodeBefore(CControlUI* control, CControlUI* indexNode) {
    if (control == nullptr && indexNode == nullptr) return false;
    // The new subtree starts on the row that indexNode holds now, and indexNode moves down by the
    // number of rows inserted.
    const int index = GetItemIndex(indexNode);
    if (index < 0) return false;
    return InsertNodeAt(control, index) >= 0;
}

bool CTreeViewUI::RemoveNode(CControlUI* control) {
    CTreeNodeUI* node = NodeOf(control);
    // Kept for the end: once the rows are gone the node can no longer be asked where it was.
    const int first = node != nullptr ? GetItemIndex(node) : -1;
    if (first < 0) return false;
    // A selection inside the subtree is let go before any row goes, so that
    // the list does not select (and announce) row after row of the subtree
    // as each is removed; one selection follows once the subtree is gone.
    const bool outermost = m_nRemovingSubtree == 0;
    bool reselect = false;
    if (outermost && m_iCurSel >= 0) {
        // Walks from the selected row up through its parents. Meeting the node on the way means
        // that the selection is the node itself or lies below it.
        for (CTreeNodeUI* up = NodeAt(m_iCurSel); up != nullptr && !reselect; up = up->GetParentNode())
            reselect = up == node;
    }
    if (reselect) UnSelectAllItems();
    ++m_nRemovingSubtree;
    // The subtree's rows go first, the last child first; each removal takes
    // its own subtree along.
    while (node->GetCountChild() > 0) node->RemoveChildNode(node->GetChildNode(node->GetCountChild() - 1));
    // The parent keeps no pointer to a row that is about to be deleted.
    if (CTreeNodeUI* parent = node->GetParentNode()) parent->ForgetChildNode(node);
    // By now the node has neither children nor a parent that lists it, so its row can go without
    // leaving links behind.
    node->SetTreeView(nullptr);
    // The base class has to be named: this class's own Remove would find the row still present and
    // call RemoveNode again without end.
    const bool removed = CListUI::Remove(node);
    --m_nRemovingSubtree;
    if (reselect) {
        // As for one removed row: the nearest selectable row before it.
        const int next = FindSelectableItem(first - 1, false);
        if (next >= 0) SelectItem(next, false);
    }
    return removed;
}

bool CTreeViewUI::Remove(CControlUI* control) {
    // Node rows take the path that clears the subtree and the parent's link; other controls are
    // removed as in a plain list.
    if (NodeOf(control) != nullptr && GetItemIndex(control) >= 0) return RemoveNode(control);
    return CListUI::Remove(control);
}

bool CTreeViewUI::RemoveAt(int index) {
    CControlUI* row = GetItemAt(index);
    if (row == nullptr) return false;
    // Passing the node on keeps removal by index from leaving its descendants' rows behind.
    if (NodeOf(row) != nullptr) return RemoveNode(row);
    return CListUI::RemoveAt(index);
}

// ---- folding and checking ----------------------------------------------------

void CTreeViewUI::SetItemExpand(bool expand, CTreeNodeUI* node) {
    if (node == nullptr) {
        // Without a node every row is shown or hidden alike, top-level rows included, whatever the
        // folder buttons say.
        for (int i = 0; i < GetCount(); ++i) {
            if (CTreeNodeUI* row = NodeAt(i)) row->SetVisible(expand);
        }
        return;
    }
    for (int i = 0; i < node->GetCountChild(); ++i) {
        CTreeNodeUI* child = node->GetChildNode(i);
        child->SetVisible(expand);
        // A selected folder button means folded, and the walk stops there. Unfolding A, whose
        // child B is folded, shows B but leaves B's children hidden until B itself is unfolded.
        if (child->GetCountChild() > 0 && !child->GetFolderButton()->IsSelected()) SetItemExpand(expand, child);
    }
}

bool CTreeViewUI::SetItemCheckBox(bool checked, CTreeNodeUI* node) {
    if (node == nullptr) {
        for (int i = 0; i < GetCount(); ++i) {
            if (CTreeNodeUI* row = NodeAt(i)) row->GetCheckBox()->SetSelected(checked, true);
        }
        return true;
    }
    for (int i = 0; i < node->GetCountChild(); ++i) {
        CTreeNodeUI* child = node->GetChildNode(i);
        child->GetCheckBox()->SetSelected(checked, true);
        // The walk follows child nodes rather than visible rows and pays no heed to folding, so
        // hidden descendants are set as well.
        SetItemCheckBox(checked, child);
    }
    return true;
}

bool CTreeViewUI::OnCheckBoxChanged(void* param) {
    TNotifyMsg* msg = static_cast<TNotifyMsg*>(param);
    if (msg == nullptr || msg->type != L"selectchanged") return true;
    // The sender is a part inside the row, so its node is found by climbing the parents.
    CTreeNodeUI* node = NodeAbove(msg->sender);
    if (node == nullptr) return true;
    // The new state is read from the node's check box and passed down; the node's own box is not
    // set again.
    return SetItemCheckBox(node->GetCheckBox()->IsSelected(), node);
}

bool CTreeViewUI::OnFolderChanged(void* param) {
    TNotifyMsg* msg = static_cast<TNotifyMsg*>(param);
    if (msg == nullptr || msg->type != L"selectchanged") return true;
    CTreeNodeUI* node = NodeAbove(msg->sender);
    if (node == nullptr) return true;
    const bool expand = !node->GetFolderButton()->IsSelected();
    // Keeps the node's flag in line with its button: expanded is the opposite of selected.
    node->SetExpanded(expand);
    SetItemExpand(expand, node);
    return true;
}

bool CTreeViewUI::OnItemDoubleClick(void* param) {
    TNotifyMsg* msg = static_cast<TNotifyMsg*>(param);
    if (msg == nullptr || msg->type != L"treeitemdbclick") return false;
    // The node sends this notification itself, so no climbing is needed here.
    CTreeNodeUI* node = NodeOf(msg->sender);
    if (node == nullptr) return false;
    CCheckBoxUI* folder = node->GetFolderButton();
    folder->SetSelected(!folder->IsSelected(), true);
    // Read after the flip. An open node has an unselected button; the double click selects it,
    // expand becomes false and the rows below are hidden.
    const bool expand = !folder->IsSelected();
    node->SetExpanded(expand);
    SetItemExpand(expand, node);
    return true;
}

// ---- look --------------------------------------------------------------------

void CTreeViewUI::SetVisibleFolderBtn(bool visible) {
    // Kept for nodes adopted later; the loop brings the rows already present into line.
    m_bVisibleFolderBtn = visible;
    for (int i = 0; i < GetCount(); ++i) {
        if (CTreeNodeUI* row = NodeAt(i)) row->GetFolderButton()->SetVisible(visible);
    }
}
bool CTreeViewUI::GetVisibleFolderBtn() const { return m_bVisibleFolderBtn; }

void CTreeViewUI::SetVisibleCheckBtn(bool visible) {
    m_bVisibleCheckBtn = visible;
    for (int i = 0; i < GetCount(); ++i) {
        if (CTreeNodeUI* row = NodeAt(i)) row->GetCheckBox()->SetVisible(visible);
    }
}
bool CTreeViewUI::GetVisibleCheckBtn() const { return m_bVisibleCheckBtn; }

void CTreeViewUI::SetItemMinWidth(int width) {
    // Negative widths are ignored. Zero is accepted: it is passed to the present rows, and nodes
    // adopted later then keep their own minimum.
    if (width < 0) return;
    m_uItemMinWidth = width;
    for (int i = 0; i < GetCount(); ++i) {
        if (CTreeNodeUI* row = NodeAt(i)) row->SetMinWidth(width);
    }
    Invalidate();
}
int CTreeViewUI::GetItemMinWidth() const { return m_uItemMinWidth; }

// Each generated setter passes the colour to the rows present at that moment. The tree stores no
// colour, so a node added later keeps its own until the setter is called again.
#define SKINUI_TREE_ROW_COLOUR(Name)                    \
    void CTreeViewUI::Name(DWORD color) {               \
        for (int i = 0; i < GetCount(); ++i) {          \
            if (CTreeNodeUI* row = NodeAt(i)) row->Name(color); \
        }                                               \
    }
SKINUI_TREE_ROW_COLOUR(SetItemTextColor)
SKINUI_TREE_ROW_COLOUR(SetItemHotTextColor)
SKINUI_TREE_ROW_COLOUR(SetSelItemTextColor)
SKINUI_TREE_ROW_COLOUR(SetSelItemHotTextColor)
#undef SKINUI_TREE_ROW_COLOUR

void CTreeViewUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    // Names and the word "true" are compared without regard to case; a value other than "true"
    // switches the button off.
    if (Is(name, L"visiblefolderbtn"))
        SetVisibleFolderBtn(::_wcsicmp(value, L"true") == 0);
    else if (Is(name, L"visiblecheckbtn"))
        SetVisibleCheckBtn(::_wcsicmp(value, L"true") == 0);
    else if (Is(name, L"itemminwidth"))
        SetItemMinWidth(static_cast<int>(std::wcstol(value, nullptr, 10)));
    else if (Is(name, L"itemtextcolor"))
        SetItemTextColor(ReadColorValue(value));
    else if (Is(name, L"itemhottextcolor"))
        SetItemHotTextColor(ReadColorValue(value));
    else if (Is(name, L"selitemtextcolor"))
        SetSelItemTextColor(ReadColorValue(value));
    else if (Is(name, L"selitemhottextcolor"))
        SetSelItemHotTextColor(ReadColorValue(value));
    else
        CListUI::SetAttribute(name, value);
}

}  // namespace SkinUI
