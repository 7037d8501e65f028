#include "tools/skin_fuzz/fuzz_window.h"

#include "uiframework/core/paint/paint_manager.h"

namespace skinfuzz {

namespace {

const wchar_t kClassName[] = L"SkinFuzzWindow";

// Controls open context menus (TrackPopupMenu) on a right click, and a menu
// runs its own loop until someone picks or leaves it: a timer of the window,
// which that loop dispatches too, ends any menu of the thread.
const UINT_PTR kEndMenusTimer = 0x5F5F;
const UINT kEndMenusMs = 20;

void CALLBACK EndMenus(HWND, UINT, UINT_PTR, DWORD) { EndMenu(); }

LRESULT CALLBACK FuzzProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* pm = reinterpret_cast<SkinUI::CPaintManagerUI*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    LRESULT result = 0;
    if (pm && pm->HandleWindowMessage(message, wParam, lParam, result)) return result;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

FuzzWindow::FuzzWindow(SkinUI::CPaintManagerUI& pm) : m_pm(pm) {
    static const ATOM atom = [] {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = FuzzProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
        wc.lpszClassName = kClassName;
        return RegisterClassW(&wc);
    }();
    (void)atom;
    m_hwnd = CreateWindowExW(0, kClassName, L"skin fuzz", WS_POPUP, 0, 0, 320, 240, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&pm));
    pm.AttachWindow(m_hwnd, L"fuzz");
}

FuzzWindow::~FuzzWindow() {
    // The manager outlives the window: it stops receiving messages first, and
    // gives up its drop registration while the window still exists.
    m_pm.RevokeDropWindow();
    SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
    DestroyWindow(m_hwnd);
    Pump(200);
}

void FuzzWindow::Pump(int limit) {
    MSG msg;
    for (int i = 0; i < limit && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        if (msg.message == WM_QUIT) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void FuzzWindow::PrintClient() {
    RECT client = {};
    GetClientRect(m_hwnd, &client);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = client.right > 0 ? client.right : 1;
    info.bmiHeader.biHeight = -(client.bottom > 0 ? client.bottom : 1);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (dc && bitmap) {
        HGDIOBJ old = SelectObject(dc, bitmap);
        SendMessageW(m_hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_CHILDREN);
        SelectObject(dc, old);
    }
    if (bitmap) DeleteObject(bitmap);
    if (dc) DeleteDC(dc);
}

void FuzzWindow::Exercise() {
    SetTimer(m_hwnd, kEndMenusTimer, kEndMenusMs, &EndMenus);
    ShowWindow(m_hwnd, SW_SHOWNOACTIVATE);
    UpdateWindow(m_hwnd);
    Pump(200);
    const SIZE sizes[] = {{200, 150}, {480, 360}, {1, 1}, {320, 240}};
    for (const SIZE& size : sizes) {
        SetWindowPos(m_hwnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
        UpdateWindow(m_hwnd);
    }
    PrintClient();
    const POINT points[] = {{5, 5}, {160, 120}, {300, 20}, {40, 200}, {310, 230}};
    for (const POINT& pt : points) {
        const LPARAM at = MAKELPARAM(pt.x, pt.y);
        SendMessageW(m_hwnd, WM_MOUSEMOVE, 0, at);
        SendMessageW(m_hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(m_hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(pt.x + 3, pt.y + 2));
        SendMessageW(m_hwnd, WM_LBUTTONUP, 0, at);
        SendMessageW(m_hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
        SendMessageW(m_hwnd, WM_LBUTTONUP, 0, at);
        SendMessageW(m_hwnd, WM_RBUTTONDOWN, MK_RBUTTON, at);
        SendMessageW(m_hwnd, WM_RBUTTONUP, 0, at);
        SendMessageW(m_hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_hwnd), at);
        SendMessageW(m_hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), at);
        Pump(100);
    }
    const UINT keys[] = {VK_TAB, VK_RETURN, VK_DOWN, VK_SPACE, VK_ESCAPE};
    for (UINT key : keys) {
        PostMessageW(m_hwnd, WM_KEYDOWN, key, 0);
        PostMessageW(m_hwnd, WM_KEYUP, key, 0xC0000001);
    }
    PostMessageW(m_hwnd, WM_CHAR, L'a', 0);
    Pump(200);
    InvalidateRect(m_hwnd, nullptr, FALSE);
    UpdateWindow(m_hwnd);
    PrintClient();
    ShowWindow(m_hwnd, SW_HIDE);
    Pump(200);
    KillTimer(m_hwnd, kEndMenusTimer);
}

}  // namespace skinfuzz
