// Per-control timers on the paint window, and their delivery as Timer events.
#include "uiframework/core/controls/control.h"
#include "uiframework/core/paint/paint_manager.h"

namespace SkinUI {

namespace {

// Native ids stay below this, clear of the ids windows use for their own timers.
const UINT kNativeTimerIds = 240;

}  // namespace

const TTimerEntry* CPaintManagerUI::FindTimer(CControlUI* control, UINT localId) const {
    for (int i = 0; i < m_aTimers.GetSize(); ++i) {
        const TTimerEntry* entry = static_cast<const TTimerEntry*>(m_aTimers[i]);
        if (entry->control == control && entry->hwnd == m_hWndPaint && entry->localId == localId) return entry;
    }
    return nullptr;
}

bool CPaintManagerUI::IsNativeTimerIdTaken(UINT nativeId) const {
    for (int i = 0; i < m_aTimers.GetSize(); ++i) {
        const TTimerEntry* entry = static_cast<const TTimerEntry*>(m_aTimers[i]);
        if (entry->hwnd == m_hWndPaint && entry->nativeId == nativeId) return true;
    }
    return false;
}

bool CPaintManagerUI::SetTimer(CControlUI* control, UINT localId, UINT elapse) {
    // Without a window SetTimer would make a thread timer under an id of its
    // own choosing, which no WM_TIMER here would match and nothing would kill.
    if (!m_hWndPaint || !control) return false;
    TTimerEntry* existing = const_cast<TTimerEntry*>(FindTimer(control, localId));
    if (existing) {
        if (!existing->killed) return false;
        if (!::SetTimer(m_hWndPaint, existing->nativeId, elapse, nullptr)) return false;
        existing->killed = false;
        return true;
    }
    // The counter wraps at 240; an id still held by an entry (live, or killed
    // and waiting to be revived) is skipped so that a WM_TIMER reaches one
    // control only.
    UINT nativeId = 0;
    bool found = false;
    for (UINT tries = 0; tries < kNativeTimerIds && !found; ++tries) {
        m_uTimerID = (m_uTimerID + 1) % kNativeTimerIds;
        found = !IsNativeTimerIdTaken(m_uTimerID);
        nativeId = m_uTimerID;
    }
    if (!found) return false;
    if (!::SetTimer(m_hWndPaint, nativeId, elapse, nullptr)) return false;
    TTimerEntry* entry = new TTimerEntry{control, localId, m_hWndPaint, nativeId, false};
    m_aTimers.Add(entry);
    return true;
}

bool CPaintManagerUI::KillTimer(CControlUI* control, UINT localId) {
    TTimerEntry* entry = const_cast<TTimerEntry*>(FindTimer(control, localId));
    if (!entry || entry->killed) return false;
    if (IsWindow(m_hWndPaint)) ::KillTimer(entry->hwnd, entry->nativeId);
    entry->killed = true;
    return true;
}

void CPaintManagerUI::KillTimer(CControlUI* control) {
    for (int i = m_aTimers.GetSize() - 1; i >= 0; --i) {
        TTimerEntry* entry = static_cast<TTimerEntry*>(m_aTimers[i]);
        if (entry->control != control || entry->hwnd != m_hWndPaint) continue;
        if (!entry->killed && IsWindow(m_hWndPaint)) ::KillTimer(entry->hwnd, entry->nativeId);
        delete entry;
        m_aTimers.Remove(i);
    }
}

void CPaintManagerUI::RemoveAllTimers() {
    for (int i = m_aTimers.GetSize() - 1; i >= 0; --i) {
        TTimerEntry* entry = static_cast<TTimerEntry*>(m_aTimers[i]);
        if (entry->hwnd != m_hWndPaint) continue;
        if (!entry->killed && IsWindow(entry->hwnd)) ::KillTimer(entry->hwnd, entry->nativeId);
        delete entry;
        m_aTimers.Remove(i);
    }
}

void CPaintManagerUI::OnTimerMessage(WPARAM nativeId, LPARAM lParam) {
    for (int i = 0; i < m_aTimers.GetSize(); ++i) {
        TTimerEntry* entry = static_cast<TTimerEntry*>(m_aTimers[i]);
        if (entry->hwnd != m_hWndPaint || entry->nativeId != nativeId || entry->killed) continue;
        TControlEvent event = MakeEvent(EventTimer, entry->control, entry->localId, lParam);
        entry->control->DispatchEvent(event);
        break;
    }
}

}  // namespace SkinUI
