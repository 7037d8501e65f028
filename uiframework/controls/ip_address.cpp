// The IP address field: its text and events (opening the native control).
#include "uiframework/controls/ip_address.h"

#include <cwchar>

#include "uiframework/controls/ip_address_wnd.h"
#include "uiframework/controls/local_ip_address.h"
#include "uiframework/controls/mouse_passthrough.h"
#include "uiframework/core/paint/paint_manager.h"

namespace SkinUI {

CIPAddressUI::CIPAddressUI() : m_dwIP(GetLocalIPAddress()), m_nIPUpdateFlag(IPAddressFromAddress), m_pWindow(nullptr) {
    UpdateText();
}

CIPAddressUI::~CIPAddressUI() {
    if (m_pWindow != nullptr) {
        CIPAddressWnd* window = m_pWindow;
        m_pWindow = nullptr;
        window->DetachOwner();
    }
}

const wchar_t* CIPAddressUI::GetClass() const { return L"IPAddressUI"; }

void* CIPAddressUI::GetInterface(const wchar_t* name) {
    if (name != nullptr && std::wcscmp(name, L"IPAddress") == 0) return static_cast<CIPAddressUI*>(this);
    return CLabelUI::GetInterface(name);
}

UINT CIPAddressUI::GetInputFlags() { return IsEnabled() ? static_cast<UINT>(InputSetCursor) : 0u; }

void CIPAddressUI::SetIP(DWORD address) {
    m_dwIP = address;
    m_nIPUpdateFlag = IPAddressFromAddress;
    UpdateText();
}

void CIPAddressUI::UpdateText() {
    if (m_nIPUpdateFlag == IPAddressEmptyText) {
        SetText(L"");
    } else if (m_nIPUpdateFlag == IPAddressFromAddress) {
        CUIString text;
        text.Format(L"%d.%d.%d.%d", static_cast<int>((m_dwIP >> 24) & 0xFF), static_cast<int>((m_dwIP >> 16) & 0xFF),
                    static_cast<int>((m_dwIP >> 8) & 0xFF), static_cast<int>(m_dwIP & 0xFF));
        SetText(text.GetData());
    }
}

void CIPAddressUI::OpenNativeWindow() {
    CIPAddressWnd* window = m_pWindow != nullptr ? m_pWindow : new CIPAddressWnd();
    m_pWindow = window;
    if (window->Init(this)) return;
    // A window that got as far as its last message has deleted itself and
    // cleared m_pWindow; only one that never existed is ours to free.
    if (m_pWindow == window && window->GetHWND() == nullptr) {
        m_pWindow = nullptr;
        delete window;
    }
}

void CIPAddressUI::HandleEvent(TControlEvent& event) {
    if (PassOnUnwantedMouse<CLabelUI>(this, event)) return;
    switch (event.type) {
    case EventSetCursor:
        if (IsEnabled()) {
            ::SetCursor(::LoadCursorW(nullptr, IDC_IBEAM));
            return;
        }
        break;
    case EventWindowSize:
        if (m_pWindow != nullptr && m_pManager != nullptr) m_pManager->DeferFocus(this);
        break;
    case EventScrollWheel:
        if (m_pWindow != nullptr) return;
        break;
    case EventSetFocus:
        if (IsEnabled() && m_pWindow == nullptr) OpenNativeWindow();
        break;
    case EventKillFocus:
        if (IsEnabled()) Invalidate();
        break;
    case EventButtonDown:
    case EventDblClick:
    case EventRButtonDown:
        if (!IsEnabled()) return;
        if (m_pManager != nullptr) m_pManager->ReleaseCapture();
        if (IsFocused() || m_pWindow != nullptr) OpenNativeWindow();
        return;
    case EventMouseMove:
    case EventButtonUp:
    case EventContextMenu:
    case EventMouseEnter:
    case EventMouseLeave:
        return;
    default:
        break;
    }
    CLabelUI::HandleEvent(event);
}

}  // namespace SkinUI
