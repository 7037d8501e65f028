#pragma once
// WindowImplBase: the base of every skinned top-level window. It owns the
// window's paint manager, builds the control tree from the skin file
// (GetSkinSource) when the native window is created, splits the window
// messages into one virtual handler per message, and routes the controls'
// notifications through the static message maps (CNotifyPump) to handler
// methods. Borderless: the whole window is client area; the skin's "sizebox",
// "caption", "roundcorner", "mininfo" and "maxinfo" give its sizing borders,
// drag area, region and track sizes.
//
// Use: construct; Create (WM_CREATE builds the skin and runs InitWindow);
// CenterWindow, ShowWindow or ShowModal; Close. OnDestroyed is the last call.
// A skin that cannot be built shows "加载资源文件失败：" + source and ends the
// process with exit code 1.
//
// Every message handler has the form (message, wParam, lParam, handled) and
// returns the message result; handled arrives true, and a handler that
// declines sets it false and returns 0. The order of the virtual operations
// below is the framework's fixed slot order: derived windows
// append after GetWindowStyle.
#include <windows.h>

#include "uiframework/core/markup/dialog_builder.h"
#include "uiframework/core/paint/listener_interfaces.h"
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/resources/resource_registry.h"
#include "uiframework/core/window/notify_pump.h"
#include "uiframework/core/window/window_wnd.h"

// windowsx.h has a macro of the name of the GetWindowStyle slot; it is set
// aside while the class is declared (files that include windowsx.h and call
// or override the slot write (GetWindowStyle)() or #undef it).
#pragma push_macro("GetWindowStyle")
#undef GetWindowStyle

namespace SkinUI {

class CControlUI;

class WindowImplBase : public CWindowWnd,
                       public CNotifyPump,
                       public INotifyUI,
                       public IMessageFilterUI,
                       public IDialogBuilderCallback,
                       public IQueryControlText {
    SKINUI_DECLARE_MESSAGE_MAP()

public:
    WindowImplBase();

    CPaintManagerUI& GetPaintManager() { return m_pm; }
    const CPaintManagerUI& GetPaintManager() const { return m_pm; }

    // The window region the window classes set: a round rectangle from 0,0
    // to (width + 1, height + 1) with the corner ellipse (0,0: a plain
    // rectangle; the region's right and bottom edges are exclusive, so it
    // covers the whole window). True when the region was set.
    static bool ApplyWindowRegion(HWND hwnd, int width, int height, SIZE roundCorner);
    // Hands the region to the window. Once SetWindowRgn accepts it the
    // system owns it and it must not be deleted; it is deleted here only when
    // SetWindowRgn refuses it. True when the window took it.
    static bool SetWindowRegion(HWND hwnd, HRGN region);

    // The caption-drag test of a control: it and all its ancestors must be
    // plain labels, texts or layouts (class names compared without case).
    static bool IsStaticControlClass(const wchar_t* className);

protected:
    // ---- the slots CWindowWnd starts (GetWndClassName stays pure) -------
    UINT GetWndClassStyle() const override;
    LRESULT ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Removes this window from the manager's pre-message filters and
    // notifiers and has the manager forget the root.
    void OnDestroyed(HWND hwnd) override;

public:
    ~WindowImplBase() override;

protected:
    // ---- the window's own slots, in order ---------------------------------
    virtual void ReservedHook();  // nothing calls it
    // Once the skin is built (inside WM_CREATE).
    virtual void InitWindow();

public:
    // "closebtn" Close(1); "minbtn", "maxbtn", "restorebtn" the system
    // commands; other senders nothing (names compared case-sensitively).
    virtual void OnClick(TNotifyMsg& msg);

protected:
    virtual bool IsOverStaticControl(CControlUI* control);
    // Empty: GetSkinSource is a skin file name; otherwise a resource type
    // and GetSkinSource the decimal resource id.
    virtual CUIString GetSkinResourceType();
    virtual CUIString GetSkinSource() = 0;
    virtual const wchar_t* GetPaintManagerName();
    // Enter and Escape, from the pre-message filter: true for VK_ESCAPE.
    virtual bool OnDefaultKey(UINT key);

    virtual LRESULT OnClose(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual LRESULT OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual LRESULT OnNcActivate(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual LRESULT OnNcCalcSize(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual LRESULT OnNcPaint(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual LRESULT OnNcHitTest(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual LRESULT OnGetMinMaxInfo(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual LRESULT OnMouseWheel(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual LRESULT OnMouseHover(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual LRESULT OnSize(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual LRESULT OnChar(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual LRESULT OnSysCommand(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual LRESULT OnCreate(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual LRESULT OnKeyDown(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual LRESULT OnKillFocus(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual LRESULT OnSetFocus(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual LRESULT OnLButtonDown(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual LRESULT OnLButtonUp(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual LRESULT OnMouseMove(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    // Every message the handlers above leave unhandled.
    virtual LRESULT HandleCustomMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    // The current style without WS_CAPTION (nothing calls it).
    virtual LONG GetWindowStyle();

public:
    // ---- the interfaces -------------------------------------------------
    // INotifyUI: CNotifyPump::RouteNotify.
    void Notify(TNotifyMsg& msg) override;
    // IMessageFilterUI, the pre-message filter: WM_KEYDOWN with VK_RETURN or
    // VK_ESCAPE returns OnDefaultKey(key) and leaves handled false; an
    // override that sets handled consumes the key.
    LRESULT MessageHandler(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
    // IDialogBuilderCallback: null.
    CControlUI* CreateControl(const wchar_t* className) override;
    // IQueryControlText: null.
    const wchar_t* QueryControlText(const wchar_t* id, const wchar_t* param) override;

protected:
    CPaintManagerUI m_pm;
};

}  // namespace SkinUI

#pragma pop_macro("GetWindowStyle")
