// The IP address field's native control: opening it over the field, its
// keys, the focus leaving its parts, and its end.
#include "uiframework/controls/ip_address_wnd.h"

#include <commctrl.h>

#include "uiframework/controls/control_classes.h"
#include "uiframework/controls/ip_address.h"
#include "uiframework/controls/local_ip_address.h"
#include "uiframework/core/paint/paint_manager.h"

namespace SkinUI {

namespace {

// The paint manager reflects a child's notifications back to the child under
// the message number plus this offset.
const UINT kReflectOffset = 0x2000;

}  // namespace

CIPAddressWnd::CIPAddressWnd() = default;

const wchar_t* CIPAddressWnd::GetWndClassName() const { return L"IPAddressWnd"; }
const wchar_t* CIPAddressWnd::GetBaseClassName() const { return WC_IPADDRESSW; }

bool CIPAddressWnd::Init(CIPAddressUI* owner) {
    if (owner == nullptr || owner->GetManager() == nullptr) return false;
    m_pOwner = owner;
    CPaintManagerUI* manager = owner->GetManager();
    owner->m_nIPUpdateFlag = IPAddressKeepText;
    if (m_hWnd == nullptr) {
        // The system registers the control's class only on request.
        if (!RegisterControlClasses(ICC_INTERNET_CLASSES)) return false;
        // Nothing of this object is touched once creation failed: the
        // window's last message may have deleted it.
        if (Create(manager->GetPaintWindow(), nullptr, WS_CHILD | WS_GROUP | WS_TABSTOP, 0, owner->GetPos()) ==
            nullptr) {
            return false;
        }
        SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(manager->GetFont(owner->GetFont())), TRUE);
    }
    if (owner->GetText().IsEmpty()) owner->m_dwIP = GetLocalIPAddress();
    SendMessage(IPM_SETADDRESS, 0, static_cast<LPARAM>(owner->m_dwIP));
    ::ShowWindow(m_hWnd, SW_SHOW);
    ::SetFocus(m_hWnd);
    return true;
}

void CIPAddressWnd::CloseWithText(int updateState) {
    if (m_pOwner != nullptr) {
        m_pOwner->m_nIPUpdateFlag = updateState;
        m_pOwner->UpdateText();
    }
    PostMessage(WM_CLOSE);
}

LRESULT CIPAddressWnd::ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_KILLFOCUS:
        // The parts take the focus in turn; leaving the whole is reported
        // by the parts (below).
        return 0;
    case WM_KEYUP:
        if (wParam == VK_DELETE || wParam == VK_BACK || wParam == VK_ESCAPE) {
            const LRESULT result = CWindowWnd::ProcessMessage(message, wParam, lParam);
            CloseWithText(wParam == VK_ESCAPE ? IPAddressLeaveText : IPAddressEmptyText);
            return result;
        }
        break;
    case WM_COMMAND + kReflectOffset:
        if (HIWORD(wParam) == EN_KILLFOCUS) OnKillFocus();
        return 0;
    default:
        break;
    }
    return CWindowWnd::ProcessMessage(message, wParam, lParam);
}

void CIPAddressWnd::OnKillFocus() {
    for (HWND focus = ::GetFocus(); focus != nullptr; focus = ::GetParent(focus)) {
        if (focus == m_hWnd) return;
    }
    if (m_pOwner != nullptr && m_pOwner->m_nIPUpdateFlag == IPAddressKeepText) {
        DWORD address = 0;
        SendMessage(IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&address));
        m_pOwner->m_dwIP = address;
        m_pOwner->m_nIPUpdateFlag = IPAddressFromAddress;
        m_pOwner->UpdateText();
    }
    ::ShowWindow(m_hWnd, SW_HIDE);
}

}  // namespace SkinUI
