#pragma once
// What the installer's dialogs share in laying out their skins: finding a
// control of the kind the code needs, placing controls in the skin's
// unscaled pixels, resizing the window, and dragging the dialog by its
// background.
#include <windows.h>

#include <string>

#include "uiframework/core/controls/control.h"
#include "uiframework/core/paint/paint_manager.h"

// The style every installer dialog is created with: hidden, its caption
// taken away by the window base once the window exists.
const DWORD kInstallerDialogStyle = 0x80B;

// The control of that name when it answers the interface ("Label", "Button",
// "Edit", "RichEdit"; null: any control), else null: a skin that lacks the
// control or has another kind under its name leaves the dialog without it.
template <class T>
T* FindDialogControl(const SkinUI::CPaintManagerUI& manager, const wchar_t* name, const wchar_t* interfaceName) {
    SkinUI::CControlUI* control = manager.FindControl(name);
    if (!control) return nullptr;
    if (!interfaceName) return static_cast<T*>(control);
    return static_cast<T*>(control->GetInterface(interfaceName));
}

// Fixed position and size of a floating control; nothing without a control.
void PlaceControl(SkinUI::CControlUI* control, int x, int y, int width, int height);

// The control's fixed position and height as the skin gives them, in
// unscaled pixels (the control's getters answer scaled ones).
POINT SkinPosition(const SkinUI::CControlUI* control);
int SkinHeight(const SkinUI::CControlUI* control);

// The control's "pos" attribute, "left,top,right,bottom".
void SetPosAttribute(SkinUI::CControlUI* control, int left, int top, int right, int bottom);

// The window's size, keeping its place.
void ResizeDialog(HWND hwnd, int width, int height);

// WM_NCHITTEST of a dialog dragged by its background: HTCAPTION when the
// control under the screen point in lParam is "lay_main", else HTCLIENT.
LRESULT HitTestDialogBackground(HWND hwnd, const SkinUI::CPaintManagerUI& manager, LPARAM lParam);

// The folder with a final "\" (an empty folder stays empty).
std::wstring WithTrailingBackslash(const std::wstring& folder);
