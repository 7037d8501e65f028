#pragma once
// CEditUI: the single-line text field of the skins. While it does not have
// the focus it paints its text itself (the grey tip text when empty, or one
// password character per character); with the focus it opens a native edit
// window (CEditWnd) over its text area, which sends "textchanged" for every
// change and "return" for Enter and closes again when it loses the keyboard
// focus. Owned by its container; the open native window is destroyed before
// the control goes. UI thread only.
#include <windows.h>

#include "uiframework/controls/label.h"

namespace SkinUI {

class CEditWnd;

class CEditUI : public CLabelUI {
    friend class CEditWnd;

public:
    CEditUI();
    ~CEditUI() override;

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    UINT GetInputFlags() override;
    void SetText(const wchar_t* text) override;
    void SetPos(RECT rc, bool needInvalidate = true) override;
    void Move(int dx, int dy, bool needInvalidate = true) override;
    void SetVisible(bool visible = true) override;
    void SetInheritedVisible(bool visible = true) override;
    void SetEnabled(bool enable = true) override;
    void HandleEvent(TControlEvent& event) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;
    SIZE GetDesiredSize(SIZE available) override;
    void PaintStatusImage(HDC hDC) override;
    void PaintText(HDC hDC) override;

    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const { return m_bReadOnly; }
    void SetPasswordMode(bool passwordMode);
    bool IsPasswordMode() const { return m_bPasswordMode; }
    // 0 is refused: it would show a password in clear.
    void SetPasswordChar(wchar_t ch);
    wchar_t GetPasswordChar() const { return m_cPasswordChar; }
    void SetMaxChar(int maxChar);
    int GetMaxChar() const { return m_iMaxChar; }
    void SetNumberOnly(bool numberOnly);
    bool IsNumberOnly() const { return (m_dwEditStyle & ES_NUMBER) != 0; }
    // Extra styles of the native window (ES_NUMBER for a number-only edit).
    DWORD GetExtraWindowStyles() const { return m_dwEditStyle; }
    bool IsAutoSelAll() const { return m_bAutoSelAll; }
    void SetAutoSelAll(bool autoSelAll) { m_bAutoSelAll = autoSelAll; }

    // The hint shown while the edit is empty (a resource text id when the
    // control's texts are resource texts).
    void SetTipValue(const wchar_t* text);
    CUIString GetTipValue() const;
    void SetTipValueColor(DWORD color) { m_dwTipValueColor = color; }
    DWORD GetTipValueColor() const { return m_dwTipValueColor; }
    void SetNativeEditBkColor(DWORD color) { m_dwEditbkColor = color; }
    DWORD GetNativeEditBkColor() const { return m_dwEditbkColor; }
    void SetNativeEditTextColor(DWORD color) { m_dwEditTextColor = color; }
    DWORD GetNativeEditTextColor() const { return m_dwEditTextColor; }

    void SetNormalImage(const wchar_t* description);
    void SetHotImage(const wchar_t* description);
    void SetFocusedImage(const wchar_t* description);
    void SetDisabledImage(const wchar_t* description);

    // The open native window (null while closed).
    CEditWnd* GetNativeWindow() const { return m_pWindow; }

private:
    // Opens the native window; false when it could not be created.
    bool OpenNativeWindow();
    // The native window's place again after the control moved.
    void PlaceNativeWindow(bool keepSize);
    // Hidden or disabled with the native window open: the window loses the
    // keyboard focus (and the edit the manager's), which closes it; the text
    // typed so far stays.
    void CloseNativeWindow();
    bool HandleMouseEvent(TControlEvent& event);
    // The control's rectangle less the text padding as set (unscaled).
    RECT GetEditTextRect() const;

    CEditWnd* m_pWindow;
    int m_iMaxChar;
    bool m_bReadOnly;
    bool m_bPasswordMode;
    bool m_bAutoSelAll;
    wchar_t m_cPasswordChar;
    UINT m_uButtonState;
    CUIString m_sNormalImage;
    CUIString m_sHotImage;
    CUIString m_sFocusedImage;
    CUIString m_sDisabledImage;
    CUIString m_sTipValue;
    DWORD m_dwTipValueColor;
    DWORD m_dwEditbkColor;
    DWORD m_dwEditTextColor;
    DWORD m_dwEditStyle;
};

}  // namespace SkinUI
