/*
 * Builds one tree row from its parts and keeps the parent and child links between rows. Adding a
 * child sets its parent link, indent, option group and tree in AttachChild; if this node is in a
 * tree, the child's subtree also gets rows in the tree's flat list, at the place depth-first order
 * demands. Removal runs the other way: the node asks the tree, which calls back into
 * ForgetChildNode before the row goes. Colours are stored per node and pushed to the item button
 * when selection or hovering changes.
 */
#include "uiframework/controls/tree_node.h"

#include <cwchar>

#include "uiframework/controls/check_box.h"
#include "uiframework/controls/label.h"
#include "uiframework/controls/option.h"
#include "uiframework/controls/tree_view.h"
#include "uiframework/core/base/number_list.h"
#include "uiframework/core/paint/paint_manager.h"

namespace SkinUI {

namespace {

const int kNodeHeight = 18;
const int kNodeWidth = 250;

bool Is(const wchar_t* name, const wchar_t* key) { return ::_wcsicmp(name, key) == 0; }

// Tells nodes from other controls by asking for the interface by name; null and controls that are
// no node both give null.
CTreeNodeUI* NodeOf(CControlUI* control) {
    return control != nullptr ? static_cast<CTreeNodeUI*>(control->GetInterface(L"TreeNode")) : nullptr;
}

}  // namespace

CTreeNodeUI::CTreeNodeUI(CTreeNodeUI* parent)
    : m_bExpanded(true),
      m_dwItemTextColor(0),
      m_dwItemHotTextColor(0),
      m_dwSelItemTextColor(0),
      m_dwSelItemHotTextColor(0),
      m_pTreeView(nullptr),
      m_pHoriz(new CHorizontalLayoutUI),
      m_pFolderButton(new CCheckBoxUI),
      m_pDottedLine(new CLabelUI),
      m_pCheckBox(new CCheckBoxUI),
      m_pItemButton(new COptionUI),
      m_pParentTreeNode(nullptr) {
    SetFixedHeight(kNodeHeight);
    SetFixedWidth(kNodeWidth);
    // The folder button and the check box are as wide as the row is high, 18 by default, which
    // makes their cells square.
    m_pFolderButton->SetFixedWidth(GetFixedHeight());
    m_pDottedLine->SetFixedWidth(kTopLevelLineWidth);
    m_pCheckBox->SetFixedWidth(GetFixedHeight());
    m_pItemButton->SetAttribute(L"align", L"left");
    m_pDottedLine->SetVisible(false);
    m_pCheckBox->SetVisible(false);
    // The button takes no mouse input itself; the row's HandleEvent changes its text colour on
    // entering and leaving.
    m_pItemButton->SetMouseEnabled(false);
    m_pHoriz->SetChildVAlign(DT_VCENTER);
    m_pHoriz->Add(m_pDottedLine);
    m_pHoriz->Add(m_pFolderButton);
    m_pHoriz->Add(m_pCheckBox);
    m_pHoriz->Add(m_pItemButton);
    // The base class's Add is named on purpose: this class's own Add would pass the layout to
    // m_pHoriz, that is, into itself.
    CListContainerElementUI::Add(m_pHoriz);
    // Comes last because attaching touches the dotted line and the item button, which must exist
    // by then.
    if (parent != nullptr) parent->AddChildNode(this);
}

CTreeNodeUI::~CTreeNodeUI() {
    // A child that outlives this node must not keep a pointer to it, so the link is cut first. A
    // child with a tree is left to the tree's list; one without is deleted here, and its
    // destructor does the same for its own children.
    for (int i = 0; i < m_aTreeNodes.GetSize(); ++i) {
        CTreeNodeUI* child = GetChildNode(i);
        child->m_pParentTreeNode = nullptr;
        if (child->m_pTreeView == nullptr) delete child;
    }
}

const wchar_t* CTreeNodeUI::GetClass() const { return L"TreeNodeUI"; }

void* CTreeNodeUI::GetInterface(const wchar_t* name) {
    // The cast fixes the pointer type before it becomes void*, so that NodeOf can cast it straight
    // back to CTreeNodeUI*.
    if (name != nullptr && ::_wcsicmp(name, L"TreeNode") == 0) return static_cast<CTreeNodeUI*>(this);
    return CListContainerElementUI::GetInterface(name);
}

// ---- look ----------------------------------------------------------------

void CTreeNodeUI::SetItemText(const wchar_t* text) { m_pItemButton->SetText(text); }
CUIString CTreeNodeUI::GetItemText() const { return m_pItemButton->GetText(); }
bool CTreeNodeUI::IsCheckBoxSelected() const { return m_pCheckBox->IsSelected(); }

void CTreeNodeUI::SetItemTextColor(DWORD color) {
    m_dwItemTextColor = color;
    // This colour reaches the button at once. The other three setters only store theirs and ask
    // for a repaint; the button takes them at a later selection or hover change.
    m_pItemButton->SetTextColor(color);
}
void CTreeNodeUI::SetItemHotTextColor(DWORD color) {
    m_dwItemHotTextColor = color;
    Invalidate();
}
void CTreeNodeUI::SetSelItemTextColor(DWORD color) {
    m_dwSelItemTextColor = color;
    Invalidate();
}
void CTreeNodeUI::SetSelItemHotTextColor(DWORD color) {
    m_dwSelItemHotTextColor = color;
    Invalidate();
}

void CTreeNodeUI::ColourItemButton() {
    if (IsSelected()) {
        // Zero means that no selected colour was set: the button then keeps the colour it has. The
        // plain colour below is applied even when it is zero.
        if (m_dwSelItemTextColor != 0) m_pItemButton->SetTextColor(m_dwSelItemTextColor);
    } else {
        m_pItemButton->SetTextColor(m_dwItemTextColor);
    }
}

bool CTreeNodeUI::Select(bool select) {
    // The base class goes first, since ColourItemButton reads the selection state that this call
    // may change.
    const bool result = CListContainerElementUI::Select(select);
    ColourItemButton();
    return result;
}

bool CTreeNodeUI::SelectMulti(bool select) {
    const bool result = CListContainerElementUI::SelectMulti(select);
    ColourItemButton();
    return result;
}

void CTreeNodeUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    if (Is(name, L"text")) {
        SetItemText(value);
    } else if (Is(name, L"horizattr")) {
        m_pHoriz->ApplyAttributeList(value);
    } else if (Is(name, L"dotlineattr")) {
        m_pDottedLine->ApplyAttributeList(value);
    } else if (Is(name, L"folderattr")) {
        m_pFolderButton->ApplyAttributeList(value);
    } else if (Is(name, L"checkboxattr")) {
        m_pCheckBox->ApplyAttributeList(value);
    } else if (Is(name, L"itemattr")) {
        m_pItemButton->ApplyAttributeList(value);
    } else if (Is(name, L"itemtextcolor")) {
        SetItemTextColor(ReadColorValue(value));
    } else if (Is(name, L"itemhottextcolor")) {
        SetItemHotTextColor(ReadColorValue(value));
    } else if (Is(name, L"selitemtextcolor")) {
        SetSelItemTextColor(ReadColorValue(value));
    } else if (Is(name, L"selitemhottextcolor")) {
        SetSelItemHotTextColor(ReadColorValue(value));
    } else {
        CListContainerElementUI::SetAttribute(name, value);
    }
}

void CTreeNodeUI::HandleEvent(TControlEvent& event) {
    if (!IsMouseEnabled() && IsMouseEvent(event.type)) {
        // A row that is closed to the mouse passes mouse events to its owner, or without one to
        // the plain container handling, skipping the list element's reaction to them.
        if (m_item.owner != nullptr)
            m_item.owner->HandleEvent(event);
        else
            CContainerUI::HandleEvent(event);
        return;
    }
    CListContainerElementUI::HandleEvent(event);
    switch (event.type) {
    case EventDblClick:
        if (IsEnabled()) {
            // The tree's OnItemDoubleClick waits for this notification type and folds or unfolds
            // the node.
            if (m_pManager != nullptr) m_pManager->SendNotify(this, L"treeitemdbclick");
            Invalidate();
        }
        break;
    case EventMouseEnter:
        // A selected row without a selected hover colour falls through to the plain hover colour.
        if (!IsEnabled())
            m_pItemButton->SetTextColor(m_pItemButton->GetDisabledTextColor());
        else if (IsSelected() && m_dwSelItemHotTextColor != 0)
            m_pItemButton->SetTextColor(m_dwSelItemHotTextColor);
        else
            m_pItemButton->SetTextColor(m_dwItemHotTextColor);
        break;
    case EventMouseLeave:
        if (!IsEnabled())
            m_pItemButton->SetTextColor(m_pItemButton->GetDisabledTextColor());
        else
            ColourItemButton();
        break;
    default:
        break;
    }
}

// ---- nesting -------------------------------------------------------------

CTreeNodeUI* CTreeNodeUI::GetChildNode(int index) const {
    return static_cast<CTreeNodeUI*>(m_aTreeNodes.GetAt(index));
}

int CTreeNodeUI::GetDepth() const {
    int depth = 0;
    // Counts parent links only, so the depth is right even for a subtree that is in no tree yet.
    for (const CTreeNodeUI* node = m_pParentTreeNode; node != nullptr; node = node->m_pParentTreeNode) ++depth;
    return depth;
}

void CTreeNodeUI::ApplyIndent() {
    const int depth = GetDepth();
    // At depth 0 the line is 2 wide and hidden; at depth 2 it is 2 + 16 * 2 = 34 wide and shown.
    m_pDottedLine->SetFixedWidth(kTopLevelLineWidth + kIndentStep * depth);
    m_pDottedLine->SetVisible(depth > 0);
    for (int i = 0; i < m_aTreeNodes.GetSize(); ++i) GetChildNode(i)->ApplyIndent();
}

void CTreeNodeUI::AttachChild(CTreeNodeUI* child) {
    // The link must be set before ApplyIndent, which finds the depth by walking up the parents.
    child->m_pParentTreeNode = this;
    // Built from a skin, a child gets its own children before it is attached
    // here: the whole subtree takes its depth now.
    child->ApplyIndent();
    // The child's item button joins the option group of this node's button; without a group here
    // the child keeps its own.
    const wchar_t* group = m_pItemButton->GetGroup();
    if (group != nullptr && *group != 0) child->m_pItemButton->SetGroup(group);
    // Only the child itself gets the tree here. Its descendants get theirs as the tree gives each
    // of them a row.
    child->m_pTreeView = m_pTreeView;
}

CTreeNodeUI* CTreeNodeUI::GetLastNode() {
    // In depth-first order the last child's last child, and so on down, holds the final row of the
    // whole subtree.
    CTreeNodeUI* node = this;
    while (node->GetCountChild() > 0) node = node->GetChildNode(node->GetCountChild() - 1);
    return node;
}

int CTreeNodeUI::GetTreeIndex() const {
    if (m_pTreeView == nullptr) return -1;
    return m_pTreeView->GetItemIndex(const_cast<CTreeNodeUI*>(this));
}

bool CTreeNodeUI::Add(CControlUI* control) {
    if (NodeOf(control) != nullptr) return AddChildNode(control);
    return m_pHoriz->Add(control);
}

bool CTreeNodeUI::AddChildNode(CControlUI* control) {
    CTreeNodeUI* child = NodeOf(control);
    // Refuses a control that is no node, the node itself and a child it already has.
    if (child == nullptr || child == this || m_aTreeNodes.Find(child) >= 0) return false;
    CTreeNodeUI* oldParent = child->m_pParentTreeNode;
    AttachChild(child);
    if (m_pTreeView != nullptr) {
        // The child is not yet in m_aTreeNodes, so this finds the last row of the present subtree.
        // With this node on row 2 and two leaf children on rows 3 and 4, last is 4 and the new
        // child goes to row 5.
        const int last = GetLastNode()->GetTreeIndex();
        if (last < 0 || m_pTreeView->InsertNodeAt(child, last + 1) < 0) {
            // The tree took no row: the former parent link comes back, and with it the indent that
            // fits it.
            child->m_pParentTreeNode = oldParent;
            child->ApplyIndent();
            return false;
        }
    }
    // Recorded only once the row is in, so a refused child never appears among the children.
    return m_aTreeNodes.Add(child);
}

bool CTreeNodeUI::AddAt(CControlUI* control, int index) {
    CTreeNodeUI* child = NodeOf(control);
    if (child == nullptr || child == this || m_aTreeNodes.Find(child) >= 0) return false;
    CTreeNodeUI* reference = nullptr;
    if (index >= 0 && index < m_aTreeNodes.GetSize()) {
        // The child now at this position marks the row to insert before. If children 0 and 1 sit
        // on rows 3 and 5, with a grandchild on row 4, adding at index 1 puts the new row at 5 and
        // pushes the old child 1 down.
        reference = GetChildNode(index);
        m_aTreeNodes.InsertAt(index, child);
    } else {
        // After this node's last descendant, so the children keep their order.
        if (m_pTreeView != nullptr) {
            // Has to be worked out before the child joins m_aTreeNodes, or GetLastNode would find
            // the new child, which has no row yet. An index out of range, negative ones included,
            // ends up here and appends.
            const int after = GetLastNode()->GetTreeIndex() + 1;
            reference = NodeOf(m_pTreeView->GetItemAt(after));
        }
        m_aTreeNodes.Add(child);
    }
    AttachChild(child);
    if (m_pTreeView == nullptr) return true;
    // No reference means that no node row follows this subtree, so appending to the end of the
    // list keeps the order.
    const bool added = reference != nullptr ? m_pTreeView->InsertNodeBefore(child, reference)
                                            : m_pTreeView->AddNode(child);
    if (!added) {
        // The child was recorded before the tree was asked, so a refusal takes it out again and
        // resets its indent to the top level.
        m_aTreeNodes.Remove(m_aTreeNodes.Find(child));
        child->m_pParentTreeNode = nullptr;
        child->ApplyIndent();
    }
    return added;
}

bool CTreeNodeUI::Remove(CControlUI* control) { return RemoveChildNode(control); }

void CTreeNodeUI::ForgetChildNode(CTreeNodeUI* child) {
    // Only the two links between the nodes are cut; the row and the child's tree pointer stay as
    // they are. A node that is no child here is ignored.
    const int index = m_aTreeNodes.Find(child);
    if (index < 0) return;
    m_aTreeNodes.Remove(index);
    child->m_pParentTreeNode = nullptr;
}

bool CTreeNodeUI::RemoveChildNode(CControlUI* control) {
    CTreeNodeUI* child = NodeOf(control);
    const int index = child != nullptr ? m_aTreeNodes.Find(child) : -1;
    if (index < 0) return false;
    // A child in a tree goes with its subtree in one removal of the tree's,
    // which also takes it out of this node.
    if (child->m_pTreeView != nullptr && child->m_pTreeView->RemoveNode(child)) return true;
    while (child->GetCountChild() > 0) child->RemoveChildNode(child->GetChildNode(0));
    m_aTreeNodes.Remove(index);
    child->m_pParentTreeNode = nullptr;
    if (child->m_pTreeView != nullptr)
        child->m_pTreeView->RemoveNode(child);
    else
        delete child;  // no list holds it
    return true;
}

}  // namespace SkinUI
