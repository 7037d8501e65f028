#pragma once
// What the installer's small dialogs share: their controls looked up by name
// and class, and the drag by the "lay_main" layout.
#include <windows.h>

#include "uiframework/core/controls/control.h"
#include "uiframework/core/paint/paint_manager.h"

// The named control as the class of the interface name ("Label", "Button",
// "Edit"); null when the skin has no such control or it is of another class.
template <class T>
T* FindDialogControl(SkinUI::CPaintManagerUI& pm, const wchar_t* name, const wchar_t* interfaceName)
{
    SkinUI::CControlUI* control = pm.FindControl(name);
    return control ? static_cast<T*>(control->GetInterface(interfaceName)) : nullptr;
}

// WM_NCHITTEST of a dialog (lParam: the point on the screen): HTCAPTION where
// the topmost control under the point is "lay_main", so that the dialog is
// dragged by its background; HTCLIENT over any other control and where there
// is none.
LRESULT DialogHitTest(HWND hwnd, SkinUI::CPaintManagerUI& pm, LPARAM lParam);
