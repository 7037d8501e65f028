#include "tests/support/desktop_shell.h"

#include <windows.h>
#include <exdisp.h>
#include <shlobj.h>

#include <cstdio>

namespace testsupport {

bool WaitForDesktopShell(std::string* lastFailure)
{
    // Wine starts the desktop's process (its shell) for the first window of
    // the desktop, and closes both a second after the last program that uses
    // the desktop has ended.
    GetDesktopWindow();
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    bool answered = false;
    // By the clock: a call to a shell that is starting, or gone, can itself
    // take seconds.
    const ULONGLONG deadline = GetTickCount64() + 60000;
    while (!answered) {
        IShellWindows* windows = nullptr;
        HRESULT result = CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER, IID_IShellWindows,
                                          reinterpret_cast<void**>(&windows));
        if (SUCCEEDED(result)) {
            VARIANT location;
            VariantInit(&location);
            V_VT(&location) = VT_I4;
            V_I4(&location) = CSIDL_DESKTOP;
            VARIANT root;
            VariantInit(&root);
            long window = 0;
            IDispatch* desktop = nullptr;
            result = windows->FindWindowSW(&location, &root, SWC_DESKTOP, &window, SWFO_NEEDDISPATCH, &desktop);
            answered = result == S_OK && desktop != nullptr;
            if (desktop) desktop->Release();
            windows->Release();
        }
        if (!answered) {
            char text[64];
            snprintf(text, sizeof(text), "hr=0x%08lx", static_cast<unsigned long>(result));
            if (lastFailure) *lastFailure = text;
            if (GetTickCount64() >= deadline) break;
            Sleep(100);
        }
    }
    if (SUCCEEDED(com)) CoUninitialize();
    return answered;
}

}  // namespace testsupport
