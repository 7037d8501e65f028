#pragma once
// CComboBoxUI: the combo drawn with a separate arrow. "arrowimage" names one
// image strip of five equal cells (normal, hot, pushed, focused, disabled)
// through its "source" rectangle; the combo draws the cell of its state at
// its right edge and the selected item's text in the rest of its face. An
// arrow description without a usable source draws no arrow and no state
// image. Owned by its container; UI thread only.
#include "uiframework/controls/combo.h"

namespace SkinUI {

class CComboBoxUI : public CComboUI {
public:
    CComboBoxUI();

    const wchar_t* GetClass() const override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;
    void PaintStatusImage(HDC hDC) override;
    void PaintText(HDC hDC) override;

    const CUIString& GetArrowImage() const { return m_sArrowImage; }
    void SetArrowImage(const wchar_t* description) { m_sArrowImage = description; }
    // The width the arrow took at the last paint (0 before one, or without
    // a usable arrow).
    int GetArrowWidth() const { return m_nArrowWidth; }

private:
    // The arrow cell for the current state: its source rectangle in the
    // strip; false when the description has no usable strip.
    bool FindArrowCell(RECT& cell) const;

    CUIString m_sArrowImage;
    int m_nArrowWidth;
};

}  // namespace SkinUI
