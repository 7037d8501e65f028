#include "tests/uiframework/support/host_window.h"

#include "uiframework/core/paint/paint_manager.h"

namespace skinuitest {

namespace {

LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    SkinUI::CPaintManagerUI* pm = reinterpret_cast<SkinUI::CPaintManagerUI*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    LRESULT result = 0;
    if (pm && pm->HandleWindowMessage(message, wParam, lParam, result)) return result;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

const wchar_t kClassName[] = L"SkinUITestHostWindow";

}  // namespace

HostWindow::HostWindow(SkinUI::CPaintManagerUI& pm, int width, int height, DWORD exStyle) {
    static const ATOM atom = [] {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = HostProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
        wc.lpszClassName = kClassName;
        return RegisterClassW(&wc);
    }();
    (void)atom;
    // A window that appears under the cursor (left anywhere by the test
    // before) gets a mouse move at once, which the test has not asked for.
    // The move to the corner itself comes as a mouse message to whichever
    // window of this thread was under the cursor: it is dropped here, before
    // a pump can hand it to the new window.
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    MSG pending;
    while (PeekMessageW(&pending, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
    }
    m_hwnd = CreateWindowExW(exStyle, kClassName, L"host", WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&pm));
    pm.AttachWindow(m_hwnd, L"host");
}

HostWindow::~HostWindow() {
    // The manager may outlive the window: it must stop receiving messages.
    // It will not see the window's end, so it gives up the window's drop
    // registration now, while the window exists (OLE holds references to it).
    if (auto* pm = reinterpret_cast<SkinUI::CPaintManagerUI*>(GetWindowLongPtrW(m_hwnd, GWLP_USERDATA)))
        pm->RevokeDropWindow();
    SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
    DestroyWindow(m_hwnd);
}

}  // namespace skinuitest
