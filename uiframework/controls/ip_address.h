#pragma once
// CIPAddressUI: an IPv4 address shown as label text "a.b.c.d" (the local
// host's address by default). While the field has the focus it is edited in
// the system's IP address control, which CIPAddressWnd opens over it; the
// address typed there is taken when the focus leaves the control. Owned by
// its container; the open control is destroyed before the field goes. UI
// thread only.
#include <windows.h>

#include "uiframework/controls/label.h"

namespace SkinUI {

class CIPAddressWnd;
template <class Field>
class CFieldWnd;

// What UpdateText writes.
enum IPAddressUpdate {
    IPAddressKeepText = 0,
    IPAddressFromAddress = 1,
    IPAddressEmptyText = 2,
    IPAddressLeaveText = 3,
};

class CIPAddressUI : public CLabelUI {
    friend class CIPAddressWnd;
    friend class CFieldWnd<CIPAddressUI>;
template <class Field>
class CFieldWnd;

public:
    CIPAddressUI();
    ~CIPAddressUI() override;

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    UINT GetInputFlags() override;
    // Hiding the field (or a parent) closes an open control.
    void SetVisible(bool visible = true) override;
    void SetInheritedVisible(bool visible = true) override;
    void HandleEvent(TControlEvent& event) override;

    // First octet in the high byte; setting it rewrites the text.
    DWORD GetIP() const { return m_dwIP; }
    void SetIP(DWORD address);
    // Writes the text as the update state says (IPAddressUpdate).
    void UpdateText();
    int GetUpdateState() const { return m_nIPUpdateFlag; }

    // The native control (null while none exists; it may be hidden).
    CIPAddressWnd* GetNativeWindow() const { return m_pWindow; }

private:
    DWORD m_dwIP;
    int m_nIPUpdateFlag;
    CIPAddressWnd* m_pWindow;
};

}  // namespace SkinUI
