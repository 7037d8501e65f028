// Keyboard focus among the controls of a window, and the Tab order.
#include "uiframework/core/controls/control.h"
#include "uiframework/core/paint/paint_manager.h"

namespace SkinUI {

namespace {

// The tab stops around one control, in tree order (containers first).
struct TTabOrder {
    CControlUI* focus;       // the control to look around (may be null)
    CControlUI* first;       // first tab stop of the tree
    CControlUI* last;        // last tab stop of the tree
    CControlUI* lastBefore;  // last tab stop before the focus
    CControlUI* firstAfter;  // first tab stop after the focus
    bool met;                // the focus has been passed
};

CControlUI* CALLBACK VisitTabStop(CControlUI* control, void* data) {
    TTabOrder* order = static_cast<TTabOrder*>(data);
    if (control == order->focus) {
        order->met = true;
        return nullptr;
    }
    if ((control->GetInputFlags() & InputTabStop) == 0) return nullptr;
    if (!order->first) order->first = control;
    order->last = control;
    if (!order->met) order->lastBefore = control;
    else if (!order->firstAfter) order->firstAfter = control;
    return nullptr;
}

TTabOrder FindTabOrder(CControlUI* root, CControlUI* focus) {
    TTabOrder order = {focus, nullptr, nullptr, nullptr, nullptr, focus == nullptr};
    if (root) root->FindControl(VisitTabStop, &order, FindVisible | FindEnabled | FindContainerFirst);
    return order;
}

}  // namespace

void CPaintManagerUI::SetFocus(CControlUI* control) {
    if (m_hWndPaint && ::GetFocus() != m_hWndPaint && control != m_pFocus) ::SetFocus(m_hWndPaint);
    if (control == m_pFocus) return;
    if (m_pFocus) {
        CControlUI* old = m_pFocus;
        TControlEvent event = MakeEvent(EventKillFocus, control);
        event.sender = control;
        old->DispatchEvent(event);
        SendNotify(old, L"killfocus");
        m_pFocus = nullptr;
    }
    if (!control || !IsOwnControl(control) || !control->IsVisible() || !control->IsEnabled()) return;
    m_pFocus = control;
    m_pFocusAnchor = nullptr;
    TControlEvent event = MakeEvent(EventSetFocus, control);
    control->DispatchEvent(event);
    SendNotify(control, L"setfocus");
}

void CPaintManagerUI::DeferFocus(CControlUI* control) {
    if (m_hWndPaint) ::SetFocus(m_hWndPaint);
    if (!control) return;
    SetFocus(nullptr);
    // The next paint moves forward from the tab stop before the control onto
    // the control (or the stop after it). That stop is only an anchor: it
    // never had the focus, so it gets no KillFocus and no keys meanwhile.
    m_pFocusAnchor = FindTabOrder(m_pRoot, control).lastBefore;
    m_bFocusNeeded = true;
    if (m_pRoot) m_pRoot->MarkForUpdate();
}

bool CPaintManagerUI::FocusNextTabStop(bool forward) {
    if (forward && m_bUpdateNeeded) {
        m_bFocusNeeded = true;
        if (m_hWndPaint) ::InvalidateRect(m_hWndPaint, nullptr, FALSE);
        return true;
    }
    if (!m_pRoot) return false;
    const TTabOrder order = FindTabOrder(m_pRoot, m_pFocus ? m_pFocus : m_pFocusAnchor);
    m_pFocusAnchor = nullptr;
    CControlUI* target = nullptr;
    if (forward) target = order.firstAfter ? order.firstAfter : order.first;
    else target = order.lastBefore ? order.lastBefore : order.last;
    m_bFocusNeeded = false;
    if (target) SetFocus(target);
    return true;
}

}  // namespace SkinUI
