#pragma once
// Wine runs no shell of its own. Where the desktop has no shell window, this
// makes a plain window of this process (this user) the shell window while it
// lives, for code that asks who owns the shell; an existing shell window is
// left alone.
#include <windows.h>

namespace testsupport {

class ShellWindowStandIn {
public:
    ShellWindowStandIn();
    ~ShellWindowStandIn();
    ShellWindowStandIn(const ShellWindowStandIn&) = delete;
    ShellWindowStandIn& operator=(const ShellWindowStandIn&) = delete;

    // True when the desktop has a shell window now.
    bool Ready() const { return GetShellWindow() != nullptr; }

private:
    HWND m_window = nullptr;
};

}  // namespace testsupport
