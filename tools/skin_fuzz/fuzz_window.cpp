/*
 * Drives a skin through the messages of a real window. The constructor creates the window and ties
 * it to the caller's paint manager, ProcessMessage offers each message to that manager before the
 * base class, and Exercise produces the messages. Sent messages are handled on the spot, while
 * posted ones wait in the thread's queue until Pump delivers them. The manager has to outlive the
 * window and should have its root attached before Exercise is called.
 */
#include "tools/skin_fuzz/fuzz_window.h"

#include "uiframework/core/paint/paint_manager.h"

namespace skinfuzz {

namespace {

// Controls open context menus (TrackPopupMenu) on a right click, and a menu
// runs its own loop until someone picks or leaves it: a timer of the window,
// which that loop dispatches too, ends any menu of the thread.
const UINT_PTR kEndMenusTimer = 0x5F5F;
// A right click that opens a menu holds its SendMessage call for about this long.
const UINT kEndMenusMs = 20;

void CALLBACK EndMenus(HWND, UINT, UINT_PTR, DWORD) { ::EndMenu(); }

}  // namespace

// WS_POPUP without WS_VISIBLE leaves the window hidden until Exercise shows it. If creation fails,
// the manager is not attached.
FuzzWindow::FuzzWindow(SkinUI::CPaintManagerUI& pm) : m_pm(pm) {
    if (Create(nullptr, L"skin fuzz", WS_POPUP, 0, 0, 0, 320, 240) != nullptr) pm.AttachWindow(m_hWnd, L"fuzz");
}

FuzzWindow::~FuzzWindow() {
    // The manager outlives the window: it gives up its drop registration
    // while the window still exists, and hears none of its last messages.
    const HWND hwnd = m_hWnd;
    m_pm.RevokeDropWindow();
    DetachWindow();
    if (hwnd != nullptr) ::DestroyWindow(hwnd);
    // Pump filters by no window, so it still clears the thread's queue once the window is gone,
    // and leftovers do not run into the next input.
    Pump(200);
}

LRESULT FuzzWindow::ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (m_pm.HandleWindowMessage(message, wParam, lParam, result)) return result;
    return CWindowWnd::ProcessMessage(message, wParam, lParam);
}

void FuzzWindow::Pump(int limit) {
    MSG msg;
    // PeekMessageW returns at once on an empty queue, so this does not wait for messages.
    for (int i = 0; i < limit && ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        // A quit message raised by a skin must not end the fuzzer. It is dropped, but it counts
        // towards the limit.
        if (msg.message == WM_QUIT) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

void FuzzWindow::PrintClient() {
    RECT client = {};
    ::GetClientRect(m_hWnd, &client);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    // A side of zero is raised to 1, because a DIB section cannot be made without pixels.
    info.bmiHeader.biWidth = client.right > 0 ? client.right : 1;
    info.bmiHeader.biHeight = -(client.bottom > 0 ? client.bottom : 1);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC dc = ::CreateCompatibleDC(nullptr);
    HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (dc && bitmap) {
        HGDIOBJ old = ::SelectObject(dc, bitmap);
        ::SendMessageW(m_hWnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_CHILDREN);
        ::SelectObject(dc, old);
    }
    if (bitmap) ::DeleteObject(bitmap);
    if (dc) ::DeleteDC(dc);
}

void FuzzWindow::Exercise() {
    ::SetTimer(m_hWnd, kEndMenusTimer, kEndMenusMs, &EndMenus);
    ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
    ::UpdateWindow(m_hWnd);
    Pump(200);
    // Smaller, larger, nearly nothing, then back to 320 by 240, so that the points below, up to
    // (310, 230), lie inside.
    const SIZE sizes[] = {{200, 150}, {480, 360}, {1, 1}, {320, 240}};
    for (const SIZE& size : sizes) {
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
        ::UpdateWindow(m_hWnd);
    }
    PrintClient();
    const POINT points[] = {{5, 5}, {160, 120}, {300, 20}, {40, 200}, {310, 230}};
    for (const POINT& pt : points) {
        // Each point gets a short drag of 3 by 2 pixels, a double click, a right click, a context
        // menu request and a turn of the wheel.
        const LPARAM at = MAKELPARAM(pt.x, pt.y);
        ::SendMessageW(m_hWnd, WM_MOUSEMOVE, 0, at);
        ::SendMessageW(m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
        ::SendMessageW(m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(pt.x + 3, pt.y + 2));
        ::SendMessageW(m_hWnd, WM_LBUTTONUP, 0, at);
        ::SendMessageW(m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
        ::SendMessageW(m_hWnd, WM_LBUTTONUP, 0, at);
        ::SendMessageW(m_hWnd, WM_RBUTTONDOWN, MK_RBUTTON, at);
        ::SendMessageW(m_hWnd, WM_RBUTTONUP, 0, at);
        ::SendMessageW(m_hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_hWnd), at);
        ::SendMessageW(m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), at);
        Pump(100);
    }
    // Keys are posted, not sent, so that they pass through TranslateMessage in Pump as typed keys
    // do.
    const UINT keys[] = {VK_TAB, VK_RETURN, VK_DOWN, VK_SPACE, VK_ESCAPE};
    for (UINT key : keys) {
        ::PostMessageW(m_hWnd, WM_KEYDOWN, key, 0);
        ::PostMessageW(m_hWnd, WM_KEYUP, key, 0xC0000001);
    }
    ::PostMessageW(m_hWnd, WM_CHAR, L'a', 0);
    Pump(200);
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    ::UpdateWindow(m_hWnd);
    // Printed again because the input may have changed what the controls show.
    PrintClient();
    ::ShowWindow(m_hWnd, SW_HIDE);
    // The timer is stopped only after this, so a menu opened by a late message is still ended.
    Pump(200);
    ::KillTimer(m_hWnd, kEndMenusTimer);
}

}  // namespace skinfuzz
