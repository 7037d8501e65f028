/*
 * Brings the caller's state word in line with the control's focus and enablement, then draws the
 * image that the state picks.
 */
#include "uiframework/controls/field_state_image.h"

#include "uiframework/core/controls/control.h"
#include "uiframework/core/controls/control_state.h"

namespace SkinUI {

// The hot bit is only read here; the caller keeps it up to date.
void PaintFieldStateImage(CControlUI& field, HDC hDC, UINT& state, const FieldStateImages& images) {
    if (field.IsFocused()) {
        state |= StateFocused;
    } else {
        state &= ~StateFocused;
    }
    if (!field.IsEnabled()) {
        state |= StateDisabled;
    } else {
        state &= ~StateDisabled;
    }
    const CUIString* image = nullptr;
    if ((state & StateDisabled) != 0) {
        image = &images.disabled;
    } else if ((state & StateFocused) != 0) {
        image = &images.focused;
    } else if ((state & StateHot) != 0) {
        image = &images.hot;
    }
    // A missing or failing image falls back to the normal one, not to the next state: a disabled,
    // focused field without a disabled image skips the focused image.
    if (image != nullptr && !image->IsEmpty() && field.DrawImage(hDC, image->GetData())) return;
    if (!images.normal.IsEmpty()) field.DrawImage(hDC, images.normal.GetData());
}

}  // namespace SkinUI
