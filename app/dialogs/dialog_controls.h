#pragma once
// What the installer's small dialogs share: their window style, their
// controls looked up by name and class, the drag by the "lay_main" layout, and
// their texts in the program log.
#include <windows.h>

#include <string>

#include "uiframework/core/controls/control.h"
#include "uiframework/core/paint/paint_manager.h"

// The style every installer dialog is created with (hidden; the opener shows it).
const DWORD kDialogStyle = 0x80B;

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

// One line of the program log with the text (as UTF-8) in the format's "%s".
void LogDialogText(const char* format, const std::wstring& text);
