/*
 * Places dialog controls, reads their geometry back, resizes the window and answers its hit tests.
 * PlaceControl and SetPosAttribute accept a null control, so a skin may lack one; SkinPosition and
 * SkinHeight need a real control.
 */
#include "app/dialogs/dialog_layout.h"

#include "uiframework/core/base/ui_string.h"

void PlaceControl(SkinUI::CControlUI* control, int x, int y, int width, int height) {
    if (!control) return;
    control->SetFixedXY(SIZE{x, y});
    control->SetFixedWidth(width);
    control->SetFixedHeight(height);
}

namespace {

int Unscaled(const SkinUI::CControlUI* control, int value) {
    // A control without a manager has no scaler to ask, so its value is returned as it is.
    SkinUI::CPaintManagerUI* manager = control->GetManager();
    return manager ? manager->GetDpiScaler()->ScaleBack(value) : value;
}

}  // namespace

POINT SkinPosition(const SkinUI::CControlUI* control) {
    const SIZE xy = control->GetFixedXY();
    return POINT{Unscaled(control, xy.cx), Unscaled(control, xy.cy)};
}

int SkinHeight(const SkinUI::CControlUI* control) { return Unscaled(control, control->GetFixedHeight()); }

void SetPosAttribute(SkinUI::CControlUI* control, int left, int top, int right, int bottom) {
    if (!control) return;
    SkinUI::CUIString pos;
    pos.FormatShort(L"%d,%d,%d,%d", left, top, right, bottom);
    control->SetAttribute(L"pos", pos.GetData());
}

// SWP_NOMOVE makes the two zeros meaningless as a position; without it the window would jump to
// the origin.
void ResizeDialog(HWND hwnd, int width, int height) {
    ::SetWindowPos(hwnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT HitTestDialogBackground(HWND hwnd, const SkinUI::CPaintManagerUI& manager, LPARAM lParam) {
    // Going through short keeps the sign of points on a monitor left of or above the primary one.
    POINT pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    ::ScreenToClient(hwnd, &pt);
    SkinUI::CControlUI* control = manager.FindControl(pt);
    if (control && control->GetName() == L"lay_main") return HTCAPTION;
    return HTCLIENT;
}

std::wstring WithTrailingBackslash(const std::wstring& folder) {
    // An empty folder gets no backslash, because a lone one would name the root of the current
    // drive.
    if (folder.empty() || folder.back() == L'\\') return folder;
    return folder + L'\\';
}
