// startup_native: the start-up benchmark's native comparison program. It
// makes a top-level window of the given size holding the given number of
// native STATIC and BUTTON controls (the window benchmark's native window,
// in rows that fit the window), shows it, and runs a message loop that ends
// when the window is closed.
//
//   startup_native.exe <width> <height> <controls>
#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "tools/window_bench/native_window.h"

namespace {

const int kCellHeight = 36;  // the native window's row: a 34-pixel control and its gap

WNDPROC g_baseProc = nullptr;

// The native window's own procedure, plus the end of the loop with the window.
LRESULT CALLBACK EndLoopOnDestroy(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) PostQuitMessage(0);
    return CallWindowProcW(g_baseProc, hwnd, message, wParam, lParam);
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    const int width = argc > 3 ? _wtoi(argv[1]) : 0;
    const int height = argc > 3 ? _wtoi(argv[2]) : 0;
    const int controls = argc > 3 ? _wtoi(argv[3]) : -1;
    if (width <= 0 || height <= 0 || controls < 0) {
        std::fprintf(stderr, "usage: startup_native <width> <height> <controls>\n");
        return 2;
    }
    const int rows = height > 16 + kCellHeight ? (height - 16) / kCellHeight : 1;
    const int columns = controls > 0 ? (controls + rows - 1) / rows : 1;
    HWND hwnd = windowbench::CreateNativeWindow(width, height, controls, columns);
    if (!hwnd) {
        std::fprintf(stderr, "startup_native: the window could not be created (error %lu)\n", GetLastError());
        return 1;
    }
    g_baseProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EndLoopOnDestroy)));
    // Centred, as the installer centres its window.
    SetWindowPos(hwnd, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
