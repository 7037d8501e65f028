/*
 * Looks a window up by class and title and makes it visible before giving it the foreground.
 */
#include "foundation/system/instance_activation.h"

#include <windows.h>

void ActivatePreviousInstance(const std::wstring& windowTitle) {
    HWND window = FindWindowW(L"IXO", windowTitle.c_str());
    if (!window) return;
    ShowWindow(window, IsIconic(window) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(GetLastActivePopup(window));
}
