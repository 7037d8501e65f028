#include "app/dialogs/dialog_controls.h"

LRESULT DialogHitTest(HWND hwnd, SkinUI::CPaintManagerUI& pm, LPARAM lParam)
{
    POINT pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    ::ScreenToClient(hwnd, &pt);
    SkinUI::CControlUI* control = pm.FindControl(pt);
    if (control && control->GetName() == L"lay_main") return HTCAPTION;
    return HTCLIENT;
}
