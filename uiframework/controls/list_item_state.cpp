/*
 * Keeps the selection and hot state of a list row in step with its owner. Pointer events go
 * through the item's own Select and SelectMulti; the functions here change the TListItemState,
 * tell the owner and ask for a repaint. SetListItemOwner has to run before selection changes can
 * reach an owner, since without one only the row's own state changes.
 */
#include "uiframework/controls/list_item_state.h"

#include "uiframework/controls/clipped_invalidate.h"
#include "uiframework/core/controls/control.h"
#include "uiframework/core/paint/paint_manager.h"

namespace SkinUI {

void SetListItemOwner(TListItemState& state, CControlUI* owner) {
    // The pointers come back as void*, which cannot be converted between interfaces, so each one
    // is asked for by its own name.
    state.owner = owner != nullptr ? static_cast<IListOwnerUI*>(owner->GetInterface(L"IListOwner")) : nullptr;
    state.ownerList = owner != nullptr ? static_cast<IListUI*>(owner->GetInterface(L"IList")) : nullptr;
}

bool SelectListItem(CControlUI* item, TListItemState& state, bool select) {
    if (select && !item->IsEnabled()) return false;
    // A row that is already selected still calls the owner with others set to true, so a plain
    // click on one of several selected rows is not lost in the early return below.
    if (state.selected && state.owner != nullptr) state.owner->UnSelectItem(state.index, true);
    if (state.selected == select) return true;
    // The state is stored before the owner is told, so a call back into this item finds the new
    // value and stops at the comparison above.
    state.selected = select;
    if (state.owner != nullptr) {
        if (select)
            state.owner->SelectItem(state.index, false);
        else
            state.owner->UnSelectItem(state.index, false);
    }
    InvalidateClipped(item);
    return true;
}

// Unlike SelectListItem, this makes no call about the other rows, so they can stay selected beside
// this one.
bool SelectMultiListItem(CControlUI* item, TListItemState& state, bool select) {
    if (select && !item->IsEnabled()) return false;
    if (state.selected == select) return true;
    state.selected = select;
    if (state.owner != nullptr) {
        if (select)
            state.owner->SelectMultiItem(state.index, false);
        else
            state.owner->UnSelectItem(state.index, false);
    }
    InvalidateClipped(item);
    return true;
}

void OnListItemHidden(CControlUI* item, TListItemState& state) {
    if (item->IsVisible() || !state.selected) return;
    state.selected = false;
    // The index -1 stands for no row: the hidden one gives up the selection and no other takes its
    // place.
    if (state.owner != nullptr) state.owner->SelectItem(-1, false);
}

namespace {

void SelectOnPress(CControlUI* item, IListItemUI* listItem, const TControlEvent& event) {
    if (!item->IsEnabled()) return;
    // With Ctrl held the press toggles this row alone; without it the row is selected through
    // Select.
    if ((event.keyState & MK_CONTROL) != 0)
        listItem->SelectMulti(!listItem->IsSelected());
    else
        listItem->Select(true);
}

void NotifyRich(CControlUI* item, const wchar_t* type) {
    if (item->IsRichEvent() && item->GetManager() != nullptr) item->GetManager()->SendNotify(item, type);
}

}  // namespace

bool HandleListItemPointerEvent(CControlUI* item, IListItemUI* listItem, TListItemState& state,
                                const TControlEvent& event) {
    switch (event.type) {
    case EventRButtonDown:
        // Returning false leaves the right press to the caller when the owner does not select with
        // that button.
        if (state.owner == nullptr || !state.owner->GetListInfo()->rightButtonSelects) return false;
        SelectOnPress(item, listItem, event);
        return true;
    case EventButtonDown:
        if (!item->IsEnabled()) return true;
        SelectOnPress(item, listItem, event);
        NotifyRich(item, L"buttondown");
        return true;
    case EventButtonUp:
        if (item->IsEnabled() && item->GetManager() != nullptr) item->GetManager()->SendNotify(item, L"itemclick");
        return true;
    case EventMouseMove:
        return true;
    case EventMouseEnter:
        if (item->IsEnabled()) {
            state.flags |= kListItemHot;
            item->Invalidate();
            NotifyRich(item, L"mouseenter");
        }
        return true;
    case EventMouseLeave:
        // Tests the hot bit and not IsEnabled, so a row disabled under the mouse still loses its
        // hot look.
        if ((state.flags & kListItemHot) != 0) {
            state.flags &= ~kListItemHot;
            item->Invalidate();
            NotifyRich(item, L"mouseleave");
        }
        return true;
    default:
        return false;
    }
}

}  // namespace SkinUI
