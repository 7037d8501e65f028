#pragma once
// CTreeViewUI: a tree shown as the flat rows of a list. Every CTreeNodeUI is
// one row, in depth-first order; the nesting lives in the nodes. Folding a
// node (its folder button, or a double click) hides the rows below it and
// unfolding shows them again down to the folded descendants; checking a
// node's check box checks its whole subtree, hidden rows included. The
// list's header stays hidden. The list owns the rows; UI thread only.
#include "uiframework/controls/list.h"
#include "uiframework/core/paint/listener_interfaces.h"

namespace SkinUI {

class CTreeNodeUI;

class CTreeViewUI : public CListUI, public INotifyUI {
public:
    CTreeViewUI();

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;
    int GetListType() override;
    // A node's row goes with its subtree and leaves its parent node.
    bool Remove(CControlUI* control) override;
    bool RemoveAt(int index) override;

    void Notify(TNotifyMsg& msg) override;

    // Appends the node's row and then its subtree's rows.
    virtual bool AddNode(CControlUI* control);
    // Inserts the node's subtree before the row of indexNode.
    virtual bool InsertNodeBefore(CControlUI* control, CControlUI* indexNode);
    // Inserts the node's subtree at the row index; the index after its last
    // row, -1 when a row could not be inserted.
    virtual int InsertNodeAt(CControlUI* control, int index);
    // Removes the node's row and its subtree's; false for null, a control
    // that is no node, or a node of no row of this tree.
    virtual bool RemoveNode(CControlUI* control);
    virtual bool OnCheckBoxChanged(void* param);
    virtual bool OnFolderChanged(void* param);
    virtual bool OnItemDoubleClick(void* param);
    // Sets the check box of every node below the node (every row for null).
    virtual bool SetItemCheckBox(bool checked, CTreeNodeUI* node = nullptr);
    // Shows or hides the rows below the node (every row for null), down to
    // the folded nodes.
    virtual void SetItemExpand(bool expand, CTreeNodeUI* node = nullptr);
    virtual void SetVisibleFolderBtn(bool visible);
    virtual bool GetVisibleFolderBtn() const;
    virtual void SetVisibleCheckBtn(bool visible);
    virtual bool GetVisibleCheckBtn() const;
    virtual void SetItemMinWidth(int width);
    virtual int GetItemMinWidth() const;
    virtual void SetItemTextColor(DWORD color);
    virtual void SetItemHotTextColor(DWORD color);
    virtual void SetSelItemTextColor(DWORD color);
    virtual void SetSelItemHotTextColor(DWORD color);

private:
    // The tree's hold on a node about to become a row: its notifications
    // and the parts the tree shows or hides.
    void AdoptNode(CTreeNodeUI* node);
    CTreeNodeUI* NodeAt(int index) const;

    int m_uItemMinWidth;
    bool m_bVisibleFolderBtn;
    bool m_bVisibleCheckBtn;
    int m_nRemovingSubtree;  // depth of RemoveNode calls under way
};

}  // namespace SkinUI
