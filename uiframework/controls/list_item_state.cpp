#include "uiframework/controls/list_item_state.h"

#include "uiframework/controls/clipped_invalidate.h"
#include "uiframework/core/controls/control.h"

namespace SkinUI {

void SetListItemOwner(TListItemState& state, CControlUI* owner) {
    state.owner = owner != nullptr ? static_cast<IListOwnerUI*>(owner->GetInterface(L"IListOwner")) : nullptr;
    state.ownerList = owner != nullptr ? static_cast<IListUI*>(owner->GetInterface(L"IList")) : nullptr;
}

bool SelectListItem(CControlUI* item, TListItemState& state, bool select) {
    if (select && !item->IsEnabled()) return false;
    if (state.selected && state.owner != nullptr) state.owner->UnSelectItem(state.index, true);
    if (state.selected == select) return true;
    state.selected = select;
    if (select && state.owner != nullptr) state.owner->SelectItem(state.index, false);
    InvalidateClipped(item);
    return true;
}

bool SelectMultiListItem(CControlUI* item, TListItemState& state, bool select) {
    if (select && !item->IsEnabled()) return false;
    if (state.selected == select) return true;
    state.selected = select;
    if (select && state.owner != nullptr) state.owner->SelectMultiItem(state.index, false);
    InvalidateClipped(item);
    return true;
}

void OnListItemHidden(CControlUI* item, TListItemState& state) {
    if (item->IsVisible() || !state.selected) return;
    state.selected = false;
    if (state.owner != nullptr) state.owner->SelectItem(-1, false);
}

}  // namespace SkinUI
