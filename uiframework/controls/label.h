#pragma once
// CLabelUI: a text drawn inside the control's rectangle, plain or in the
// framework's tagged (html-like) markup, with a font index, text colours, a
// DrawText style and a text padding; it can size itself from its text. The
// base of the button, option, check box, progress bar, edit and the other
// text-bearing controls. Owned by its container; UI thread only.
#include <windows.h>

#include "uiframework/core/controls/control.h"

namespace SkinUI {

class CLabelUI : public CControlUI {
public:
    CLabelUI();
    ~CLabelUI() override;

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    UINT GetInputFlags() override;
    void SetText(const wchar_t* text) override;
    void HandleEvent(TControlEvent& event) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;
    SIZE GetDesiredSize(SIZE available) override;
    void PaintText(HDC hDC) override;

    virtual bool IsAutoCalcWidth() const;
    virtual void SetAutoCalcWidth(bool autoWidth);
    virtual bool IsAutoCalcHeight() const;
    virtual void SetAutoCalcHeight(bool autoHeight);

    // -1: the manager's default font.
    void SetFont(int index);
    int GetFont() const { return m_iFont; }
    // ARGB; 0 takes the manager's default on the first paint.
    void SetTextColor(DWORD color);
    DWORD GetTextColor() const { return m_dwTextColor; }
    void SetDisabledTextColor(DWORD color);
    DWORD GetDisabledTextColor() const { return m_dwDisabledTextColor; }
    // DrawText flags (DT_*).
    void SetTextStyle(UINT style);
    UINT GetTextStyle() const { return m_uTextStyle; }
    // Unscaled left, top, right, bottom.
    void SetTextPadding(RECT padding);
    RECT GetTextPadding() const { return m_rcTextPadding; }
    void SetShowHtml(bool showHtml = true);
    bool IsShowHtml() const { return m_bShowHtml; }

protected:
    // The control's rectangle less the scaled text padding.
    RECT GetTextRect() const;
    // Replaces unset (0) text colours by the manager's defaults, for good.
    void FillDefaultTextColors();
    // Draws (or with DT_CALCRECT in the style measures) the text, html or
    // plain as the label shows it; measured receives the resulting rectangle.
    void DrawLabelText(HDC hDC, RECT rc, const CUIString& text, DWORD color, int font, UINT style,
                       RECT* measured = nullptr);

    DWORD m_dwTextColor;
    DWORD m_dwDisabledTextColor;
    int m_iFont;
    UINT m_uTextStyle;
    RECT m_rcTextPadding;
    bool m_bShowHtml;
    bool m_bAutoCalcWidth;
    bool m_bAutoCalcHeight;
    // Measuring cache of GetDesiredSize.
    SIZE m_szAvailableLast;
    SIZE m_cxyFixedLast;
    bool m_bNeedEstimateSize;
};

}  // namespace SkinUI
