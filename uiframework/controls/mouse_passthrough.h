#pragma once
// A control whose mouse input is switched off ("mouse" attribute false) lets
// its mouse events fall through: to its parent, or to its base class's own
// handling when it has none.
#include "uiframework/core/controls/control.h"

namespace SkinUI {

// True when the event was such a mouse event and has been passed on.
template <typename Base, typename Control>
bool PassOnUnwantedMouse(Control* control, TControlEvent& event) {
    if (control->IsMouseEnabled() || !IsMouseEvent(event.type)) return false;
    if (control->GetParent() != nullptr) {
        control->GetParent()->HandleEvent(event);
    } else {
        control->Base::HandleEvent(event);
    }
    return true;
}

}  // namespace SkinUI
