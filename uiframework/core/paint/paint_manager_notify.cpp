// Notifications (synchronous and queued), notifiers, and controls deleted
// later: both queues drain on the manager's wake-up message.
#include "uiframework/core/controls/control.h"
#include "uiframework/core/paint/paint_manager.h"

namespace SkinUI {

bool CPaintManagerUI::AddNotifier(INotifyUI* notifier) { return m_aNotifiers.Add(notifier); }

bool CPaintManagerUI::RemoveNotifier(INotifyUI* notifier) {
    const int index = m_aNotifiers.Find(notifier);
    return index >= 0 && m_aNotifiers.Remove(index);
}

void CPaintManagerUI::SendNotify(CControlUI* control, const wchar_t* type, WPARAM wParam, LPARAM lParam,
                                 bool async) {
    TNotifyMsg msg;
    msg.sender = control;
    msg.type = type;
    msg.wParam = wParam;
    msg.lParam = lParam;
    SendNotify(msg, async);
}

void CPaintManagerUI::SendNotify(TNotifyMsg& msg, bool async) {
    msg.mousePos = m_ptLastMousePos;
    msg.timestamp = GetTickCount();
    if (m_bUseVirtualWnd && msg.sender) msg.virtualWnd = msg.sender->GetVirtualWnd();
    if (!async) {
        DeliverNotify(msg);
        return;
    }
    m_aAsyncNotify.Add(new TNotifyMsg(msg));
    PostAsyncWork();
}

void CPaintManagerUI::DeliverNotify(TNotifyMsg& msg) {
    if (msg.sender && msg.sender->m_onNotify.HasDelegates()) msg.sender->m_onNotify.Fire(&msg);
    for (int i = 0; i < m_aNotifiers.GetSize(); ++i) static_cast<INotifyUI*>(m_aNotifiers[i])->Notify(msg);
}

void CPaintManagerUI::ScheduleDelete(CControlUI* control) {
    if (!control) return;
    control->SetManager(this, nullptr, false);
    m_aDelayedCleanup.Add(control);
    PostAsyncWork();
}

void CPaintManagerUI::PostAsyncWork() {
    if (m_bAsyncNotifyPosted || !m_hWndPaint) return;
    m_bAsyncNotifyPosted = PostMessageW(m_hWndPaint, WM_SKINUI_ASYNC_WORK, 0, 0) != FALSE;
}

void CPaintManagerUI::OnAsyncWork() {
    // A deleted control forgets itself, which clears it as the sender of
    // notifications still queued.
    while (m_aDelayedCleanup.GetSize() > 0) {
        CControlUI* control = static_cast<CControlUI*>(m_aDelayedCleanup[0]);
        m_aDelayedCleanup.Remove(0);
        delete control;
    }
    m_bAsyncNotifyPosted = false;
    // A handler may queue more; those are delivered in this same pass.
    while (m_aAsyncNotify.GetSize() > 0) {
        TNotifyMsg* msg = static_cast<TNotifyMsg*>(m_aAsyncNotify[0]);
        m_aAsyncNotify.Remove(0);
        DeliverNotify(*msg);
        delete msg;
    }
}

}  // namespace SkinUI
