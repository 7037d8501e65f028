// The date-time picker window: opening it over the field, the notifications
// the paint window reflects to it, Escape, and its end.
#include "uiframework/controls/date_time_wnd.h"

#include <commctrl.h>

#include "uiframework/controls/control_classes.h"
#include "uiframework/controls/date_time.h"
#include "uiframework/core/paint/paint_manager.h"

namespace SkinUI {

namespace {

// The paint manager reflects a child's notifications back to the child under
// the message number plus this offset.
const UINT kReflectOffset = 0x2000;

}  // namespace

CDateTimeWnd::CDateTimeWnd() : m_bDropOpen(false), m_oldSysTime{} {}

const wchar_t* CDateTimeWnd::GetWndClassName() const { return L"DateTimeWnd"; }
const wchar_t* CDateTimeWnd::GetBaseClassName() const { return DATETIMEPICK_CLASSW; }

RECT CDateTimeWnd::CalcPos() const {
    RECT empty = {0, 0, 0, 0};
    if (m_pOwner == nullptr) return empty;
    RECT rc = m_pOwner->GetPos();
    for (CControlUI* ancestor = m_pOwner->GetParent(); ancestor != nullptr; ancestor = ancestor->GetParent()) {
        if (!ancestor->IsVisible()) return empty;
        const RECT client = ancestor->GetClientPos();
        RECT clipped;
        if (!::IntersectRect(&clipped, &rc, &client)) return empty;
        rc = clipped;
    }
    return rc;
}

bool CDateTimeWnd::Init(CDateTimeUI* owner) {
    if (owner == nullptr || owner->GetManager() == nullptr) return false;
    m_pOwner = owner;
    CPaintManagerUI* manager = owner->GetManager();
    owner->m_nDTUpdateFlag = DateTimeKeepText;
    if (m_hWnd == nullptr) {
        // The system registers the picker's class only on request.
        if (!RegisterControlClasses(ICC_DATE_CLASSES)) return false;
        // Nothing of this object is touched once creation failed: the
        // window's last message may have deleted it.
        if (Create(manager->GetPaintWindow(), nullptr, WS_CHILD, 0, CalcPos()) == nullptr) return false;
        SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(manager->GetFont(owner->GetFont())), TRUE);
    }
    if (owner->GetText().IsEmpty()) ::GetLocalTime(&owner->m_sysTime);
    SendMessage(DTM_SETFORMATW, 0,
                reinterpret_cast<LPARAM>(owner->IsShowTime() ? L"yyyy-MM-dd HH:mm:ss" : L"yyyy-MM-dd"));
    m_oldSysTime = owner->m_sysTime;
    SendMessage(DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&owner->m_sysTime));
    ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
    ::SetFocus(m_hWnd);
    return true;
}

void CDateTimeWnd::TakePickerTime() {
    if (m_pOwner == nullptr) return;
    SYSTEMTIME time = {};
    if (SendMessage(DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time)) == GDT_VALID) m_pOwner->m_sysTime = time;
    m_pOwner->m_nDTUpdateFlag = DateTimeFromDate;
    m_pOwner->UpdateText();
}

LRESULT CDateTimeWnd::ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE && m_pOwner != nullptr) {
            m_pOwner->m_sysTime = m_oldSysTime;
            m_pOwner->m_nDTUpdateFlag = DateTimeFromDate;
            m_pOwner->UpdateText();
            PostMessage(WM_CLOSE);
            return 0;
        }
        break;
    case WM_NOTIFY + kReflectOffset:
        return OnReflectedNotify(lParam);
    case WM_KILLFOCUS:
        if (!m_bDropOpen) PostMessage(WM_CLOSE);
        break;
    case WM_CLOSE:
        // Some pickers move the focus into their calendar before they report
        // the drop-down: the close posted on losing it arrives when the
        // calendar is open, and waits for the day to be chosen.
        if (m_bDropOpen) return 0;
        break;
    default:
        break;
    }
    return CWindowWnd::ProcessMessage(message, wParam, lParam);
}

LRESULT CDateTimeWnd::OnReflectedNotify(LPARAM lParam) {
    const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header == nullptr || header->hwndFrom != m_hWnd) return 0;
    switch (header->code) {
    case DTN_DATETIMECHANGE:
        TakePickerTime();
        break;
    case DTN_DROPDOWN:
        m_bDropOpen = true;
        break;
    case DTN_CLOSEUP:
        TakePickerTime();
        PostMessage(WM_CLOSE);
        m_bDropOpen = false;
        break;
    default:
        break;
    }
    return 0;
}

}  // namespace SkinUI
