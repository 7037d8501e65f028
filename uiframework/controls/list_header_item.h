#pragma once
// CListHeaderItemUI: one column of a list's header. It shows a text over
// state images, reports a press as "headerclick", and its separator strip
// (at the right edge, or the left one for a negative "sepwidth") resizes the
// column by dragging; the list then lays its rows out under the new column
// edges. Owned by the header; UI thread only.
#include "uiframework/controls/list_header_column.h"
#include "uiframework/core/controls/container.h"

namespace SkinUI {

class CListHeaderItemUI : public CContainerUI {
public:
    CListHeaderItemUI();

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    UINT GetInputFlags() override;
    void SetEnabled(bool enable = true) override;
    void HandleEvent(TControlEvent& event) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;
    SIZE GetDesiredSize(SIZE available) override;
    void PaintStatusImage(HDC hDC) override;
    void PaintText(HDC hDC) override;

    // The separator strip (window coordinates), as drawn.
    RECT GetThumbRect() const { return GetColumnThumbRect(this, m_column, false); }
    UINT GetButtonState() const { return m_column.state; }
    bool IsDragable() const { return m_column.dragable; }
    // The width in percent of the header that a scaling header gives it.
    int GetScale() const { return m_nScale; }
    void SetScale(int percent) { m_nScale = percent; }

private:
    THeaderColumn m_column;
    int m_nScale;
};

}  // namespace SkinUI
