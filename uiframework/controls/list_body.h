#pragma once
// CListBodyUI: the scrolling part of a list below its header. It stacks the
// rows from top to bottom, each at least as wide as the header's columns
// together, and scrolls the header's columns sideways with the rows so the
// cells stay under their columns. Owned by its list (which may be null for
// a body made alone); UI thread only.
#include "uiframework/core/controls/vertical_layout.h"

namespace SkinUI {

class CListUI;

class CListBodyUI : public CVerticalLayoutUI {
public:
    explicit CListBodyUI(CListUI* owner);

    void SetPos(RECT rc, bool needInvalidate = true) override;
    void HandleEvent(TControlEvent& event) override;
    void SetScrollPos(SIZE pos, bool notify = true) override;
    // The list's step.
    int GetScrollStepSize() const override;

    CListUI* GetOwnerList() const { return m_pOwner; }

private:
    // The width the rows need: the header's (when it has columns), else the
    // widest row's.
    int RequiredWidth(SIZE available);
    // The height of all rows, or of the grid fixed-width rows make.
    int ContentHeight(int available, int stacked) const;

    CListUI* m_pOwner;
};

}  // namespace SkinUI
