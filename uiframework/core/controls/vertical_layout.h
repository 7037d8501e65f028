#pragma once
// CVerticalLayoutUI: stacks its children from top to bottom. Children without
// a height share what the others leave; the last of them takes the rounding
// rest. An optional separator strip at the bottom (positive "sepheight") or
// top (negative) edge lets the user drag the layout's own height.
#include "uiframework/core/controls/container.h"

namespace SkinUI {

class CVerticalLayoutUI : public CContainerUI {
public:
    CVerticalLayoutUI();

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    UINT GetInputFlags() override;
    void SetPos(RECT rc, bool needInvalidate = true) override;
    void HandleEvent(TControlEvent& event) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;
    void PaintAfterChildren(HDC hDC, const RECT& rcPaint) override;

    int GetSepHeight() const;  // scaled
    void SetSepHeight(int height);
    bool IsSepImmMode() const { return m_bImmMode; }
    void SetSepImmMode(bool immediate);

    // The separator strip of a layout rectangle.
    RECT GetThumbRect(bool useNew) const;

protected:
    int m_iSepHeight;
    UINT m_uButtonState;
    POINT m_ptLastMouse;
    RECT m_rcNewPos;
    bool m_bImmMode;
};

}  // namespace SkinUI
