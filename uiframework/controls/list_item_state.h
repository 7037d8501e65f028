#pragma once
// The part every list item keeps whatever control it is (a drawn row or a
// row of other controls), and the selection and pointer rules they share. The
// owner is not owned; it is told when the item becomes selected and when a
// selected item goes out of sight.
#include <windows.h>

#include "uiframework/controls/list_interfaces.h"

namespace SkinUI {

class CControlUI;

struct TListItemState {
    int index = -1;                   // -1 until the owner numbers the item
    bool selected = false;
    UINT flags = 0;                   // kListItemHot
    IListOwnerUI* owner = nullptr;    // the owner's "IListOwner" part
    IListUI* ownerList = nullptr;     // its "IList" part, when the owner is a full list
};

// Takes the owner parts of a control (both null for null).
void SetListItemOwner(TListItemState& state, CControlUI* owner);

// Select(select): selecting a disabled item is refused. Asking an item that is
// already selected deselects every other selected item of the owner first.
// A disabled item may still be deselected, so that the owner's selection and
// the rows it shows selected never disagree; for the same reason an item that
// lets go of its selection tells the owner (UnSelectItem, others false).
bool SelectListItem(CControlUI* item, TListItemState& state, bool select);
// SelectMulti(select): as above without deselecting the others.
bool SelectMultiListItem(CControlUI* item, TListItemState& state, bool select);
// After the item was hidden: a selected item drops its selection and the
// owner is left without one.
void OnListItemHidden(CControlUI* item, TListItemState& state);

// The press, release and hover events of a row that selects itself on a press
// (Ctrl held toggles it within a multiple selection), reports "itemclick" on
// release and follows the mouse for its hot look. `item` and `listItem` are
// the same object. True when the event was handled here; false leaves it to
// the caller.
bool HandleListItemPointerEvent(CControlUI* item, IListItemUI* listItem, TListItemState& state,
                                const TControlEvent& event);

}  // namespace SkinUI
