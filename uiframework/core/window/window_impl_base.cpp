/*
 * Runs a borderless skinned window from creation to teardown by passing its messages through a
 * chain in which each stage may consume them. ProcessMessage tries the handler for that message
 * first, then HandleCustomMessage, then the paint manager, and last the saved window procedure.
 * OnCreate must run before anything that looks up controls, since it attaches the manager to the
 * window and builds the tree that hit testing and button switching search. Clicks come back the
 * other way, from a control through Notify and the message map to OnClick, which turns them into
 * close or system commands. Because a handler can end the window and the object with it, code that
 * continues after such a call keeps the handle in a local and tests it before using members.
 */
#include "uiframework/core/window/window_impl_base.h"

#include <cwchar>
#include <cwctype>

#include "uiframework/core/base/framework_log.h"
#include "uiframework/core/controls/control.h"

namespace SkinUI {

SKINUI_BEGIN_MESSAGE_MAP(WindowImplBase, CNotifyPump)
    SKINUI_ON_NOTIFY(L"click", L"", &WindowImplBase::OnClick)
SKINUI_END_MESSAGE_MAP()

namespace {

// The signed coordinates of a mouse message (windowsx.h is left out: its
// GetWindowStyle macro would take the name of the slot below).
inline int PointX(LPARAM lParam) { return static_cast<short>(LOWORD(lParam)); }
// The cast to short keeps the sign. A monitor above or left of the primary one has negative screen
// coordinates: a high word of 0xFFF6 must read as -10, not 65526.
inline int PointY(LPARAM lParam) { return static_cast<short>(HIWORD(lParam)); }

// The control classes (lower case) a caption drag may start on.
const wchar_t* const kStaticClasses[] = {
    L"controlui",          L"textui",      L"labelui",         L"containerui",    L"horizontallayoutui",
    L"verticallayoutui",   L"tablayoutui", L"childlayoutui",   L"dialoglayoutui", L"progresscontainerui",
};

// "加载资源文件失败：", the start of the skin failure message.
const wchar_t kSkinLoadFailed[] = L"\u52A0\u8F7D\u8D44\u6E90\u6587\u4EF6\u5931\u8D25\uFF1A";

}  // namespace

WindowImplBase::WindowImplBase() {}

WindowImplBase::~WindowImplBase() {
    // Before the paint manager goes: a window that outlives this object must
    // not reach it (or the manager) any more.
    DetachWindow();
}

UINT WindowImplBase::GetWndClassStyle() const { return CS_DBLCLKS; }

void WindowImplBase::ReservedHook() {}

void WindowImplBase::InitWindow() {}

// The close button only posts WM_CLOSE, so this handler returns before the window goes. The other
// three commands are sent, so OnSysCommand has already run, buttons switched, when SendMessage
// returns.
void WindowImplBase::OnClick(TNotifyMsg& msg) {
    if (!msg.sender) return;
    // text points into this local string, so name has to stay in scope for all the comparisons.
    const CUIString name = msg.sender->GetName();
    const wchar_t* text = name.GetData();
    if (wcscmp(text, L"closebtn") == 0) {
        // The 1 travels as the wParam of WM_CLOSE, and ShowModal returns it as its result.
        Close(1);
    } else if (wcscmp(text, L"minbtn") == 0) {
        SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    } else if (wcscmp(text, L"maxbtn") == 0) {
        SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    } else if (wcscmp(text, L"restorebtn") == 0) {
        SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
    }
}

bool WindowImplBase::IsStaticControlClass(const wchar_t* className) {
    if (!className) return false;
    wchar_t lower[64];
    size_t length = wcslen(className);
    // The buffer takes 63 characters and the terminator, so a name of 64 or more is turned away
    // before the copy. The loop below runs to i == length on purpose, to copy the terminator that
    // wcscmp needs.
    if (length >= sizeof(lower) / sizeof(lower[0])) return false;  // longer than any static class
    for (size_t i = 0; i <= length; ++i) lower[i] = static_cast<wchar_t>(towlower(className[i]));
    for (const wchar_t* name : kStaticClasses)
        if (wcscmp(lower, name) == 0) return true;
    return false;
}

// Walks from the control up to the root and stops at the first class that is not in the list. A
// label inside a button therefore fails on the button, and the click goes to the control instead
// of starting a drag. Null, meaning no control was found, is not draggable either.
bool WindowImplBase::IsOverStaticControl(CControlUI* control) {
    if (!control) return false;
    for (CControlUI* node = control; node; node = node->GetParent())
        if (!IsStaticControlClass(node->GetClass())) return false;
    return true;
}

CUIString WindowImplBase::GetSkinResourceType() { return CUIString(); }

const wchar_t* WindowImplBase::GetPaintManagerName() { return nullptr; }

bool WindowImplBase::OnDefaultKey(UINT key) { return key == VK_ESCAPE; }

// Declining sends WM_CLOSE on down the chain; when nothing there consumes it, DefWindowProcW
// destroys the window. An override that leaves handled true keeps the window open.
LRESULT WindowImplBase::OnClose(UINT, WPARAM, LPARAM, bool& handled) {
    handled = false;
    return 0;
}

LRESULT WindowImplBase::OnDestroy(UINT, WPARAM, LPARAM, bool& handled) {
    handled = false;
    return 0;
}

// On deactivation (wParam 0) the TRUE lets the system go on with the change; FALSE would block it.
// On activation the result is ignored. Leaving handled true keeps DefWindowProcW from drawing a
// standard title bar over the skin. A minimised window has no skin to protect and takes the
// default path.
LRESULT WindowImplBase::OnNcActivate(UINT, WPARAM wParam, LPARAM, bool& handled) {
    if (::IsIconic(m_hWnd)) {
        handled = false;
        return 0;
    }
    return wParam == 0 ? TRUE : FALSE;
}

// Returning 0 with the proposed rectangle untouched makes the client area as large as the window,
// which is what removes the standard frame.
LRESULT WindowImplBase::OnNcCalcSize(UINT, WPARAM, LPARAM, bool&) { return 0; }

// Stays handled so that the default procedure draws no frame.
LRESULT WindowImplBase::OnNcPaint(UINT, WPARAM, LPARAM, bool&) { return 0; }

LRESULT WindowImplBase::OnNcHitTest(UINT, WPARAM, LPARAM lParam, bool&) {
    POINT pt = {PointX(lParam), PointY(lParam)};
    ::ScreenToClient(m_hWnd, &pt);
    RECT rcClient = {};
    ::GetClientRect(m_hWnd, &rcClient);

    // A maximised window offers no sizing borders, so its edge pixels fall through to the caption
    // test.
    if (!::IsZoomed(m_hWnd)) {
        // Each border is exactly as wide as the size box says: the first
        // sizebox.left columns, the last sizebox.right columns, and so on.
        const RECT box = m_pm.GetSizeBox();
        const bool left = pt.x < rcClient.left + box.left;
        // In a client area 800 wide with a right border of 4, x = 796 is the first column that
        // sizes and 795 the last that does not.
        const bool right = pt.x >= rcClient.right - box.right;
        // The top and bottom rows come before the plain sides, because only there can a side hit
        // become a corner.
        if (pt.y < rcClient.top + box.top) {
            if (left) return HTTOPLEFT;
            if (right) return HTTOPRIGHT;
            return HTTOP;
        }
        if (pt.y >= rcClient.bottom - box.bottom) {
            if (left) return HTBOTTOMLEFT;
            if (right) return HTBOTTOMRIGHT;
            return HTBOTTOM;
        }
        if (left) return HTLEFT;
        if (right) return HTRIGHT;
    }

    RECT caption = m_pm.GetCaptionRect();
    // A caption bottom of -1 stands for the full client height, so the whole window can be dragged
    // wherever the control test agrees.
    if (caption.bottom == -1) caption.bottom = rcClient.bottom - rcClient.top;
    // Left and right are insets from the window's edges, while top and bottom are plain y
    // positions. A caption of 0,0,100,32 in a window 800 wide covers x 0 to 699 and y 0 to 31,
    // leaving the last 100 columns out.
    if (pt.x >= rcClient.left + caption.left && pt.x < rcClient.right - caption.right && pt.y >= caption.top &&
        pt.y < caption.bottom) {
        // HTCAPTION hands the mouse to the system, which then moves the window. Interactive
        // controls must fall through to HTCLIENT, or they would get no ordinary client mouse
        // messages.
        if (IsOverStaticControl(m_pm.FindControl(pt))) return HTCAPTION;
    }
    return HTCLIENT;
}

LRESULT WindowImplBase::OnGetMinMaxInfo(UINT, WPARAM, LPARAM lParam, bool&) {
    MINMAXINFO* info = reinterpret_cast<MINMAXINFO*>(lParam);
    if (!info) return 0;
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    ::GetMonitorInfoW(::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTOPRIMARY), &monitor);
    RECT work = monitor.rcWork;
    // The maximised position is relative to the window's monitor.
    if (!(monitor.dwFlags & MONITORINFOF_PRIMARY)) ::OffsetRect(&work, -work.left, -work.top);
    const int workWidth = work.right - work.left;
    const int workHeight = work.bottom - work.top;
    info->ptMaxPosition.x = work.left;
    info->ptMaxPosition.y = work.top;
    info->ptMaxSize.x = workWidth;
    info->ptMaxSize.y = workHeight;
    const SIZE maxInfo = m_pm.GetMaxInfo();
    // A zero in the skin's maximum means no limit of its own, and each axis falls back separately.
    // With a maximum of 0,700 the width may reach the work area's width while the height stops at
    // 700.
    info->ptMaxTrackSize.x = maxInfo.cx == 0 ? workWidth : maxInfo.cx;
    info->ptMaxTrackSize.y = maxInfo.cy == 0 ? workHeight : maxInfo.cy;
    const SIZE minInfo = m_pm.GetMinInfo();
    info->ptMinTrackSize.x = minInfo.cx;
    info->ptMinTrackSize.y = minInfo.cy;
    return 0;
}

LRESULT WindowImplBase::OnMouseWheel(UINT, WPARAM, LPARAM, bool& handled) {
    handled = false;
    return 0;
}

LRESULT WindowImplBase::OnMouseHover(UINT, WPARAM, LPARAM, bool& handled) {
    handled = false;
    return 0;
}

bool WindowImplBase::SetWindowRegion(HWND hwnd, HRGN region) {
    if (!region) return false;
    if (::SetWindowRgn(hwnd, region, TRUE) != 0) return true;  // the system owns it now
    ::DeleteObject(region);
    return false;
}

bool WindowImplBase::ApplyWindowRegion(HWND hwnd, int width, int height, SIZE roundCorner) {
    // Ownership of the new region passes straight to SetWindowRegion, which also deals with a null
    // handle when creation fails.
    return SetWindowRegion(hwnd, ::CreateRoundRectRgn(0, 0, width + 1, height + 1, roundCorner.cx, roundCorner.cy));
}

LRESULT WindowImplBase::OnSize(UINT, WPARAM, LPARAM, bool& handled) {
    // The region is rebuilt at each size, since the old one would clip a window that has grown. It
    // uses the window rectangle because regions are measured from the window's top left corner.
    // Minimising is skipped, so the last region stays in place.
    if (!::IsIconic(m_hWnd)) {
        RECT rc = {};
        ::GetWindowRect(m_hWnd, &rc);
        ApplyWindowRegion(m_hWnd, rc.right - rc.left, rc.bottom - rc.top, m_pm.GetRoundCorner());
    }
    // The paint manager sees WM_SIZE too.
    handled = false;
    return 0;
}

LRESULT WindowImplBase::OnChar(UINT, WPARAM, LPARAM, bool& handled) {
    handled = false;
    return 0;
}

LRESULT WindowImplBase::OnSysCommand(UINT message, WPARAM wParam, LPARAM lParam, bool&) {
    HWND hwnd = m_hWnd;
    // The low four bits of the command are the system's own.
    if ((wParam & 0xFFF0) == SC_CLOSE) {
        ::SendMessageW(hwnd, WM_CLOSE, 0, 0);
        // Return at once: WM_CLOSE may have destroyed the window, and the object with it.
        return 0;
    }
    // Taken before the command runs, so that the buttons are touched only when the maximised state
    // really changed.
    const BOOL wasZoomed = ::IsZoomed(hwnd);
    const LRESULT result = CWindowWnd::ProcessMessage(message, wParam, lParam);
    // The system's move and size loops dispatch messages: the window may be
    // gone, and with it an object that deletes itself in OnDestroyed.
    if (!::IsWindow(hwnd)) return result;
    if (::IsZoomed(hwnd) != wasZoomed) {
        const bool zoomed = ::IsZoomed(hwnd) != FALSE;
        CControlUI* maxButton = m_pm.FindControl(L"maxbtn");
        CControlUI* restoreButton = m_pm.FindControl(L"restorebtn");
        // A skin may lack either button, so each is checked on its own. Exactly one of the two is
        // meant to show: restore while maximised, maximise otherwise.
        if (maxButton) maxButton->SetVisible(!zoomed);
        if (restoreButton) restoreButton->SetVisible(zoomed);
    }
    return result;
}

LRESULT WindowImplBase::OnCreate(UINT, WPARAM, LPARAM, bool&) {
    FrameworkLog::Open();
    FrameworkLog::Write(g_frameworkLog, 3, "[INFO] %d - OnCreate 1", static_cast<int>(::GetCurrentThreadId()));
    LONG_PTR style = ::GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    style &= ~static_cast<LONG_PTR>(WS_CAPTION);
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, style | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);

    // The manager needs the window before the builder runs, because the builder is given the
    // manager along with the skin.
    m_pm.AttachWindow(m_hWnd, GetPaintManagerName());
    m_pm.AddPreMessageFilter(this);

    const CUIString type = GetSkinResourceType();
    const CUIString source = GetSkinSource();
    CDialogBuilder builder;
    CControlUI* root = nullptr;
    if (type.IsEmpty()) {
        FrameworkLog::Write(g_frameworkLog, 3, "[INFO] %d - OnCreate 3", static_cast<int>(::GetCurrentThreadId()));
        root = builder.Create(source.GetData(), nullptr, this, &m_pm);
    } else {
        FrameworkLog::Write(g_frameworkLog, 3, "[INFO] %d - OnCreate 2", static_cast<int>(::GetCurrentThreadId()));
        // The source is decimal text here: "101" becomes resource id 101. Text that does not start
        // with a number gives id 0.
        const int id = static_cast<int>(wcstol(source.GetData(), nullptr, 10));
        root = builder.Create(MAKEINTRESOURCEW(id), type.GetData(), this, &m_pm);
    }
    if (!root) {
        CUIString text(kSkinLoadFailed);
        text += source;
        ::MessageBoxW(nullptr, text.GetData(), L"SkinUI", MB_OK | MB_ICONERROR);
        ::ExitProcess(1);
    }
    // The tree is attached before InitWindow, so an override can already look up controls by name.
    // Both registrations, the filter above and the notifier below, are undone in OnDestroyed.
    m_pm.AttachRoot(root);
    m_pm.AddNotifier(this);
    InitWindow();
    // Zero lets creation continue; -1 would make the system destroy the window.
    return 0;
}

LRESULT WindowImplBase::OnKeyDown(UINT, WPARAM, LPARAM, bool& handled) {
    handled = false;
    return 0;
}

LRESULT WindowImplBase::OnKillFocus(UINT, WPARAM, LPARAM, bool& handled) {
    handled = false;
    return 0;
}

LRESULT WindowImplBase::OnSetFocus(UINT, WPARAM, LPARAM, bool& handled) {
    handled = false;
    return 0;
}

LRESULT WindowImplBase::OnLButtonDown(UINT, WPARAM, LPARAM, bool& handled) {
    handled = false;
    return 0;
}

LRESULT WindowImplBase::OnLButtonUp(UINT, WPARAM, LPARAM, bool& handled) {
    handled = false;
    return 0;
}

LRESULT WindowImplBase::OnMouseMove(UINT, WPARAM, LPARAM, bool& handled) {
    handled = false;
    return 0;
}

LRESULT WindowImplBase::HandleCustomMessage(UINT, WPARAM, LPARAM, bool& handled) {
    handled = false;
    return 0;
}

LONG WindowImplBase::GetWindowStyle() {
    const LONG style = static_cast<LONG>(::GetWindowLongPtrW(m_hWnd, GWL_STYLE));
    return style & ~WS_CAPTION;
}

LRESULT WindowImplBase::ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // A handler may destroy the window, and an object that deletes itself in
    // OnDestroyed ends with it: once the window is gone nothing of this
    // object is touched any more.
    HWND hwnd = m_hWnd;
    LRESULT result = 0;
    // Starts true, so a handler that never touches the flag consumes its message.
    bool handled = true;
    switch (message) {
    case WM_CREATE: result = OnCreate(message, wParam, lParam, handled); break;
    case WM_CLOSE: result = OnClose(message, wParam, lParam, handled); break;
    case WM_DESTROY: result = OnDestroy(message, wParam, lParam, handled); break;
    case WM_NCACTIVATE: result = OnNcActivate(message, wParam, lParam, handled); break;
    case WM_NCCALCSIZE: result = OnNcCalcSize(message, wParam, lParam, handled); break;
    case WM_NCPAINT: result = OnNcPaint(message, wParam, lParam, handled); break;
    case WM_NCHITTEST: result = OnNcHitTest(message, wParam, lParam, handled); break;
    case WM_GETMINMAXINFO: result = OnGetMinMaxInfo(message, wParam, lParam, handled); break;
    case WM_MOUSEWHEEL: result = OnMouseWheel(message, wParam, lParam, handled); break;
    case WM_SIZE: result = OnSize(message, wParam, lParam, handled); break;
    case WM_CHAR: result = OnChar(message, wParam, lParam, handled); break;
    case WM_SYSCOMMAND: result = OnSysCommand(message, wParam, lParam, handled); break;
    case WM_KEYDOWN: result = OnKeyDown(message, wParam, lParam, handled); break;
    case WM_KILLFOCUS: result = OnKillFocus(message, wParam, lParam, handled); break;
    case WM_SETFOCUS: result = OnSetFocus(message, wParam, lParam, handled); break;
    case WM_LBUTTONUP: result = OnLButtonUp(message, wParam, lParam, handled); break;
    case WM_LBUTTONDOWN: result = OnLButtonDown(message, wParam, lParam, handled); break;
    case WM_MOUSEMOVE: result = OnMouseMove(message, wParam, lParam, handled); break;
    case WM_MOUSEHOVER: result = OnMouseHover(message, wParam, lParam, handled); break;
    default: handled = false; break;
    }
    if (handled || !::IsWindow(hwnd)) return result;
    handled = false;
    // Overwrites the result of a handler that declined, so a value returned along with handled =
    // false is lost.
    result = HandleCustomMessage(message, wParam, lParam, handled);
    if (handled || !::IsWindow(hwnd)) return result;
    // The manager fills result only for the caller's use when it consumes the message. The window
    // test comes second, so it also catches a window destroyed during that call, before the base
    // class reads its members.
    if (m_pm.HandleWindowMessage(message, wParam, lParam, result) || !::IsWindow(hwnd)) return result;
    return CWindowWnd::ProcessMessage(message, wParam, lParam);
}

void WindowImplBase::OnDestroyed(HWND) {
    // The manager revokes its drop registration at WM_DESTROY; a window that
    // handled WM_DESTROY itself, or one whose creation failed, never passed
    // it on, and OLE must not keep the manager once the window is gone.
    m_pm.RevokeDropWindow();
    m_pm.RemovePreMessageFilter(this);
    m_pm.RemoveNotifier(this);
    m_pm.ForgetControl(m_pm.GetRoot());
}

void WindowImplBase::Notify(TNotifyMsg& msg) { RouteNotify(msg); }

LRESULT WindowImplBase::MessageHandler(UINT message, WPARAM wParam, LPARAM, bool&) {
    if (message == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE))
        return OnDefaultKey(static_cast<UINT>(wParam)) ? 1 : 0;
    return 0;
}

CControlUI* WindowImplBase::CreateControl(const wchar_t*) { return nullptr; }

const wchar_t* WindowImplBase::QueryControlText(const wchar_t*, const wchar_t*) { return nullptr; }

}  // namespace SkinUI
