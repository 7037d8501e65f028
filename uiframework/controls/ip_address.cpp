// The IP address field: its text and events (opening the native control).
#include "uiframework/controls/ip_address.h"

#include <cwchar>

#include "uiframework/controls/ip_address_wnd.h"
#include "uiframework/controls/local_ip_address.h"
#include "uiframework/controls/mouse_passthrough.h"
#include "uiframework/controls/native_field.h"
#include "uiframework/core/paint/paint_manager.h"

namespace SkinUI {

// The update flag has to be IPAddressFromAddress before UpdateText runs, or the host's address
// would not be written as the first text.
CIPAddressUI::CIPAddressUI() : m_dwIP(GetLocalIPAddress()), m_nIPUpdateFlag(IPAddressFromAddress), m_pWindow(nullptr) {
    UpdateText();
}

CIPAddressUI::~CIPAddressUI() { CloseFieldWindow(m_pWindow); }

const wchar_t* CIPAddressUI::GetClass() const { return L"IPAddressUI"; }

void* CIPAddressUI::GetInterface(const wchar_t* name) {
    if (name != nullptr && std::wcscmp(name, L"IPAddress") == 0) return static_cast<CIPAddressUI*>(this);
    return CLabelUI::GetInterface(name);
}

// Asks for the cursor only; unlike the hot-key field, this one does not request a tab stop.
UINT CIPAddressUI::GetInputFlags() { return IsEnabled() ? static_cast<UINT>(InputSetCursor) : 0u; }

void CIPAddressUI::SetIP(DWORD address) {
    m_dwIP = address;
    // Resets the flag so that the new address shows even if the text had been set to stay empty.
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

void CIPAddressUI::SetVisible(bool visible) {
    CLabelUI::SetVisible(visible);
    // Runs after the base call, so the field's new visibility is already in place.
    CloseFieldWindowOnHide(this, m_pWindow);
}

void CIPAddressUI::SetInheritedVisible(bool visible) {
    CLabelUI::SetInheritedVisible(visible);
    CloseFieldWindowOnHide(this, m_pWindow);
}

void CIPAddressUI::HandleEvent(TControlEvent& event) {
    if (PassOnUnwantedMouse<CLabelUI>(this, event)) return;
    if (event.type == EventSetCursor && IsEnabled()) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_IBEAM));
        return;
    }
    // A true result means the event is used up, and the label must not handle it again.
    if (HandleFieldEvent(this, event, m_pWindow)) return;
    CLabelUI::HandleEvent(event);
}

}  // namespace SkinUI
