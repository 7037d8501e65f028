#pragma once
// CTreeNodeUI: one row of a tree view. The row lays out an indenting dotted
// line, a folder button that folds and unfolds the node, a check box and the
// item button with the node's text; further controls of the node follow
// them. The nesting lives in the nodes: each knows its parent node and its
// child nodes, which it only refers to (the tree's list owns every row). A
// node's indent follows its depth: 16 pixels more dotted line per level,
// none shown at the top level. UI thread only.
#include "uiframework/controls/list_container_element.h"
#include "uiframework/core/base/ui_ptr_array.h"

namespace SkinUI {

class CCheckBoxUI;
class CLabelUI;
class COptionUI;
class CTreeViewUI;

class CTreeNodeUI : public CListContainerElementUI {
public:
    // One indent level: this much more dotted line than the parent's.
    enum { kIndentStep = 16, kTopLevelLineWidth = 2 };

    explicit CTreeNodeUI(CTreeNodeUI* parent = nullptr);
    // Child nodes that never joined a tree belong to nobody else: they go
    // with the node.
    ~CTreeNodeUI() override;

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    void HandleEvent(TControlEvent& event) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;
    bool Select(bool select = true) override;
    bool SelectMulti(bool select = true) override;

    // A child node joins the node; any other control goes into the row after
    // the node's four parts.
    bool Add(CControlUI* control) override;
    bool AddAt(CControlUI* control, int index) override;
    bool Remove(CControlUI* control) override;

    bool AddChildNode(CControlUI* control);
    bool RemoveChildNode(CControlUI* control);
    // Lets go of a child without removing its row: the tree does this when
    // the child's row goes by other means.
    void ForgetChildNode(CTreeNodeUI* child);
    int GetCountChild() const { return m_aTreeNodes.GetSize(); }
    CTreeNodeUI* GetChildNode(int index) const;
    CTreeNodeUI* GetParentNode() const { return m_pParentTreeNode; }
    void SetParentNode(CTreeNodeUI* parent) { m_pParentTreeNode = parent; }
    CTreeViewUI* GetTreeView() const { return m_pTreeView; }
    void SetTreeView(CTreeViewUI* tree) { m_pTreeView = tree; }
    // The node's row in its tree, -1 outside one.
    int GetTreeIndex() const;
    // The last descendant (the node itself without children).
    CTreeNodeUI* GetLastNode();
    // Levels above the node: 0 at the top.
    int GetDepth() const;

    bool IsExpanded() const override { return m_bExpanded; }
    void SetExpanded(bool expanded) { m_bExpanded = expanded; }

    CHorizontalLayoutUI* GetRowLayout() const { return m_pHoriz; }
    CCheckBoxUI* GetFolderButton() const { return m_pFolderButton; }
    CLabelUI* GetDottedLine() const { return m_pDottedLine; }
    CCheckBoxUI* GetCheckBox() const { return m_pCheckBox; }
    COptionUI* GetItemButton() const { return m_pItemButton; }
    bool IsCheckBoxSelected() const;
    void SetItemText(const wchar_t* text);
    CUIString GetItemText() const;

    void SetItemTextColor(DWORD color);
    DWORD GetItemTextColor() const { return m_dwItemTextColor; }
    void SetItemHotTextColor(DWORD color);
    DWORD GetItemHotTextColor() const { return m_dwItemHotTextColor; }
    void SetSelItemTextColor(DWORD color);
    DWORD GetSelItemTextColor() const { return m_dwSelItemTextColor; }
    void SetSelItemHotTextColor(DWORD color);
    DWORD GetSelItemHotTextColor() const { return m_dwSelItemHotTextColor; }

    // Shows the dotted line as deep as the node sits and does the same for
    // every descendant (a subtree built before it was attached included).
    void ApplyIndent();

private:
    // Makes the child this node's: parent link, indent, option group, tree.
    void AttachChild(CTreeNodeUI* child);
    // The item button's colour for the selected or plain look.
    void ColourItemButton();

    bool m_bExpanded;  // expanded: the folder button is not selected
    DWORD m_dwItemTextColor;
    DWORD m_dwItemHotTextColor;
    DWORD m_dwSelItemTextColor;
    DWORD m_dwSelItemHotTextColor;
    CTreeViewUI* m_pTreeView;
    CHorizontalLayoutUI* m_pHoriz;
    CCheckBoxUI* m_pFolderButton;
    CLabelUI* m_pDottedLine;
    CCheckBoxUI* m_pCheckBox;
    COptionUI* m_pItemButton;
    CTreeNodeUI* m_pParentTreeNode;
    CUIPtrArray m_aTreeNodes;  // CTreeNodeUI*, not owned
};

}  // namespace SkinUI
