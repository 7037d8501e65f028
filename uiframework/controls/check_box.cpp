// The check box: its state report and the auto-check press.
#include "uiframework/controls/check_box.h"

#include <cwchar>

#include "uiframework/core/paint/paint_manager.h"

namespace SkinUI {

CCheckBoxUI::CCheckBoxUI() : m_bAutoCheck(false) {}

const wchar_t* CCheckBoxUI::GetClass() const { return L"CheckBoxUI"; }

void* CCheckBoxUI::GetInterface(const wchar_t* name) {
    // Names are compared without regard to case, and a null name goes straight to the base.
    if (name != nullptr && ::_wcsicmp(name, L"CheckBox") == 0) return static_cast<CCheckBoxUI*>(this);
    return COptionUI::GetInterface(name);
}

void CCheckBoxUI::HandleEvent(TControlEvent& event) {
    if (IsMouseEvent(event.type) && !IsMouseEnabled() && m_pParent != nullptr) {
        m_pParent->HandleEvent(event);
        return;
    }
    // Windows reports the second of two quick presses as a double-click, so both events must
    // toggle or a fast second press would be lost.
    if (m_bAutoCheck && (event.type == EventButtonDown || event.type == EventDblClick)) {
        // The press is consumed either way: an auto-check box sends no "click".
        if (::PtInRect(&m_rcItem, event.mousePos) && IsEnabled()) {
            // The state changes before "checkclick" goes out, so a handler that reads IsChecked
            // gets the new value.
            SetChecked(!IsChecked());
            if (m_pManager != nullptr) m_pManager->SendNotify(this, L"checkclick", 0, 0, false);
            Invalidate();
        }
        return;
    }
    COptionUI::HandleEvent(event);
}

void CCheckBoxUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    // A value other than "true", in any case, turns auto-check off. The attribute is handed on to
    // the base as well.
    if (::_wcsicmp(name, L"EnableAutoCheck") == 0) SetAutoCheck(::_wcsicmp(value, L"true") == 0);
    COptionUI::SetAttribute(name, value);
}

void CCheckBoxUI::SetSelected(bool selected, bool notify) { ChangeSelection(selected, notify, true); }

}  // namespace SkinUI
