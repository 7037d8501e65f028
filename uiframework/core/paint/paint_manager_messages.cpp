// Turns the paint window's messages into control events: mouse, keys,
// focus, capture, hover tracking, tooltips, timers and reflected messages.
#include <windows.h>
#include <commctrl.h>
#include <windowsx.h>

#include "uiframework/core/controls/control.h"
#include "uiframework/core/paint/paint_manager.h"

namespace SkinUI {

namespace {

// Routes window messages to controls. HandleWindowMessage offers each message to the filters
// first, then applies the layered-window rules, then builds a TControlEvent for the control that
// is hovered, clicked, focused or under the pointer. A button press stores the click control and
// takes the capture, and mouse moves go to that control for as long as it stays stored. A true
// return means result holds the answer; false only means the message may be processed further,
// since an event has often been dispatched by then.
POINT PointOf(LPARAM lParam) { return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

POINT ScreenToClientPoint(HWND hwnd, LPARAM lParam) {
    // The coordinates are signed: on a monitor left of the primary one, a low word of 0xFFF6 means
    // x = -10.
    POINT pt = PointOf(lParam);
    ::ScreenToClient(hwnd, &pt);
    return pt;
}

}  // namespace

WORD CPaintManagerUI::GetModifierKeyState() {
    WORD state = 0;
    // GetKeyState is negative while the key is down, as of the input message being processed.
    if (::GetKeyState(VK_LBUTTON) < 0) state |= ModifierLButton;
    if (::GetKeyState(VK_RBUTTON) < 0) state |= ModifierRButton;
    if (::GetKeyState(VK_SHIFT) < 0) state |= ModifierShift;
    if (::GetKeyState(VK_CONTROL) < 0) state |= ModifierControl;
    if (::GetKeyState(VK_MENU) < 0) state |= ModifierAlt;
    return state;
}

TControlEvent CPaintManagerUI::MakeEvent(int type, CControlUI* sender, WPARAM wParam, LPARAM lParam) const {
    TControlEvent event;
    event.type = type;
    event.sender = sender;
    event.timestamp = GetTickCount();
    // The position comes from the manager, not from lParam, so mouse handlers must update
    // m_ptLastMousePos before they build an event.
    event.mousePos = m_ptLastMousePos;
    event.keyState = GetModifierKeyState();
    event.wParam = wParam;
    event.lParam = lParam;
    return event;
}

void CPaintManagerUI::SetCapture() {
    ::SetCapture(m_hWndPaint);
    // While this flag is set, OnMouseMove leaves the hovered control unchanged and WM_SETCURSOR is
    // answered without asking a control.
    m_bMouseCapture = true;
}

void CPaintManagerUI::ReleaseCapture() {
    ::ReleaseCapture();
    m_bMouseCapture = false;
}

bool CPaintManagerUI::AddPreMessageFilter(IMessageFilterUI* filter) { return m_aPreMessageFilters.Add(filter); }
bool CPaintManagerUI::AddMessageFilter(IMessageFilterUI* filter) { return m_aMessageFilters.Add(filter); }
bool CPaintManagerUI::AddTranslateAccelerator(ITranslateAccelerator* translator) {
    return m_aTranslateAccelerator.Add(translator);
}
bool CPaintManagerUI::AddPostPaint(CControlUI* control) { return m_aPostPaintControls.Add(control); }

namespace {
bool RemoveFirst(CUIPtrArray& list, void* item) {
    const int index = list.Find(item);
    return index >= 0 && list.Remove(index);
}
}  // namespace

bool CPaintManagerUI::RemovePreMessageFilter(IMessageFilterUI* filter) { return RemoveFirst(m_aPreMessageFilters, filter); }
bool CPaintManagerUI::RemoveMessageFilter(IMessageFilterUI* filter) { return RemoveFirst(m_aMessageFilters, filter); }
bool CPaintManagerUI::RemoveTranslateAccelerator(ITranslateAccelerator* translator) {
    return RemoveFirst(m_aTranslateAccelerator, translator);
}
bool CPaintManagerUI::RemovePostPaint(CControlUI* control) { return RemoveFirst(m_aPostPaintControls, control); }

LRESULT CPaintManagerUI::ReflectToChild(HWND child, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!child || !::IsWindow(child)) return 0;
    // The offset lets the child tell its own message, sent back to it, from an ordinary one:
    // WM_COMMAND, 0x0111, arrives as 0x2111.
    return ::SendMessageW(child, message + 0x2000, wParam, lParam);
}

void CPaintManagerUI::OnMouseMove(LPARAM lParam) {
    // Windows drops the tracking request once it has reported a hover or a leave. OnMouseHover and
    // OnMouseLeave clear the flag so that the next move asks again.
    if (!m_bMouseTracking) {
        TRACKMOUSEEVENT track = {sizeof(track), TME_HOVER | TME_LEAVE, m_hWndPaint, static_cast<DWORD>(m_iHoverTime)};
        // Once the tooltip window exists, its own initial delay replaces m_iHoverTime.
        if (m_hwndTooltip)
            track.dwHoverTime =
                static_cast<DWORD>(::SendMessageW(m_hwndTooltip, TTM_GETDELAYTIME, TTDT_INITIAL, 0));
        ::TrackMouseEvent(&track);
        m_bMouseTracking = true;
    }
    m_ptLastMousePos = PointOf(lParam);
    CControlUI* control = FindControl(m_ptLastMousePos);
    if (control && !IsOwnControl(control)) return;
    // The old control gets its leave event before the new one gets its enter event. During a
    // capture neither is sent, so a drag across other controls does not light them up.
    if (!m_bMouseCapture && control != m_pEventHover) {
        if (m_pEventHover) {
            TControlEvent leave = MakeEvent(EventMouseLeave, m_pEventHover);
            m_pEventHover->DispatchEvent(leave);
            if (m_hwndTooltip) ::SendMessageW(m_hwndTooltip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&m_ToolTip));
            m_pEventHover = nullptr;
        }
        if (control) {
            TControlEvent enter = MakeEvent(EventMouseEnter, control);
            control->DispatchEvent(enter);
            m_pEventHover = control;
        }
    }
    // A pressed control keeps receiving moves even when the pointer is outside it, which is what
    // dragging relies on.
    CControlUI* target = m_pEventClick ? m_pEventClick : control;
    if (target) {
        TControlEvent move = MakeEvent(EventMouseMove, target);
        target->DispatchEvent(move);
    }
}

void CPaintManagerUI::OnMouseLeave() {
    if (m_hwndTooltip) ::SendMessageW(m_hwndTooltip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&m_ToolTip));
    if (m_bMouseTracking) {
        // This point lies outside the client area, so the simulated move below normally ends the
        // hover. If the cursor is in fact still over the client area of the active window, its
        // real position is used and the hover survives.
        POINT pt = {-1, -1};
        POINT cursor = {};
        ::GetCursorPos(&cursor);
        RECT client = {};
        ::GetClientRect(m_hWndPaint, &client);
        POINT inClient = cursor;
        ::ScreenToClient(m_hWndPaint, &inClient);
        if (!::IsIconic(m_hWndPaint) && ::GetActiveWindow() == m_hWndPaint && ::PtInRect(&client, inClient) &&
            ::SendMessageW(m_hWndPaint, WM_NCHITTEST, 0, MAKELPARAM(cursor.x, cursor.y)) == HTCLIENT)
            pt = inClient;
        ::SendMessageW(m_hWndPaint, WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
    }
    // Cleared only after the simulated move, which would otherwise start tracking again for a
    // pointer that has left.
    m_bMouseTracking = false;
}

bool CPaintManagerUI::OnMouseHover(LPARAM lParam) {
    m_bMouseTracking = false;
    const POINT pt = PointOf(lParam);
    CControlUI* control = FindControl(pt);
    if (!control) return false;
    // The event goes to the hovered control, while the tip comes from the control under the
    // pointer. The two can differ during a capture.
    if (m_pEventHover) {
        TControlEvent hover = MakeEvent(EventMouseHover, m_pEventHover, 0, lParam);
        m_pEventHover->DispatchEvent(hover);
    }
    const CUIString tip = control->GetToolTip();
    if (tip.IsEmpty()) return true;
    // m_ToolTip keeps a pointer into this string and is passed again when the tip is hidden later,
    // so the text has to live in a member.
    m_sToolTipText = tip;
    ZeroMemory(&m_ToolTip, sizeof(m_ToolTip));
    // This size leaves out the structure's last field, because older common controls refuse the
    // larger size.
    m_ToolTip.cbSize = TTTOOLINFOW_V2_SIZE;
    m_ToolTip.uFlags = TTF_IDISHWND;
    m_ToolTip.hwnd = m_hWndPaint;
    m_ToolTip.uId = reinterpret_cast<UINT_PTR>(m_hWndPaint);
    m_ToolTip.hinst = GetInstance();
    m_ToolTip.lpszText = const_cast<wchar_t*>(m_sToolTipText.GetData());
    m_ToolTip.rect = control->GetPos();
    // The tooltip window is created on the first tip and then reused; later tips only replace the
    // tool's data.
    if (!m_hwndTooltip) {
        m_hwndTooltip = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                          CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hWndPaint,
                                          nullptr, GetInstance(), nullptr);
        if (!m_hwndTooltip) return true;
        ::SendMessageW(m_hwndTooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&m_ToolTip));
        ::SendMessageW(m_hwndTooltip, TTM_SETMAXTIPWIDTH, 0, control->GetToolTipWidth());
    }
    // A visible tip is left as it is. OnMouseMove hides it when the hovered control changes, so
    // the next hover finds it hidden and fills in the new text.
    if (!::IsWindowVisible(m_hwndTooltip)) {
        ::SendMessageW(m_hwndTooltip, TTM_SETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&m_ToolTip));
        ::SendMessageW(m_hwndTooltip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&m_ToolTip));
    }
    return true;
}

bool CPaintManagerUI::HandleWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (!m_hWndPaint) return false;
    // Runs ahead of the filters, so a filter that takes the message cannot keep the drop target
    // alive past the window.
    if (message == WM_DESTROY || message == WM_NCDESTROY) StopDropTarget();
    for (int i = 0; i < m_aMessageFilters.GetSize(); ++i) {
        bool handled = false;
        // The first filter to set handled ends the search, and its answer becomes the window's
        // result.
        LRESULT answer = static_cast<IMessageFilterUI*>(m_aMessageFilters[i])->MessageHandler(message, wParam, lParam, handled);
        if (!handled) continue;
        // The manager still follows the mouse that a filter took.
        switch (message) {
        case WM_CONTEXTMENU:
        // These two messages carry screen coordinates, unlike the client coordinates of the mouse
        // messages below.
        case WM_MOUSEWHEEL:
            m_ptLastMousePos = ScreenToClientPoint(m_hWndPaint, lParam);
            break;
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
            m_ptLastMousePos = PointOf(lParam);
            break;
        }
        result = answer;
        return true;
    }
    // Answering 0 to WM_NCCALCSIZE makes the whole window client area, and taking WM_NCPAINT keeps
    // the system from drawing a frame over it.
    if (m_bLayered) {
        switch (message) {
        case WM_NCCALCSIZE:
        case WM_NCPAINT:
            result = 0;
            return true;
        case WM_NCACTIVATE:
            if (!::IsIconic(m_hWndPaint)) {
                // Deactivation, with wParam 0, must be answered with TRUE or Windows refuses it.
                // The answer is ignored on activation.
                result = wParam == 0;
                return true;
            }
            break;
        }
    }
    switch (message) {
    case WM_SKINUI_ASYNC_WORK:
        OnAsyncWork();
        break;
    case WM_SIZE:
        if (m_pFocus) {
            TControlEvent event = MakeEvent(EventWindowSize, m_pFocus, wParam, lParam);
            m_pFocus->DispatchEvent(event);
        }
        // Makes the next paint lay out the whole tree for the new client size.
        if (m_pRoot) m_pRoot->MarkForUpdate();
        result = 0;
        return true;
    case WM_SETFOCUS:
        if (m_pFocus) {
            TControlEvent event = MakeEvent(EventSetFocus, m_pFocus, wParam, lParam);
            m_pFocus->DispatchEvent(event);
        }
        break;
    case WM_KILLFOCUS:
        if (m_bMouseCapture) ReleaseCapture();
        break;
    case WM_PAINT:
        result = 0;
        return OnPaint();
    case WM_PRINTCLIENT:
        OnPrintClient(reinterpret_cast<HDC>(wParam), lParam);
        break;
    case WM_GETMINMAXINFO:
        OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
        break;
    case WM_CLOSE: {
        // The hovered and pressed controls get their closing events while the window still exists,
        // so neither is left in a half-finished state.
        if (m_pEventHover) {
            TControlEvent event = MakeEvent(EventMouseLeave, m_pEventHover, wParam, lParam);
            m_pEventHover->DispatchEvent(event);
        }
        if (m_pEventClick) {
            TControlEvent event = MakeEvent(EventButtonUp, m_pEventClick, wParam, lParam);
            m_pEventClick->DispatchEvent(event);
        }
        SetFocus(nullptr);
        if (::GetActiveWindow() == m_hWndPaint) {
            // Handing the focus to the owner first keeps Windows from activating some unrelated
            // window when this one goes away.
            HWND owner = ::GetWindow(m_hWndPaint, GW_OWNER);
            if (owner) ::SetFocus(owner);
        }
        if (m_hwndTooltip) {
            ::DestroyWindow(m_hwndTooltip);
            // Cleared so that OnMouseHover makes a new tooltip if the window stays open after all.
            m_hwndTooltip = nullptr;
        }
        break;
    }
    case WM_ERASEBKGND:
        // Claims the background is already erased. OnPaint draws it, and a separate erase would
        // flicker.
        result = 1;
        return true;
    case WM_SETCURSOR: {
        if (!m_pRoot || LOWORD(lParam) != HTCLIENT) break;
        if (m_bMouseCapture) {
            result = 0;
            return true;
        }
        POINT pt = {};
        ::GetCursorPos(&pt);
        ::ScreenToClient(m_hWndPaint, &pt);
        CControlUI* control = FindControl(pt);
        if (!control || (control->GetInputFlags() & InputSetCursor) == 0) break;
        TControlEvent event = MakeEvent(EventSetCursor, control, wParam, lParam);
        // The stored mouse position may be older than this message, so the position just read
        // replaces it.
        event.mousePos = pt;
        control->DispatchEvent(event);
        result = 0;
        return true;
    }
    case WM_NOTIFY: {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
        result = header ? ReflectToChild(header->hwndFrom, message, wParam, lParam) : 0;
        return true;
    }
    case WM_COMMAND:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: {
        HWND child = reinterpret_cast<HWND>(lParam);
        // Menu and accelerator commands have no child window, and lParam is 0 for them.
        if (!child) break;
        LRESULT answer = ReflectToChild(child, message, wParam, lParam);
        // Zero counts as no answer from the child, so the message goes on to further processing.
        if (answer == 0) break;
        result = answer;
        return true;
    }
    case WM_CONTEXTMENU:
        if (!m_pRoot) break;
        m_ptLastMousePos = ScreenToClientPoint(m_hWndPaint, lParam);
        // A right-button release leaves its control in m_pEventClick, and default processing of
        // that release produces this message. The control is cleared afterwards, so one press
        // yields one menu event.
        if (m_pEventClick) {
            CControlUI* click = m_pEventClick;
            ReleaseCapture();
            TControlEvent event = MakeEvent(EventContextMenu, click, wParam, reinterpret_cast<LPARAM>(click));
            click->DispatchEvent(event);
            m_pEventClick = nullptr;
        }
        break;
    case WM_KEYDOWN:
        if (!m_pRoot || !m_pFocus) break;
        {
            TControlEvent event = MakeEvent(EventKeyDown, m_pFocus, wParam, lParam);
            event.key = static_cast<wchar_t>(wParam);
            m_pFocus->DispatchEvent(event);
            // Read after the dispatch: if the handler moved the focus, the matching key-up goes to
            // the newly focused control.
            m_pEventKey = m_pFocus;
        }
        break;
    case WM_KEYUP:
        if (!m_pRoot || !m_pEventKey) break;
        {
            CControlUI* key = m_pEventKey;
            TControlEvent event = MakeEvent(EventKeyUp, key, wParam, lParam);
            event.key = static_cast<wchar_t>(wParam);
            key->DispatchEvent(event);
            m_pEventKey = nullptr;
        }
        break;
    case WM_CHAR:
        if (!m_pRoot || !m_pFocus) break;
        {
            TControlEvent event = MakeEvent(EventChar, m_pFocus, wParam, lParam);
            event.key = static_cast<wchar_t>(wParam);
            m_pFocus->DispatchEvent(event);
        }
        break;
    case WM_TIMER:
        OnTimerMessage(wParam, lParam);
        break;
    case WM_MOUSEMOVE:
        OnMouseMove(lParam);
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
        if (!m_bNoActivate) ::SetFocus(m_hWndPaint);
        if (!m_pRoot) break;
        m_ptLastMousePos = PointOf(lParam);
        CControlUI* control = FindControl(m_ptLastMousePos);
        if (!control || !IsOwnControl(control)) break;
        int type = EventButtonDown;
        if (message == WM_LBUTTONDBLCLK) type = EventDblClick;
        if (message == WM_RBUTTONDOWN) type = EventRButtonDown;
        if (message == WM_MBUTTONDOWN) type = EventMButtonDown;
        m_pEventClick = control;
        // A double click skips this because the first press already set the focus.
        if (message != WM_LBUTTONDBLCLK) control->SetFocus();
        SetCapture();
        TControlEvent event = MakeEvent(type, control, wParam, lParam);
        // The low word of wParam holds the button, Shift and Ctrl flags at the time of the
        // message, and they replace the state MakeEvent read.
        event.keyState = static_cast<WORD>(wParam);
        // The focus change above may have deleted or forgotten it.
        if (m_pEventClick == control) control->DispatchEvent(event);
        break;
    }
    case WM_LBUTTONUP: {
        m_ptLastMousePos = PointOf(lParam);
        if (!m_pEventClick) break;
        CControlUI* click = m_pEventClick;
        ReleaseCapture();
        // Capture and click control are given up before the dispatch, so a handler that deletes
        // the control or opens another window finds no press still pending. The event goes to the
        // pressed control wherever the pointer is now.
        m_pEventClick = nullptr;
        TControlEvent event = MakeEvent(EventButtonUp, click, wParam, lParam);
        event.keyState = static_cast<WORD>(wParam);
        click->DispatchEvent(event);
        break;
    }
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
        m_ptLastMousePos = PointOf(lParam);
        // Unlike the left button, these releases go to the control under the pointer, not to the
        // one that was pressed.
        CControlUI* control = FindControl(m_ptLastMousePos);
        if (control && !IsOwnControl(control)) break;
        m_pEventClick = control;
        if (!control) break;
        ReleaseCapture();
        TControlEvent event = MakeEvent(message == WM_RBUTTONUP ? EventRButtonUp : EventMButtonUp, control, wParam, lParam);
        event.keyState = static_cast<WORD>(wParam);
        control->DispatchEvent(event);
        break;
    }
    case WM_MOUSEWHEEL: {
        if (!m_pRoot) break;
        m_ptLastMousePos = ScreenToClientPoint(m_hWndPaint, lParam);
        CControlUI* control = FindControl(m_ptLastMousePos);
        if (!control || !IsOwnControl(control)) break;
        const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
        const WPARAM towardsUser = delta < 0 ? 1 : 0;
        // The low word is the direction and the high word the raw delta: one notch towards the
        // user, -120, gives 1 and 0xFF88.
        TControlEvent event = MakeEvent(EventScrollWheel, control, MAKEWPARAM(towardsUser, HIWORD(wParam)), lParam);
        // Scrolling can bring another control under a resting pointer. The mouse move sent after
        // this brings the hover up to date.
        control->DispatchEvent(event);
        ::SendMessageW(m_hWndPaint, WM_MOUSEMOVE, 0, MAKELPARAM(m_ptLastMousePos.x, m_ptLastMousePos.y));
        break;
    }
    case WM_MOUSEHOVER:
        if (OnMouseHover(lParam)) {
            result = 0;
            return true;
        }
        break;
    case WM_MOUSELEAVE:
        OnMouseLeave();
        break;
    }
    return false;
}

}  // namespace SkinUI
