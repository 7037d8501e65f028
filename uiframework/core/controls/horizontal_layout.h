#pragma once
// CHorizontalLayoutUI: places its children from left to right. Children without
// a width share what the others leave; the last of them takes the rounding
// rest. An optional separator strip at the right (positive "sepwidth") or
// left (negative) edge lets the user drag the layout's own width.
#include "uiframework/core/controls/container.h"

namespace SkinUI {

class CHorizontalLayoutUI : public CContainerUI {
public:
    CHorizontalLayoutUI();

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    UINT GetInputFlags() override;
    void SetPos(RECT rc, bool needInvalidate = true) override;
    void HandleEvent(TControlEvent& event) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;
    void PaintAfterChildren(HDC hDC, const RECT& rcPaint) override;

    int GetSepWidth() const;  // scaled
    void SetSepWidth(int width);
    bool IsSepImmMode() const { return m_bImmMode; }
    void SetSepImmMode(bool immediate);

    // The separator strip of a layout rectangle.
    RECT GetThumbRect(bool useNew) const;

protected:
    int m_iSepWidth;
    UINT m_uButtonState;
    POINT m_ptLastMouse;
    RECT m_rcNewPos;
    bool m_bImmMode;
};

}  // namespace SkinUI
