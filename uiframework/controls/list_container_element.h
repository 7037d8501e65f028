#pragma once
// CListContainerElementUI: a list row that holds other controls side by side
// (a horizontal layout) and is a list item at once. Its background follows the
// owner's list information like a drawn row; in a list with a header its
// children take the edges of the header's columns, and a row of fixed width
// is placed on a grid when several fit across the list.
#include <windows.h>

#include "uiframework/controls/list_interfaces.h"
#include "uiframework/controls/list_item_state.h"
#include "uiframework/core/controls/horizontal_layout.h"

namespace SkinUI {

class CListContainerElementUI : public CHorizontalLayoutUI, public IListItemUI {
public:
    CListContainerElementUI();

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    UINT GetInputFlags() override;
    bool Activate() override;
    void SetPos(RECT rc, bool needInvalidate = true) override;
    void SetVisible(bool visible = true) override;
    void SetEnabled(bool enable = true) override;
    void HandleEvent(TControlEvent& event) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;
    bool PaintContent(HDC hDC, const RECT& rcPaint, CControlUI* stopControl) override;

    // IListItemUI
    int GetIndex() const override;
    void SetIndex(int index) override;
    IListOwnerUI* GetOwner() override;
    void SetOwner(CControlUI* owner) override;
    bool IsSelected() const override;
    bool Select(bool select = true) override;
    bool SelectMulti(bool select = true) override;
    bool IsExpanded() const override;
    bool Expand(bool expand = true) override;
    // The children draw the row's content.
    void DrawItemText(HDC hDC, const RECT& rcItem) override;

    virtual void DrawItemBk(HDC hDC, const RECT& rcItem);

    bool IsHot() const { return (m_item.flags & kListItemHot) != 0; }

protected:
    void PassToOwner(TControlEvent& event);
    // Children take the left and right edges of the header's columns.
    void AlignChildrenToHeader();

    TListItemState m_item;
};

}  // namespace SkinUI
