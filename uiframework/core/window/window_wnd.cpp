#include "uiframework/core/window/window_wnd.h"

#include "uiframework/core/paint/paint_manager.h"

namespace SkinUI {

namespace {

// The window property that holds the object of a superclassed window.
const wchar_t kObjectProperty[] = L"WndX";

// The module the window classes are registered in and the windows created
// for: the framework's instance, the program itself when none was set.
HINSTANCE WindowModule() {
    HINSTANCE instance = CPaintManagerUI::GetInstance();
    return instance ? instance : ::GetModuleHandleW(nullptr);
}

void StoreObject(HWND hwnd, CWindowWnd* self, bool inProperty) {
    if (inProperty)
        ::SetPropW(hwnd, kObjectProperty, self);
    else
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
}

CWindowWnd* LoadObject(HWND hwnd, bool inProperty) {
    if (inProperty) return static_cast<CWindowWnd*>(::GetPropW(hwnd, kObjectProperty));
    return reinterpret_cast<CWindowWnd*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

void ClearObject(HWND hwnd, bool inProperty) {
    if (inProperty) {
        ::SetPropW(hwnd, kObjectProperty, nullptr);
        ::RemovePropW(hwnd, kObjectProperty);
    } else {
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    }
}

}  // namespace

CWindowWnd::CWindowWnd() : m_hWnd(nullptr), m_oldWndProc(::DefWindowProcW) {}

CWindowWnd::~CWindowWnd() { DetachWindow(); }

void CWindowWnd::DetachWindow() {
    HWND hwnd = m_hWnd;
    if (!hwnd) return;
    m_hWnd = nullptr;
    if (!::IsWindow(hwnd)) return;
    // No virtual call here: this also runs in the destructor. The window
    // tells which of the two procedures it was made with.
    bool attached = false;
    if (::GetPropW(hwnd, kObjectProperty) == this) {
        ::RemovePropW(hwnd, kObjectProperty);
        attached = true;
    }
    if (reinterpret_cast<CWindowWnd*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA)) == this) {
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        attached = true;
    }
    if (!attached) return;
    // The window's procedure becomes the saved one, unless someone else has
    // subclassed it since (their chain then ends in a static procedure that
    // finds no object and calls DefWindowProcW).
    const WNDPROC current = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(hwnd, GWLP_WNDPROC));
    if (current == &CWindowWnd::StaticWndProc || current == &CWindowWnd::SuperclassWndProc)
        ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_oldWndProc));
}

bool CWindowWnd::RegisterWndClass() {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    // Registered by an earlier window already: asking costs nothing, while a
    // registration that fails as a duplicate costs a call into the system
    // at every window's creation. A class of that name with another
    // procedure is left to the registration, as before.
    if (GetWndClassName() && ::GetClassInfoExW(WindowModule(), GetWndClassName(), &wc) &&
        wc.lpfnWndProc == &CWindowWnd::StaticWndProc)
        return true;
    wc = WNDCLASSEXW();
    wc.cbSize = sizeof(wc);
    wc.style = GetWndClassStyle();
    wc.lpfnWndProc = &CWindowWnd::StaticWndProc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = WindowModule();
    wc.hIcon = nullptr;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = nullptr;
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = GetWndClassName();
    if (!wc.lpszClassName) return false;
    if (::RegisterClassExW(&wc) != 0) return true;
    return ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

bool CWindowWnd::RegisterSuperclass() {
    const wchar_t* baseName = GetBaseClassName();
    const wchar_t* className = GetWndClassName();
    if (!baseName || !className) return false;
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    // The system classes first, then the module's own.
    if (!::GetClassInfoExW(nullptr, baseName, &wc) && !::GetClassInfoExW(WindowModule(), baseName, &wc)) return false;
    m_oldWndProc = wc.lpfnWndProc;
    wc.lpfnWndProc = &CWindowWnd::SuperclassWndProc;
    wc.hInstance = WindowModule();
    wc.lpszClassName = className;
    if (::RegisterClassExW(&wc) != 0) return true;
    return ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND CWindowWnd::Create(HWND parent, const wchar_t* windowName, DWORD style, DWORD exStyle, const RECT& rc,
                        HMENU menu) {
    return Create(parent, windowName, style, exStyle, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, menu);
}

HWND CWindowWnd::Create(HWND parent, const wchar_t* windowName, DWORD style, DWORD exStyle, int x, int y, int cx,
                        int cy, HMENU menu) {
    if (GetBaseClassName() != nullptr) {
        if (!RegisterSuperclass()) return nullptr;
    } else if (!RegisterWndClass()) {
        return nullptr;
    }
    // WM_NCCREATE stores the handle and WM_NCDESTROY clears it again, so
    // nothing is written here: a window whose creation fails is destroyed
    // inside the call, and an object that deletes itself in OnDestroyed has
    // ended by the time it returns.
    return ::CreateWindowExW(exStyle, GetWndClassName(), windowName, style, x, y, cx, cy, parent, menu,
                             WindowModule(), this);
}

LRESULT CWindowWnd::RouteMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool objectInProperty) {
    CWindowWnd* self = nullptr;
    if (message == WM_NCCREATE) {
        const CREATESTRUCTW* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        self = static_cast<CWindowWnd*>(create->lpCreateParams);
        if (self) {
            self->m_hWnd = hwnd;
            StoreObject(hwnd, self, objectInProperty);
        }
    } else {
        self = LoadObject(hwnd, objectInProperty);
        if (message == WM_NCDESTROY && self) {
            const LRESULT result = ::CallWindowProcW(self->m_oldWndProc, hwnd, message, wParam, lParam);
            ClearObject(hwnd, objectInProperty);
            self->m_hWnd = nullptr;
            self->OnDestroyed(hwnd);  // the object may delete itself here
            return result;
        }
    }
    if (self) return self->ProcessMessage(message, wParam, lParam);
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK CWindowWnd::StaticWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return RouteMessage(hwnd, message, wParam, lParam, false);
}

LRESULT CALLBACK CWindowWnd::SuperclassWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return RouteMessage(hwnd, message, wParam, lParam, true);
}

LRESULT CWindowWnd::ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::CallWindowProcW(m_oldWndProc, m_hWnd, message, wParam, lParam);
}

UINT CWindowWnd::ShowModal() {
    // Locals only from here on: the object may end inside the loop (a window
    // that deletes itself in OnDestroyed).
    HWND hwnd = m_hWnd;
    if (!hwnd || !::IsWindow(hwnd)) return 0;
    HWND owner = ::GetWindow(hwnd, GW_OWNER);
    ::ShowWindow(hwnd, SW_SHOWNORMAL);
    if (owner) ::EnableWindow(owner, FALSE);
    UINT result = 0;
    bool quit = false;
    WPARAM quitCode = 0;
    MSG msg = {};
    while (::IsWindow(hwnd)) {
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got == -1) break;  // an error: nothing more will come
        if (got == 0) {
            quit = true;
            quitCode = msg.wParam;
            break;
        }
        const bool closing = msg.message == WM_CLOSE && msg.hwnd == hwnd;
        if (closing) {
            result = static_cast<UINT>(msg.wParam);
            // The owner must be enabled before this window goes, or the
            // activation would pass to some other program's window.
            if (owner) {
                ::EnableWindow(owner, TRUE);
                ::SetFocus(owner);
            }
        }
        if (!CPaintManagerUI::FilterQueuedMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        // A window that refused to close is still modal: its owner stays
        // disabled while the loop goes on.
        if (closing && owner && ::IsWindow(hwnd)) ::EnableWindow(owner, FALSE);
    }
    if (owner) {
        ::EnableWindow(owner, TRUE);
        ::SetFocus(owner);
    }
    if (quit) {
        // The window outlives the loop only when the loop was quit. Its
        // object is usually the opener's local, which ends right after this
        // call: the window goes now, while the object can still take its
        // last messages. Should it survive (another thread's window), the
        // object is detached so that nothing reaches it later.
        if (::IsWindow(hwnd)) {
            ::DestroyWindow(hwnd);
            if (::IsWindow(hwnd) && m_hWnd == hwnd) DetachWindow();
        }
        ::PostQuitMessage(static_cast<int>(quitCode));
    }
    return result;
}

void CWindowWnd::Close(UINT result) {
    if (!m_hWnd || !::IsWindow(m_hWnd)) return;
    ::PostMessageW(m_hWnd, WM_CLOSE, static_cast<WPARAM>(result), 0);
}

void CWindowWnd::ShowWindow(bool show, bool takeFocus) {
    if (!m_hWnd || !::IsWindow(m_hWnd)) return;
    ::ShowWindow(m_hWnd, show ? (takeFocus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE) : SW_HIDE);
}

void CWindowWnd::CenterWindow() {
    if (!m_hWnd || !::IsWindow(m_hWnd)) return;
    RECT rcDlg = {};
    ::GetWindowRect(m_hWnd, &rcDlg);
    HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    ::GetMonitorInfoW(::MonitorFromWindow(owner ? owner : m_hWnd, MONITOR_DEFAULTTONEAREST), &info);
    const RECT rcWork = info.rcWork;
    RECT rcArea = rcWork;
    if (owner) ::GetWindowRect(owner, &rcArea);
    const int width = rcDlg.right - rcDlg.left;
    const int height = rcDlg.bottom - rcDlg.top;
    int x = (rcArea.left + rcArea.right) / 2 - width / 2;
    int y = (rcArea.top + rcArea.bottom) / 2 - height / 2;
    if (x < rcWork.left)
        x = rcWork.left;
    else if (x + width > rcWork.right)
        x = rcWork.right - width;
    if (y < rcWork.top)
        y = rcWork.top;
    else if (y + height > rcWork.bottom)
        y = rcWork.bottom - height;
    ::SetWindowPos(m_hWnd, nullptr, x, y, -1, -1, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWindowWnd::ResizeClient(int cx, int cy) {
    if (!m_hWnd || !::IsWindow(m_hWnd)) return;
    RECT rc = {};
    if (!::GetClientRect(m_hWnd, &rc)) return;
    if (cx != -1) rc.right = cx;
    if (cy != -1) rc.bottom = cy;
    const DWORD style = static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE));
    const BOOL menu = !(style & WS_CHILD) && ::GetMenu(m_hWnd) != nullptr;
    if (!::AdjustWindowRectEx(&rc, style, menu, exStyle)) return;
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, rc.right - rc.left, rc.bottom - rc.top,
                   SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
}

void CWindowWnd::SetIcon(UINT resourceId) {
    if (!m_hWnd) return;
    HINSTANCE module = WindowModule();
    // The large icon at the system size rounded up to a multiple of 16.
    const int cx = (::GetSystemMetrics(SM_CXICON) + 15) / 16 * 16;
    const int cy = (::GetSystemMetrics(SM_CYICON) + 15) / 16 * 16;
    HICON big = static_cast<HICON>(
        ::LoadImageW(module, MAKEINTRESOURCEW(resourceId), IMAGE_ICON, cx, cy, LR_DEFAULTCOLOR));
    ::SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    HICON small = static_cast<HICON>(
        ::LoadImageW(module, MAKEINTRESOURCEW(resourceId), IMAGE_ICON, cx, cy, LR_DEFAULTCOLOR));
    ::SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

LRESULT CWindowWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
}

LRESULT CWindowWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostMessageW(m_hWnd, message, wParam, lParam);
}

}  // namespace SkinUI
