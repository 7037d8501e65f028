#include "app/main_window/shell_calls.h"

namespace {

BOOL RealNotifyIcon(DWORD message, NOTIFYICONDATAW& data)
{
    return Shell_NotifyIconW(message, &data);
}

// A new taskbar list for every call, set up on the calling (UI) thread, whose
// COM apartment the start-up opened.
void RealTaskbar(HWND window, TBPFLAG state, int value)
{
    ITaskbarList3* taskbar = nullptr;
    if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                reinterpret_cast<void**>(&taskbar))) ||
        !taskbar) {
        return;
    }
    if (SUCCEEDED(taskbar->HrInit())) {
        taskbar->SetProgressState(window, state);
        if (value >= 0) taskbar->SetProgressValue(window, static_cast<ULONGLONG>(value), 100);
    }
    taskbar->Release();
}

}  // namespace

WindowShellCalls SystemShellCalls()
{
    return WindowShellCalls{RealNotifyIcon, RealTaskbar};
}

WindowShellCalls& GetWindowShellCalls()
{
    static WindowShellCalls calls = SystemShellCalls();
    return calls;
}
