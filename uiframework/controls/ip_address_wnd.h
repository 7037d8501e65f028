#pragma once
// CIPAddressWnd: the system IP address control ("SysIPAddress32", whose
// classes are registered first) opened over an IP address field. It shows
// the field's address; moving between its four parts keeps it open, and
// when the focus leaves it the address is written back to the field and the
// control hides until the field opens it again. Delete or Backspace empties
// the field's text and Escape leaves it as it was; both close the control.
//
// The object deletes itself after the window's last message and clears the
// field's pointer then; a field that goes away first calls DetachOwner.
// UI thread only.
#include <windows.h>

#include "uiframework/controls/native_field.h"

namespace SkinUI {

class CIPAddressUI;

class CIPAddressWnd : public CFieldWnd<CIPAddressUI> {
public:
    CIPAddressWnd();

    // Opens (or shows again) the control for the field; false when its
    // window cannot be made. A window that failed after its first message
    // has deleted this object; otherwise the caller deletes it.
    bool Init(CIPAddressUI* owner);

protected:
    const wchar_t* GetWndClassName() const override;
    const wchar_t* GetBaseClassName() const override;
    LRESULT ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The focus left one of the four parts.
    void OnKillFocus();
    void CloseWithText(int updateState);

};

}  // namespace SkinUI
