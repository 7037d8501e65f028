// The rich edit's input: control events, the window-message filter that
// feeds the text services, and the notifications they send back.
#include <windows.h>
#include <imm.h>
#include <windowsx.h>

#include "uiframework/controls/rich_edit.h"
#include "uiframework/controls/text_host.h"
#include "uiframework/core/controls/scroll_bar.h"
#include "uiframework/core/paint/paint_manager.h"

namespace SkinUI {

namespace {

// The range takes in moves, buttons and both wheels but not WM_SETCURSOR, which MessageHandler
// adds by hand.
bool IsMouseMessage(UINT message) { return message >= WM_MOUSEFIRST && message <= WM_MOUSELAST; }

// Moves and wheels are left out on purpose: MessageHandler asks for an exact FindControl hit only
// for the messages listed here.
bool IsButtonMessage(UINT message) {
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
        return true;
    default:
        return false;
    }
}

// The key range also covers the WM_SYS key messages, which is why MessageHandler excludes them
// again through IsSystemKeyMessage. WM_IME_CHAR lies outside the range and is added.
bool IsKeyboardMessage(UINT message) {
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) || message == WM_IME_CHAR;
}

// Alt combinations belong to the window (Alt+F4, Alt+Space) unless the text
// services use them.
bool IsSystemKeyMessage(UINT message) {
    return message == WM_SYSKEYDOWN || message == WM_SYSKEYUP || message == WM_SYSCHAR || message == WM_SYSDEADCHAR;
}

}  // namespace

bool CRichEditUI::IsHostCaptured() const { return m_pTwh && m_pTwh->IsCaptured(); }

// Without a host the answer is S_FALSE and *result is left untouched, so callers must initialise
// it.
HRESULT CRichEditUI::TxSendMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (!m_pTwh) return S_FALSE;
    // One press of Enter arrives twice, as WM_KEYDOWN and then as a translated WM_CHAR ('\n' with
    // Ctrl held), so both forms have to be caught.
    const bool enter = (message == WM_KEYDOWN && wParam == VK_RETURN) ||
                       (message == WM_CHAR && (wParam == L'\r' || wParam == L'\n'));
    if (enter) {
        const bool ctrl = ::GetKeyState(VK_CONTROL) < 0;
        // With m_bWantReturn set and m_bWantCtrlReturn clear, plain Enter goes on to the text and
        // Ctrl+Enter sends "return". With m_bWantReturn clear, both send "return", whatever the
        // Ctrl setting is.
        if (!m_bWantReturn || (ctrl && !m_bWantCtrlReturn)) {
            // The key sends "return"; its character must not reach the text
            // either, or the field would still get a new line.
            if (message == WM_KEYDOWN && m_pManager) m_pManager->SendNotify(this, L"return");
            if (result) *result = 0;
            return S_OK;
        }
    }
    return m_pTwh->GetTextServices()->TxSendMessage(message, wParam, lParam, result);
}

// The HRESULT is dropped; the 0 set here is what callers get when there are no text services.
LRESULT CRichEditUI::SendToText(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    TxSendMessage(message, wParam, lParam, &result);
    return result;
}

bool CRichEditUI::OnTxViewChanged() { return true; }

// EN_CHANGE becomes the manager's "textchanged". The listed codes are passed on to the paint
// window as WM_NOTIFY, and other codes are ignored.
void CRichEditUI::OnTxNotify(DWORD code, void* data) {
    switch (code) {
    case EN_CHANGE:
        if (m_pManager) m_pManager->SendNotify(this, L"textchanged");
        return;
    case EN_MSGFILTER:
    case EN_SELCHANGE:
    case EN_DROPFILES:
    case EN_PROTECTED:
    case EN_STOPNOUNDO:
    case EN_SAVECLIPBOARD:
    case EN_OLEOPFAILED:
    case EN_OBJECTPOSITIONS:
    case EN_LINK:
    case EN_DRAGDROPDONE: {
        HWND window = m_pManager ? m_pManager->GetPaintWindow() : nullptr;
        NMHDR* header = static_cast<NMHDR*>(data);
        if (!window || !header) return;
        // The field has no window handle to sign with, so the header names the paint window as the
        // sender. The cast above relies on data beginning with an NMHDR for each of the listed
        // codes.
        header->hwndFrom = window;
        header->idFrom = static_cast<UINT_PTR>(::GetWindowLongPtrW(window, GWLP_ID));
        header->code = code;
        ::SendMessageW(window, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
        return;
    }
    default:
        return;
    }
}

// Needs both m_pTwh and m_pManager, which the timer branch of HandleEvent checks first. The
// caret's rectangle is cut down by this control and then by each ancestor, so a caret scrolled out
// of view repaints nothing.
void CRichEditUI::InvalidateCaret() {
    const POINT caret = m_pTwh->GetCaretPos();
    RECT area = {caret.x, caret.y, caret.x + m_pTwh->GetCaretWidth(), caret.y + m_pTwh->GetCaretHeight()};
    for (CControlUI* clip = this; clip; clip = clip->GetParent()) {
        if (!::IntersectRect(&area, &area, &clip->GetPos())) return;
    }
    m_pManager->Invalidate(area);
}

void CRichEditUI::HandleEvent(TControlEvent& event) {
    // A field closed to the mouse lets its parent have the event, so that the container can still
    // react to it.
    if (!IsMouseEnabled() && IsMouseEvent(event.type)) {
        if (m_pParent) m_pParent->HandleEvent(event);
        else CContainerUI::HandleEvent(event);
        return;
    }
    switch (event.type) {
    case EventSetCursor:
        if (IsEnabled() && m_pTwh && m_pTwh->DoSetCursor(nullptr, &event.mousePos)) return;
        break;
    case EventWindowSize:
        if (m_pTwh) m_pTwh->NeedFreshCaret();
        break;
    case EventSetFocus:
    case EventKillFocus: {
        const bool focus = event.type == EventSetFocus;
        if (m_pTwh) {
            // Activation comes before the focus message, and it runs for losing the focus as well
            // as for gaining it.
            m_pTwh->OnTxInPlaceActivate(nullptr);
            SendToText(focus ? WM_SETFOCUS : WM_KILLFOCUS);
        }
        // This branch returns without calling the base class, so the focus flag and the repaint
        // must be dealt with here.
        m_bFocused = focus;
        Invalidate();
        return;
    }
    case EventTimer:
        if (event.wParam == kCaretTimerId) {
            if (!m_pTwh || !m_pManager || !IsFocused()) return;
            const bool windowFocused = ::GetFocus() == m_pManager->GetPaintWindow();
            // A layered window gets its caret painted by the control: the tick flips m_bDrawCaret
            // and repaints just that spot. In other windows the host's caret is toggled instead.
            // Either way the caret blinks only while the paint window has the keyboard focus.
            if (m_pManager->IsLayered()) {
                if (m_pTwh->IsShowCaret() && windowFocused) {
                    m_bDrawCaret = !m_bDrawCaret;
                    InvalidateCaret();
                }
            } else if (windowFocused) {
                m_pTwh->TxShowCaret(!m_pTwh->IsShowCaret());
            }
            return;
        }
        // Timers with other ids belong to the text services.
        SendToText(WM_TIMER, event.wParam, event.lParam);
        return;
    case EventScrollWheel:
        // MessageHandler offers Ctrl+wheel to the text services, so it must not scroll the
        // container as well. A plain wheel goes on to the base class.
        if (event.keyState & ModifierControl) return;
        break;
    case EventButtonDown:
    case EventDblClick:
    case EventMouseMove:
    case EventButtonUp:
    case EventKeyDown:
    case EventKeyUp:
    case EventChar:
    case EventSysKey:
        // The message filter has given these to the text services already.
        return;
    default:
        break;
    }
    CContainerUI::HandleEvent(event);
}

// Returning 0 with handled unchanged leaves a message to the manager. What passes the tests for
// its kind reaches the text services at the end, and only then is it decided whether the message
// is used up.
LRESULT CRichEditUI::MessageHandler(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
    if (!IsVisible() || !IsEnabled() || !m_pManager) return 0;
    if (!IsMouseEnabled() && IsMouseMessage(message)) return 0;
    HWND window = m_pManager->GetPaintWindow();

    const bool mouse = IsMouseMessage(message) || message == WM_SETCURSOR;
    // A plain wheel is left to the manager; the Ctrl+wheel continues to the text services.
    // HandleEvent makes the opposite choice, and the two tests must stay in step.
    if (message == WM_MOUSEWHEEL && (GET_KEYSTATE_WPARAM(wParam) & MK_CONTROL) == 0) return 0;
    if (message == WM_IME_COMPOSITION) {
        // The composition window follows the caret drawn by the text services.
        HIMC context = ::ImmGetContext(window);
        if (context) {
            COMPOSITIONFORM form = {};
            form.dwStyle = CFS_POINT;
            ::GetCaretPos(&form.ptCurrentPos);
            ::ImmSetCompositionWindow(context, &form);
            ::ImmReleaseContext(window, context);
        }
        // handled stays as it came, so the composition message still goes on to the rest of the
        // window's handling.
        return 0;
    }

    if (mouse) {
        // While the host has the capture, as in a selection drag, the position tests are skipped;
        // otherwise the drag would stop at the edge of the text.
        if (!IsHostCaptured()) {
            POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            if (message == WM_SETCURSOR) {
                ::GetCursorPos(&pt);
                ::ScreenToClient(window, &pt);
            } else if (message == WM_MOUSEWHEEL || message == WM_MOUSEHWHEEL) {
                // Both wheels carry screen coordinates.
                ::ScreenToClient(window, &pt);
            }
            // The rectangle test alone would accept a click on another control lying over the
            // text, so buttons must also hit this very control.
            if (IsButtonMessage(message) && m_pManager->FindControl(pt) != this) return 0;
            if (!m_pTwh || !::PtInRect(&m_pTwh->GetControlRect(), pt)) return 0;
        }
        if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDOWN) {
            // The window takes the keyboard focus before the control does, unless it is one that
            // must not be activated.
            if (!m_pManager->IsNoActivate()) ::SetFocus(window);
            SetFocus();
        }
    } else if (IsKeyboardMessage(message)) {
        if (!IsFocused()) return 0;
    } else if (message == WM_CONTEXTMENU) {
        POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // FindControl works in client coordinates, but the menu is placed in screen coordinates,
        // so the original point is kept.
        const POINT screen = pt;
        ::ScreenToClient(window, &pt);
        if (m_pManager->FindControl(pt) != this) return 0;
        ShowContextMenu(screen);
    } else if (message == WM_COMMAND) {
        handled = false;
        // Only the edit menu's own commands are this field's; any other
        // command (a tray or window menu's) belongs to the window.
        if (!IsFocused() || !RunMenuCommand(LOWORD(wParam))) return 0;
        LRESULT result = 0;
        TxSendMessage(message, wParam, lParam, &result);
        handled = true;
        return result;
    } else if (message != WM_HELP) {
        return 0;
    }

    LRESULT result = 0;
    const HRESULT hr = TxSendMessage(message, wParam, lParam, &result);
    // Ordinary keys are used up even if the text services decline them, so typing triggers nothing
    // else in the window. A declined Alt+F4 stays unhandled and still closes the window. Capture
    // is read after the call, so a press that has just started a drag counts too.
    if (hr == S_OK || (IsKeyboardMessage(message) && !IsSystemKeyMessage(message)) || (mouse && IsHostCaptured()))
        handled = true;
    // The text services have seen these two, yet the manager's own handling must still run; for
    // the cursor that leads to EventSetCursor in HandleEvent.
    if (message == WM_SETCURSOR || message == WM_HELP) handled = false;
    return result;
}

}  // namespace SkinUI
