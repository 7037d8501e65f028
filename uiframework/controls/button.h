#pragma once
// CButtonUI: the push button of the skins. A label with a state (hot,
// pushed, focused, disabled) and per-state images, background colours, text
// colours and fonts, optionally cut from one image strip; it sends "click"
// when pressed and released inside, or on Space or Enter while focused, and
// can switch a tab layout to a bound page. The base of the option and the
// check box. Owned by its container; UI thread only.
#include <windows.h>

#include "uiframework/core/controls/control_state.h"
#include "uiframework/controls/label.h"

namespace SkinUI {

class CButtonUI : public CLabelUI {
public:
    CButtonUI();
    ~CButtonUI() override;

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    UINT GetInputFlags() override;
    // Sends "click", then selects the bound tab page; false (and nothing
    // sent) when hidden or disabled.
    bool Activate() override;
    void SetEnabled(bool enable = true) override;
    void HandleEvent(TControlEvent& event) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;
    void PaintBkColor(HDC hDC) override;
    void PaintStatusImage(HDC hDC) override;
    void PaintForeImage(HDC hDC) override;
    void PaintText(HDC hDC) override;

    virtual const wchar_t* GetNormalImage();
    virtual void SetNormalImage(const wchar_t* description);
    virtual const wchar_t* GetHotImage();
    virtual void SetHotImage(const wchar_t* description);
    virtual const wchar_t* GetPushedImage();
    virtual void SetPushedImage(const wchar_t* description);
    virtual const wchar_t* GetFocusedImage();
    virtual void SetFocusedImage(const wchar_t* description);
    virtual const wchar_t* GetDisabledImage();
    virtual void SetDisabledImage(const wchar_t* description);
    virtual const wchar_t* GetHotForeImage();
    virtual void SetHotForeImage(const wchar_t* description);
    virtual const wchar_t* GetStateImage();
    // A strip of state columns; the state images are cut from it at the
    // next paint (the normal image is emptied for that).
    virtual void SetStateImage(const wchar_t* description);

    void SetStateCount(int count);
    int GetStateCount() const { return m_nStateCount; }
    void SetHotBkColor(DWORD color);
    DWORD GetHotBkColor() const { return m_dwHotBkColor; }
    void SetPushedBkColor(DWORD color);
    DWORD GetPushedBkColor() const { return m_dwPushedBkColor; }
    void SetDisabledBkColor(DWORD color);
    DWORD GetDisabledBkColor() const { return m_dwDisabledBkColor; }
    void SetHotTextColor(DWORD color) { m_dwHotTextColor = color; }
    DWORD GetHotTextColor() const { return m_dwHotTextColor; }
    void SetPushedTextColor(DWORD color) { m_dwPushedTextColor = color; }
    DWORD GetPushedTextColor() const { return m_dwPushedTextColor; }
    void SetFocusedTextColor(DWORD color) { m_dwFocusedTextColor = color; }
    DWORD GetFocusedTextColor() const { return m_dwFocusedTextColor; }
    void SetHotFont(int index);
    int GetHotFont() const { return m_iHotFont; }
    void SetPushedFont(int index);
    int GetPushedFont() const { return m_iPushedFont; }
    void SetFocusedFont(int index);
    int GetFocusedFont() const { return m_iFocusedFont; }

    // Values below 0 are ignored.
    void SetBindTabIndex(int index);
    int GetBindTabIndex() const { return m_iBindTabIndex; }
    void SetBindTabLayoutName(const wchar_t* name);
    const wchar_t* GetBindTabLayoutName() const { return m_sBindTabLayoutName.GetData(); }
    // Selects the page of the bound tab layout: the given index when >= 0,
    // else the bound one.
    void BindTriggerTabSel(int index = -1);

    UINT GetButtonState() const { return m_uButtonState; }

protected:
    // Refreshes the focused and disabled bits; a disabled window keeps only
    // the disabled bit.
    void RefreshStateBits();
    // Cuts a strip of count equal columns into one image description per
    // column (at most four), each showing its column in the strip's own
    // destination. Returns the columns made: 0 when the strip's image
    // cannot be loaded or is empty.
    int CutStateStrip(const CUIString& strip, int count, CUIString columns[4]);

    int m_iHotFont;
    int m_iPushedFont;
    int m_iFocusedFont;
    UINT m_uButtonState;
    DWORD m_dwHotBkColor;
    DWORD m_dwPushedBkColor;
    DWORD m_dwDisabledBkColor;
    DWORD m_dwHotTextColor;
    DWORD m_dwPushedTextColor;
    DWORD m_dwFocusedTextColor;
    CUIString m_sNormalImage;
    CUIString m_sHotImage;
    CUIString m_sHotForeImage;
    CUIString m_sPushedImage;
    CUIString m_sFocusedImage;
    CUIString m_sDisabledImage;
    int m_nStateCount;
    CUIString m_sStateImage;
    int m_iBindTabIndex;
    CUIString m_sBindTabLayoutName;
};

}  // namespace SkinUI
