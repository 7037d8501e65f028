/*
 * Turns a mouse position into a hit-test answer for dialogs and writes their texts to the program
 * log, doing nothing when there is no log.
 */
#include "app/dialogs/dialog_controls.h"

#include "foundation/log/simple_log.h"
#include "foundation/system/text_convert.h"

LRESULT DialogHitTest(HWND hwnd, SkinUI::CPaintManagerUI& pm, LPARAM lParam)
{
    // Screen coordinates can be negative: x = -100 arrives as the low word 65436, and the cast to
    // short restores it.
    POINT pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    ::ScreenToClient(hwnd, &pt);
    SkinUI::CControlUI* control = pm.FindControl(pt);
    if (control && control->GetName() == L"lay_main") return HTCAPTION;
    return HTCLIENT;
}

void LogDialogText(const char* format, const std::wstring& text)
{
    if (g_simpleLog) g_simpleLog->Write(LOG_INFO, format, WideToUtf8(text).c_str());
}
