#pragma once
// CStackLayoutUI: the body of the vertical and the horizontal layout, which
// differ only in the axis they stack along. Children without a length on that
// axis share what the others leave; the last of them takes the rounding rest.
// Across the stack each child is placed by the container's alignment for that
// direction. An optional separator strip at the far edge (positive size) or
// the near edge (negative) lets the user drag the layout's own length.
#include "uiframework/core/controls/container.h"

namespace SkinUI {

class CStackLayoutUI : public CContainerUI {
public:
    UINT GetInputFlags() override;
    void SetPos(RECT rc, bool needInvalidate = true) override;
    void HandleEvent(TControlEvent& event) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;
    void PaintAfterChildren(HDC hDC, const RECT& rcPaint) override;

    bool IsSepImmMode() const { return m_bImmMode; }
    void SetSepImmMode(bool immediate);

    // The separator strip of the rectangle being dragged to (useNew) or of
    // the layout's own.
    RECT GetThumbRect(bool useNew) const;

protected:
    explicit CStackLayoutUI(bool vertical);

    int GetSepSize() const;  // scaled
    void SetSepSize(int size) { m_iSepSize = size; }

    int m_iSepSize;
    UINT m_uButtonState;
    POINT m_ptLastMouse;
    RECT m_rcNewPos;
    bool m_bImmMode;
    const bool m_bVertical;
};

}  // namespace SkinUI
