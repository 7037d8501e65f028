#pragma once
// The interfaces that join a list-like owner (list, combo, tree, menu) and
// its items. The owner answers "IListOwner" from GetInterface; an item
// answers "ListItem". An item keeps a plain pointer to its owner (not owned)
// and reports selection changes and the events it does not handle to it; the
// owner numbers its items and holds the TListInfo they paint with.
// IListUI is the owner part of a full list (interface "IList"), which adds
// the header, the body, a text callback and multiple selection.
#include <windows.h>

#include "uiframework/core/base/ui_string.h"
#include "uiframework/core/controls/control_event.h"
#include "uiframework/controls/list_info.h"

namespace SkinUI {

class CControlUI;
class CContainerUI;

// GetListType answers.
enum ListOwnerType {
    ListTypeList = 0,
    ListTypeCombo = 1,
    ListTypeTree = 2,
};

// The input flag of items that take the Return key for themselves.
const UINT kInputWantReturn = 0x4;

// The hot bit of an item's state flags: set while the mouse is over the row.
const UINT kListItemHot = 0x08;

class IListOwnerUI {
public:
    virtual int GetListType() = 0;
    virtual TListInfo* GetListInfo() = 0;
    virtual int GetCurSel() const = 0;
    virtual bool SelectItem(int index, bool takeFocus = false) = 0;
    virtual bool SelectMultiItem(int index, bool takeFocus = false) = 0;
    virtual bool UnSelectItem(int index, bool others = false) = 0;
    // The owner control's own event handling, for events an item passes on.
    virtual void HandleEvent(TControlEvent& event) = 0;

protected:
    ~IListOwnerUI() = default;
};

class IListItemUI {
public:
    virtual int GetIndex() const = 0;
    virtual void SetIndex(int index) = 0;
    virtual IListOwnerUI* GetOwner() = 0;
    // The control's "IListOwner" part becomes the owner (null when it has none).
    virtual void SetOwner(CControlUI* owner) = 0;
    virtual bool IsSelected() const = 0;
    virtual bool Select(bool select = true) = 0;
    virtual bool SelectMulti(bool select = true) = 0;
    virtual bool IsExpanded() const = 0;
    virtual bool Expand(bool expand = true) = 0;
    virtual void DrawItemText(HDC hDC, const RECT& rcItem) = 0;

protected:
    ~IListItemUI() = default;
};

// Supplies cell texts and colours in place of the texts stored in the rows.
// Not owned by the list. State: 0 normal, 1 hot, 2 selected, 3 disabled.
class IListTextCallback {
public:
    virtual CUIString GetItemText(CControlUI* row, int index, int column) = 0;
    virtual DWORD GetItemTextColor(CControlUI* row, int index, int column, int state) = 0;

protected:
    ~IListTextCallback() = default;
};

class IListUI : public IListOwnerUI {
public:
    // A list's header and body; a list may return its own classes for them.
    virtual CContainerUI* GetHeader() const = 0;
    virtual CContainerUI* GetBody() const = 0;
    virtual IListTextCallback* GetTextCallback() const = 0;
    virtual void SetTextCallback(IListTextCallback* callback) = 0;
    virtual bool ExpandItem(int index, bool expand = true) = 0;
    virtual int GetExpandedItem() const = 0;
    virtual void SetMultiSelect(bool multiSelect) = 0;
    virtual bool IsMultiSelect() const = 0;
    virtual void SelectAllItems() = 0;
    virtual void UnSelectAllItems() = 0;
    virtual int GetSelectItemCount() const = 0;
    virtual int GetNextSelItem(int index) const = 0;

protected:
    ~IListUI() = default;
};

}  // namespace SkinUI
