#pragma once
// CGroupBoxUI: a vertical layout drawn as a titled frame. The frame (plain
// or rounded, "bordersize" wide) runs 5 pixels inside the control's edges;
// the text is the title, drawn on the background colour over the frame's top
// line near its left end. The children are laid out inside the inset
// (20, 25, 20, 20 by default). Owned by its container; UI thread only.
#include <windows.h>

#include "uiframework/core/controls/vertical_layout.h"

namespace SkinUI {

class CGroupBoxUI : public CVerticalLayoutUI {
public:
    CGroupBoxUI();
    ~CGroupBoxUI() override;

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;
    void PaintText(HDC hDC) override;
    void PaintBorder(HDC hDC) override;

    // ARGB; 0 takes the window's default at the first paint.
    void SetTextColor(DWORD color);
    DWORD GetTextColor() const { return m_dwTextColor; }
    void SetDisabledTextColor(DWORD color);
    DWORD GetDisabledTextColor() const { return m_dwDisabledTextColor; }
    // -1: the window's default font.
    void SetFont(int index);
    int GetFont() const { return m_iFont; }
    UINT GetTextStyle() const { return m_uTextStyle; }

    // Where the title goes: 20 pixels from the left, at the top, as large as
    // the measured text. Empty without a text or a window.
    RECT GetTitleRect();

private:
    DWORD m_dwTextColor;
    DWORD m_dwDisabledTextColor;
    int m_iFont;
    UINT m_uTextStyle;
};

}  // namespace SkinUI
