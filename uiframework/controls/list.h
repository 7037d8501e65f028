#pragma once
// CListUI: the framework's list. A vertical layout of a column header
// (CListHeaderUI) and a scrolling body (CListBodyUI) whose children are list
// items (list_element.h); the list numbers them, lends them the TListInfo
// they paint with, keeps the selection (one row, or several with
// "multiselect", in the order they were chosen), an expanded row and an
// optional text callback, and moves the selection with the keys and the
// wheel. Header columns can be dragged wider or narrower; their edges are
// copied into the TListInfo so that rows draw their cells under them.
//
// The container operations (Add, RemoveAt, GetItemAt...) are the body's:
// a header and header items go to the header, list items to the body,
// anything else to the list itself after the body. The list owns the header
// and the body; the body owns the rows. UI thread only.
#include <vector>

#include "uiframework/controls/list_interfaces.h"
#include "uiframework/core/controls/vertical_layout.h"

namespace SkinUI {

class CListBodyUI;
class CListHeaderUI;
class CRichEditUI;
class CComboBoxUI;

class CListUI : public CVerticalLayoutUI, public IListUI {
public:
    CListUI();

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    UINT GetInputFlags() override;
    void SetPos(RECT rc, bool needInvalidate = true) override;
    void Move(int dx, int dy, bool needInvalidate = true) override;
    void HandleEvent(TControlEvent& event) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;

    // IContainerUI, routed as the header comment says.
    CControlUI* GetItemAt(int index) const override;
    int GetItemIndex(CControlUI* control) const override;
    bool SetItemIndex(CControlUI* control, int newIndex) override;
    int GetCount() const override;
    bool Add(CControlUI* control) override;
    bool AddAt(CControlUI* control, int index) override;
    bool Remove(CControlUI* control) override;
    bool RemoveAt(int index) override;
    void RemoveAll() override;

    // The body's.
    void SetChildPadding(int padding) override;
    bool IsDelayedDestroy() const override;
    void SetDelayedDestroy(bool delayed) override;
    int FindSelectableItem(int index, bool forward = true) const override;
    SIZE GetScrollPos() const override;
    SIZE GetScrollRange() const override;
    void SetScrollPos(SIZE pos, bool notify = true) override;
    void LineUp() override;
    void LineDown() override;
    void PageUp() override;
    void PageDown() override;
    void ScrollToTop() override;
    void ScrollToBottom() override;
    void LineLeft() override;
    void LineRight() override;
    void PageLeft() override;
    void PageRight() override;
    void ScrollToLeft() override;
    void ScrollToRight() override;
    void EnableScrollBar(bool enableVertical = true, bool enableHorizontal = false) override;
    CScrollBarUI* GetVerticalScrollBar() const override;
    CScrollBarUI* GetHorizontalScrollBar() const override;

    // IListOwnerUI
    int GetListType() override;
    TListInfo* GetListInfo() override;
    int GetCurSel() const override;
    bool SelectItem(int index, bool takeFocus = false) override;
    bool SelectMultiItem(int index, bool takeFocus = false) override;
    bool UnSelectItem(int index, bool others = false) override;

    // IListUI
    CContainerUI* GetHeader() const override;
    CContainerUI* GetBody() const override;
    IListTextCallback* GetTextCallback() const override;
    void SetTextCallback(IListTextCallback* callback) override;
    bool ExpandItem(int index, bool expand = true) override;
    int GetExpandedItem() const override;
    void SetMultiSelect(bool multiSelect) override;
    bool IsMultiSelect() const override;
    void SelectAllItems() override;
    void UnSelectAllItems() override;
    int GetSelectItemCount() const override;
    int GetNextSelItem(int index) const override;

    // The cell editors of the extended list; a plain list has none.
    virtual bool IsColumnEditable(int column);
    virtual CRichEditUI* GetInPlaceEdit();
    virtual bool IsColumnComboable(int column);
    virtual CComboBoxUI* GetInPlaceCombo();

    // Scrolls the body so that the row shows whole; a row that has no
    // place yet is scrolled to after the next layout of the body.
    void EnsureVisible(int index);
    // The body has laid out its rows (the body calls it).
    void OnBodyPlaced();
    // Adds to the body's scroll position.
    void Scroll(int dx, int dy);

    bool IsFixedScrollBar() const { return m_bFixedScrollBar; }
    void SetFixedScrollBar(bool fixed);
    bool IsScrollSelect() const { return m_bScrollSelect; }
    void SetScrollSelect(bool scrollSelect) { m_bScrollSelect = scrollSelect; }
    // The selected rows in the order they were chosen.
    const std::vector<int>& GetSelectedIndexes() const { return m_aSelItems; }

protected:
    // The header items' edges into the column rectangles; a hidden header is
    // laid out for it first with its items shown for the moment.
    void UpdateColumns();
    // The list item interface of the body's row, null when there is none.
    IListItemUI* ListItemAt(int index) const;
    // Renumbers the rows from first to last (inclusive).
    void RenumberItems(int first, int last);

    bool m_bFixedScrollBar;
    bool m_bScrollSelect;
    int m_iCurSel;
    bool m_bMultiSel;
    std::vector<int> m_aSelItems;
    int m_iExpandedItem;
    IListTextCallback* m_pCallback;
    CListBodyUI* m_pBody;
    CListHeaderUI* m_pHeader;
    TListInfo m_ListInfo;

private:
    // The row being selected by the list itself: its own call back into the
    // list is part of that selection, not a new one.
    int m_iSelecting;
    // The row EnsureVisible waits to scroll to, -1 for none.
    int m_iEnsureVisiblePending;
    // Moves the selection to the target found by a key or the wheel; none
    // found keeps the selection as it is.
    void MoveSelectionTo(int target);
    bool IsInside(const CControlUI* control) const;
    void OnKeyDown(TControlEvent& event);
};

}  // namespace SkinUI
