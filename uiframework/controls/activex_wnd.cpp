/*
 * Hosts a windowed ActiveX object in a child window and turns that window's messages into calls on
 * the object. Activation starts from focus or a mouse press; both lead to DoVerb, which reaches
 * the object through the site and the control behind it. Drawing on request comes through
 * WM_PRINT, where OnPrint has the object draw itself and then adds a caret line, shown or not by a
 * flag the timer flips. The site pointer can become null while the window still lives, so it is
 * tested before use. OnDestroyed comes last: it tells the site and frees this object.
 */
#include "uiframework/controls/activex_wnd.h"

#include "uiframework/controls/activex.h"
#include "uiframework/controls/activex_ctrl.h"
#include "uiframework/core/paint/paint_manager.h"

namespace SkinUI {

namespace {

const UINT_PTR kCaretTimerId = 1;
// The caret is drawn on every tenth tick of the blink timer.
const int kCaretTicksPerToggle = 10;

}  // namespace

CActiveXWnd::CActiveXWnd(CActiveXCtrl* owner) : m_pOwner(owner), m_iCaretTicks(0), m_bDrawCaret(false) {}

HWND CActiveXWnd::Init(HWND parent) {
    return Create(parent, L"UIActiveX", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 0, 0, 0);
}

const wchar_t* CActiveXWnd::GetWndClassName() const { return L"ActiveXWnd"; }

bool CActiveXWnd::IsLayeredManager() const {
    return m_pOwner != nullptr && m_pOwner->m_pOwner != nullptr && m_pOwner->m_pOwner->GetManager() != nullptr &&
           m_pOwner->m_pOwner->GetManager()->IsLayered();
}

void CActiveXWnd::DoVerb(LONG verb) {
    if (m_pOwner == nullptr || m_pOwner->m_pOwner == nullptr) return;
    IOleObject* object = m_pOwner->m_pOwner->m_pUnk;
    if (object == nullptr) return;
    IOleClientSite* site = static_cast<IOleClientSite*>(m_pOwner);
    // The object fills this window: its rectangle in this window's terms.
    RECT rc = m_pOwner->m_pOwner->GetPos();
    ::OffsetRect(&rc, -rc.left, -rc.top);
    object->DoVerb(verb, nullptr, site, 0, m_hWnd, &rc);
}

LRESULT CActiveXWnd::ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        // The timer is set only under a layered manager; without its ticks m_bDrawCaret stays
        // false and OnPrint adds no caret.
        if (IsLayeredManager()) ::SetTimer(m_hWnd, kCaretTimerId, ::GetCaretBlinkTime(), nullptr);
        return 0;
    case WM_TIMER:
        if (wParam == kCaretTimerId && IsLayeredManager()) {
            // Counting starts at 0, so the flag flips at ticks 10, 20, 30 and so on: ten ticks
            // without the caret, then ten with it.
            if (++m_iCaretTicks % kCaretTicksPerToggle == 0) m_bDrawCaret = !m_bDrawCaret;
            return 0;
        }
        break;
    case WM_SETFOCUS:
        if (m_pOwner != nullptr) {
            m_pOwner->m_bFocused = true;
            if (!m_pOwner->m_bUIActivated) DoVerb(OLEIVERB_UIACTIVATE);
        }
        return 0;
    case WM_KILLFOCUS:
        if (m_pOwner != nullptr) m_pOwner->m_bFocused = false;
        return 0;
    case WM_PAINT: {
        // The begin and end pair validates the window; without it Windows would keep sending
        // WM_PAINT.
        PAINTSTRUCT ps;
        ::BeginPaint(m_hWnd, &ps);
        ::EndPaint(m_hWnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        if (m_pOwner != nullptr && m_pOwner->m_pViewObject != nullptr) return 1;
        break;
    case WM_MOUSEACTIVATE: {
        if (m_pOwner == nullptr || m_pOwner->m_pOwner == nullptr || m_pOwner->m_pOwner->m_pUnk == nullptr) break;
        DWORD status = 0;
        m_pOwner->m_pOwner->m_pUnk->GetMiscStatus(DVASPECT_CONTENT, &status);
        // An object that is already active in place is not activated again. Either way the message
        // goes on to the base class, which gives the reply.
        if ((status & OLEMISC_NOUIACTIVATE) == 0 && !m_pOwner->m_bInPlaceActive) DoVerb(OLEIVERB_INPLACEACTIVATE);
        break;
    }
    case WM_MOUSEWHEEL:
        return 0;
    case WM_PRINT:
        return OnPrint(reinterpret_cast<HDC>(wParam));
    case WM_NOTIFY:
    case WM_NOTIFY + 0x2000:
        // A notification without its header carries nothing to hand on.
        if (lParam == 0) return 0;
        break;
    }
    return CWindowWnd::ProcessMessage(message, wParam, lParam);
}

LRESULT CActiveXWnd::OnPrint(HDC hdc) {
    if (hdc == nullptr || m_pOwner == nullptr || m_pOwner->m_pViewObject == nullptr) return 0;
    RECT client = {0, 0, 0, 0};
    ::GetClientRect(m_hWnd, &client);
    RECTL bounds = {client.left, client.top, client.right, client.bottom};
    m_pOwner->m_pViewObject->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, hdc, &bounds, nullptr, nullptr, 0);
    if (!m_bDrawCaret) return 0;
    GUITHREADINFO info = {};
    info.cbSize = sizeof(info);
    if (!::GetGUIThreadInfo(0, &info) || info.hwndCaret == nullptr) return 0;
    // The query covers the foreground thread, so the caret may sit in an unrelated window. Only a
    // caret in this window or in a descendant of it is drawn.
    if (info.hwndCaret != m_hWnd && !::IsChild(m_hWnd, info.hwndCaret)) return 0;
    RECT caret = info.rcCaret;
    ::MapWindowPoints(info.hwndCaret, m_hWnd, reinterpret_cast<POINT*>(&caret), 2);
    POINT top = {caret.left, caret.top};
    if (!::PtInRect(&client, top)) return 0;
    HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ old = ::SelectObject(hdc, pen);
    ::MoveToEx(hdc, caret.left, caret.top, nullptr);
    ::LineTo(hdc, caret.left, caret.bottom);
    ::SelectObject(hdc, old);
    ::DeleteObject(pen);
    return 0;
}

void CActiveXWnd::OnDestroyed(HWND hwnd) {
    (void)hwnd;
    // The site is told first, while this pointer is still valid. No member may be touched after
    // the delete, and the object must have been created with new.
    if (m_pOwner != nullptr) m_pOwner->OnWindowDestroyed(this);
    delete this;
}

}  // namespace SkinUI
