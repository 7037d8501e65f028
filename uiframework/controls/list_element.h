#pragma once
// CListElementUI: the base of the drawn list rows. It is a control and a
// list item at once: it knows its index and its owner (a list, combo, tree or
// menu; not owned), keeps its selected and hot state, activates on a double
// click or Return, and hands the events it does not handle to its owner.
// Owned by the container that holds it; UI thread only.
#include <windows.h>

#include "uiframework/controls/list_interfaces.h"
#include "uiframework/controls/list_item_state.h"
#include "uiframework/core/controls/control.h"

namespace SkinUI {

class CListElementUI : public CControlUI, public IListItemUI {
public:
    CListElementUI();

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    UINT GetInputFlags() override;
    bool Activate() override;
    void SetVisible(bool visible = true) override;
    void SetEnabled(bool enable = true) override;
    void HandleEvent(TControlEvent& event) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;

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
    void DrawItemText(HDC hDC, const RECT& rcItem) override;

    bool IsHot() const { return (m_item.flags & kListItemHot) != 0; }
    // The row background from the owner's list information.
    void DrawItemBk(HDC hDC, const RECT& rcItem);

protected:
    // Hands the event to the owner's event handling, else to the control base.
    void PassToOwner(TControlEvent& event);

    TListItemState m_item;
};

}  // namespace SkinUI
