#pragma once
// The main window's calls into the shell for the notification area and the
// taskbar button. Nothing of either is visible without a shell, so tests
// replace the calls here and look at their arguments.
#include <windows.h>
#include <shellapi.h>
#include <shobjidl.h>

#include <functional>

struct WindowShellCalls {
    // Shell_NotifyIconW.
    std::function<BOOL(DWORD message, NOTIFYICONDATAW& data)> notifyIcon;
    // The taskbar button's state and, when value is not negative, its value
    // of 100. Called on the UI thread only.
    std::function<void(HWND window, TBPFLAG state, int value)> taskbar;
};

// The calls in use; the real shell's until a test replaces them.
WindowShellCalls& GetWindowShellCalls();
// The real shell's calls, whatever is in use.
WindowShellCalls SystemShellCalls();
