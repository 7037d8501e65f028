#pragma once
// A plain pop-up window that hands every message to a paint manager first,
// as the window classes do: the host for tests of the manager's messages and
// painting. The manager is attached at creation.
#include <windows.h>

namespace SkinUI {
class CPaintManagerUI;
}

namespace skinuitest {

class HostWindow {
public:
    HostWindow(SkinUI::CPaintManagerUI& pm, int width = 200, int height = 100, DWORD exStyle = 0);
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;
    HWND Get() const { return m_hwnd; }

private:
    HWND m_hwnd;
};

}  // namespace skinuitest
