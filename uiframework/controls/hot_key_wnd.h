#pragma once
// CHotKeyWnd: the system hot-key control ("msctls_hotkey32") opened over a
// hot-key field's text area while the field has the focus. It takes the
// field's shortcut, copies every change back ("textchanged"), sends
// "return" for Enter, paints the shortcut in the field's colours and closes
// when it loses the keyboard focus.
//
// The object deletes itself after the window's last message and clears the
// field's pointer then; a field that goes away first calls DetachOwner.
// UI thread only.
#include <windows.h>

#include "uiframework/controls/native_field.h"

namespace SkinUI {

class CHotKeyUI;

class CHotKeyWnd : public CFieldWnd<CHotKeyUI> {
public:
    CHotKeyWnd();

    // Opens the control for the field; false when its window cannot be
    // made. A window that failed after its first message has deleted this
    // object; otherwise the caller deletes it.
    bool Init(CHotKeyUI* owner);
    // The field's rectangle less its text padding, as high as the font when
    // the font is lower (centred).
    RECT CalcPos() const;

protected:
    const wchar_t* GetWndClassName() const override;
    const wchar_t* GetBaseClassName() const override;
    LRESULT ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnEditChanged();
    void OnPaint();

    bool m_bInit;
};

}  // namespace SkinUI
