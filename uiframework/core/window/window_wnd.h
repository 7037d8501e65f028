#pragma once
// CWindowWnd: one native window driven by an object. The object registers its
// window class (or a superclass of a system class), creates the window with
// itself as the creation parameter, and from then on receives every message
// of that window in its virtual ProcessMessage. The framework's top-level
// windows (WindowImplBase) and the controls' native pop-ups (edit, combo,
// ActiveX host) derive from it.
//
// The object is found from the window through GWLP_USERDATA (or the "WndX"
// property for a superclass); after the window's last message the handle is
// cleared and OnDestroyed runs, after which the object may delete itself.
// A window belongs to the thread that created it; other threads only post.
#include <windows.h>

namespace SkinUI {

class CWindowWnd {
public:
    CWindowWnd();
    CWindowWnd(const CWindowWnd&) = delete;
    CWindowWnd& operator=(const CWindowWnd&) = delete;

    HWND GetHWND() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    bool RegisterWndClass();
    bool RegisterSuperclass();

    // The window handle, or null when the class cannot be registered or the
    // window cannot be created.
    HWND Create(HWND parent, const wchar_t* windowName, DWORD style, DWORD exStyle, int x = CW_USEDEFAULT,
                int y = CW_USEDEFAULT, int cx = CW_USEDEFAULT, int cy = CW_USEDEFAULT, HMENU menu = nullptr);
    HWND Create(HWND parent, const wchar_t* windowName, DWORD style, DWORD exStyle, const RECT& rc,
                HMENU menu = nullptr);

    // Shows the window and runs a message loop until it is closed; the owner
    // is disabled meanwhile. Returns the result given to Close, 0 when the
    // window ended without one.
    UINT ShowModal();
    // Posts WM_CLOSE with the result as wParam; nothing without a window.
    void Close(UINT result = IDOK);
    void ShowWindow(bool show = true, bool takeFocus = true);
    void CenterWindow();
    // -1 keeps the current client width or height.
    void ResizeClient(int cx = -1, int cy = -1);
    void SetIcon(UINT resourceId);

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    LRESULT PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

protected:
    virtual const wchar_t* GetWndClassName() const = 0;
    // Null: a class of its own; otherwise the system (or module) class to
    // superclass.
    virtual const wchar_t* GetBaseClassName() const { return nullptr; }
    virtual UINT GetWndClassStyle() const { return 0; }
    // Default: the saved window procedure (DefWindowProcW, or the superclassed
    // class's procedure).
    virtual LRESULT ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Called after the window's last message, with its former handle.
    virtual void OnDestroyed(HWND hwnd) {}

public:
    // Declared after the five operations above: the destructor's slots
    // follow them (the framework's fixed slot order). A window
    // that still exists when its object ends is detached from it first, so
    // its later messages go to DefWindowProcW, never to a freed object.
    virtual ~CWindowWnd();

protected:
    // Cuts the link between the window and this object: the window forgets
    // the object (GWLP_USERDATA or "WndX" cleared), its procedure becomes
    // the saved one (DefWindowProcW, or the superclassed class's), and the
    // handle field is cleared. The window itself stays. Nothing without a
    // window.
    void DetachWindow();

    static LRESULT CALLBACK StaticWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK SuperclassWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_hWnd;
    WNDPROC m_oldWndProc;

private:
    // The body of both procedures. The object is kept in GWLP_USERDATA for
    // the classes registered here and in the "WndX" property for superclassed
    // ones (objectInProperty), whose own procedure may use the user data.
    static LRESULT RouteMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool objectInProperty);
};

}  // namespace SkinUI
