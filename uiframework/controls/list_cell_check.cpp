/*
 * Runs a check box that is only a rectangle inside a control, with no control of its own. The
 * caller passes the control and its TCellCheck to each function; the state bits in that struct
 * link the event handling, which sets them, to the painting, which picks an image by them. Hit
 * testing and painting both take the place from GetCellCheckRect, so the box reacts where it is
 * drawn.
 */
#include "uiframework/controls/list_cell_check.h"

#include <cwchar>

#include "uiframework/core/controls/control.h"
#include "uiframework/core/controls/control_state.h"
#include "uiframework/core/paint/paint_manager.h"

namespace SkinUI {

namespace {

bool Is(const wchar_t* name, const wchar_t* key) { return ::_wcsicmp(name, key) == 0; }

// Returns false for an empty image, which lets PaintCellCheck try its images in turn. The window
// rectangle is made relative to the control first: a box at 106 in a control starting at 100 is
// drawn at 6.
bool DrawAt(CControlUI* control, HDC hDC, const CUIString& image, const RECT& rc) {
    if (image.IsEmpty()) return false;
    const RECT& pos = control->GetPos();
    RECT dest = {rc.left - pos.left, rc.top - pos.top, rc.right - pos.left, rc.bottom - pos.top};
    // Destinations are scaled when drawn, so they are given unscaled.
    if (control->GetManager() != nullptr) control->GetManager()->GetDpiScaler()->ScaleBackRect(&dest);
    CUIString modifier;
    modifier.Format(L"dest='%d,%d,%d,%d'", dest.left, dest.top, dest.right, dest.bottom);
    return control->DrawImage(hDC, image.GetData(), modifier.GetData());
}

}  // namespace

// In a control from 100 to 130, a box 16 high starts at 100 + (30 - 16) / 2 = 107. A width or
// height of 0 leaves an empty rectangle that no point hits, so such a box cannot be pressed.
RECT GetCellCheckRect(const CControlUI* control, const TCellCheck& check) {
    const RECT& rc = control->GetPos();
    const int left = rc.left + 6;
    const int top = rc.top + (rc.bottom - rc.top - check.height) / 2;
    return {left, top, left + check.width, top + check.height};
}

// Keeps the checked field and the StateSelected bit in step, so change the check through here and
// not by writing the field.
bool SetCellCheck(CControlUI* control, TCellCheck& check, bool checked) {
    if (check.checked == checked) return false;
    check.checked = checked;
    if (checked)
        check.state |= StateSelected;
    else
        check.state &= ~StateSelected;
    control->Invalidate();
    return true;
}

bool HandleCellCheckEvent(CControlUI* control, TCellCheck& check, const TControlEvent& event, bool hotOnMove,
                          bool& toggled) {
    toggled = false;
    const RECT rc = GetCellCheckRect(control, check);
    const bool inside = ::PtInRect(&rc, event.mousePos) != FALSE;
    const bool captured = (check.state & StateCaptured) != 0;
    switch (event.type) {
    case EventButtonDown:
    // The second press of a quick pair arrives as a double click; taking it as a press lets two
    // fast clicks toggle twice.
    case EventDblClick:
        if (!inside) return false;
        check.state |= StatePushed | StateCaptured;
        control->Invalidate();
        return true;
    case EventMouseMove:
        // Once pressed, the box consumes moves outside it too, until the button is released.
        if (captured) {
            if (inside)
                check.state |= StatePushed;
            else
                check.state &= ~StatePushed;
            control->Invalidate();
            return true;
        }
        if (hotOnMove) {
            const UINT before = check.state;
            if (inside)
                check.state |= StateHot;
            else
                check.state &= ~StateHot;
            if (before != check.state) control->Invalidate();
        }
        return false;
    case EventButtonUp:
        if (!captured) return false;
        // Leaving the box before the release cancels the toggle, yet the release is still consumed
        // so the control does not treat it as its own click.
        if (inside) toggled = SetCellCheck(control, check, !check.checked);
        check.state &= ~(StatePushed | StateCaptured);
        control->Invalidate();
        return true;
    case EventMouseEnter:
        if (inside) {
            check.state |= StateHot;
            control->Invalidate();
        }
        // Entering and leaving are not consumed: the control needs them for its own hot look.
        return false;
    case EventMouseLeave:
        if ((check.state & StateHot) != 0) {
            check.state &= ~StateHot;
            control->Invalidate();
        }
        return false;
    default:
        return false;
    }
}

bool SetCellCheckAttribute(CControlUI* control, TCellCheck& check, const wchar_t* name, const wchar_t* value) {
    if (Is(name, L"checkboxwidth") || Is(name, L"checkboxheight")) {
        const int size = static_cast<int>(std::wcstol(value, nullptr, 10));
        // A value that does not start with a number parses as 0 and is stored; a negative one is
        // dropped, but the name still counts as handled.
        if (size >= 0) (Is(name, L"checkboxwidth") ? check.width : check.height) = size;
        return true;
    }
    struct TImage {
        const wchar_t* name;
        CUIString TCellCheck::*field;
    };
    static const TImage kImages[] = {
        {L"checkboxnormalimage", &TCellCheck::normalImage},     {L"checkboxhotimage", &TCellCheck::hotImage},
        {L"checkboxpushedimage", &TCellCheck::pushedImage},     {L"checkboxfocusedimage", &TCellCheck::focusedImage},
        {L"checkboxdisabledimage", &TCellCheck::disabledImage}, {L"checkboxselectedimage", &TCellCheck::selectedImage},
        {L"checkboxforeimage", &TCellCheck::foreImage},
    };
    for (const TImage& image : kImages) {
        if (!Is(name, image.name)) continue;
        check.*image.field = value;
        control->Invalidate();
        return true;
    }
    return false;
}

void PaintCellCheck(CControlUI* control, TCellCheck& check, HDC hDC) {
    const RECT rc = GetCellCheckRect(control, check);
    // Only the look of the press is dropped; the release is judged by StateCaptured, so painting
    // in the middle of a press does not cancel it.
    check.state &= ~StatePushed;
    if (check.checked && DrawAt(control, hDC, check.selectedImage, rc)) {
        DrawAt(control, hDC, check.foreImage, rc);
        return;
    }
    // Focus and enabling are read from the control at each paint, while the hot bit comes from the
    // events.
    if (control->IsFocused())
        check.state |= StateFocused;
    else
        check.state &= ~StateFocused;
    if (!control->IsEnabled())
        check.state |= StateDisabled;
    else
        check.state &= ~StateDisabled;
    const CUIString* image = nullptr;
    // Only one state image is tried. A disabled box without a disabled image goes straight to the
    // normal one, even if it is also hot.
    if ((check.state & StateDisabled) != 0)
        image = &check.disabledImage;
    else if ((check.state & StateHot) != 0)
        image = &check.hotImage;
    else if ((check.state & StateFocused) != 0)
        image = &check.focusedImage;
    if (image != nullptr && DrawAt(control, hDC, *image, rc)) return;
    if (DrawAt(control, hDC, check.normalImage, rc)) return;
    DrawAt(control, hDC, check.foreImage, rc);
}

}  // namespace SkinUI
