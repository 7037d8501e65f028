#pragma once
// The check box drawn inside an extended list's header items and rows: its
// state, its seven images and its size, its place 6 pixels in from the
// control's left edge, centred in its height, and the press that toggles it.
// The header item and the row each keep one and hand it their events,
// attributes and painting. UI thread only.
#include <windows.h>

#include "uiframework/core/base/ui_string.h"
#include "uiframework/core/controls/control_event.h"

namespace SkinUI {

class CControlUI;

struct TCellCheck {
    UINT state = 0;  // focused 1, checked 2, disabled 4, hot 8, pushed 0x10, captured 0x40
    bool checked = false;
    CUIString normalImage;
    CUIString hotImage;
    CUIString pushedImage;  // kept, never drawn
    CUIString focusedImage;
    CUIString disabledImage;
    CUIString selectedImage;
    CUIString foreImage;
    int width = 0;   // pixels, not scaled
    int height = 0;
};

// The check box's rectangle in window coordinates.
RECT GetCellCheckRect(const CControlUI* control, const TCellCheck& check);

// Sets or clears the check; true when it changed (the control repaints).
bool SetCellCheck(CControlUI* control, TCellCheck& check, bool checked);

// The press, drag and release on the check box and its hot look; with
// hotOnMove a move that is not a drag also sets hot inside and clears it
// outside. toggled says whether a release inside changed the check. True
// when the event concerned the check box and was consumed by it.
bool HandleCellCheckEvent(CControlUI* control, TCellCheck& check, const TControlEvent& event, bool hotOnMove,
                          bool& toggled);

// "checkboxwidth", "checkboxheight" (negative values are ignored) and the
// seven "checkbox...image" attributes; true when the name was one of them.
bool SetCellCheckAttribute(CControlUI* control, TCellCheck& check, const wchar_t* name, const wchar_t* value);

// The selected image (then only the fore image) when checked; otherwise the
// disabled, hot or focused image for that state, else the normal one, else
// the fore image.
void PaintCellCheck(CControlUI* control, TCellCheck& check, HDC hDC);

}  // namespace SkinUI
