#pragma once
// CHotKeyUI: a keyboard shortcut shown as text in the keyboard layout's own
// key names ("Ctrl + Shift + K"). While the field has the focus the system's
// hot-key control (CHotKeyWnd) is open over it to capture a new one; each
// change is copied back at once ("textchanged"), Enter sends "return".
// Owned by its container; the open control is destroyed before the field
// goes. UI thread only.
#include <windows.h>

#include "uiframework/controls/label.h"

namespace SkinUI {

class CHotKeyWnd;
template <class Field>
class CFieldWnd;

class CHotKeyUI : public CLabelUI {
    friend class CHotKeyWnd;
    friend class CFieldWnd<CHotKeyUI>;
template <class Field>
class CFieldWnd;

public:
    CHotKeyUI();
    ~CHotKeyUI() override;

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    UINT GetInputFlags() override;
    void SetText(const wchar_t* text) override;
    void SetVisible(bool visible = true) override;
    void SetInheritedVisible(bool visible = true) override;
    void SetEnabled(bool enable = true) override;
    void HandleEvent(TControlEvent& event) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;
    SIZE GetDesiredSize(SIZE available) override;
    void PaintStatusImage(HDC hDC) override;
    void PaintText(HDC hDC) override;

    // The key's name in the current keyboard layout (at most 260
    // characters); Page Up, Page Down, End, Home, the arrows, Insert and
    // Delete by their own keys' names, not the keypad's.
    static CUIString GetKeyName(UINT virtualKey);
    // The modifiers' names in the order Ctrl, Shift, Alt, then the key's,
    // joined by " + "; empty when both are 0. Modifiers are HOTKEYF_* bits.
    static CUIString FormatHotKey(WORD virtualKey, WORD modifiers);

    // Sets the shortcut and shows it (in an open control too).
    void SetHotKey(WORD virtualKey, WORD modifiers);
    WORD GetVirtualKey() const { return m_wVirtualKeyCode; }
    WORD GetModifiers() const { return m_wModifiers; }
    CUIString GetHotKeyName() const { return FormatHotKey(m_wVirtualKeyCode, m_wModifiers); }

    void SetNativeBkColor(DWORD color) { m_dwHotKeybkColor = color; }
    DWORD GetNativeBkColor() const { return m_dwHotKeybkColor; }
    UINT GetButtonState() const { return m_uButtonState; }
    // The open native control (null while none is open).
    CHotKeyWnd* GetNativeWindow() const { return m_pWindow; }

private:
    // Hidden or disabled with the control open: it loses the keyboard focus
    // (and the field the manager's), which closes it.
    void CloseNativeWindow();

    CHotKeyWnd* m_pWindow;
    UINT m_uButtonState;
    CUIString m_sNormalImage;
    CUIString m_sHotImage;
    CUIString m_sFocusedImage;
    CUIString m_sDisabledImage;
    DWORD m_dwHotKeybkColor;
    WORD m_wVirtualKeyCode;
    WORD m_wModifiers;
};

}  // namespace SkinUI
