#pragma once
// CProgressUI: a value between a minimum and a maximum shown as a filled
// share of the control, horizontally from the left or vertically from the
// bottom, with the fore colour and the fore image (stretched into the share
// or uncovered by it). A label, so it can show a text too; the base of the
// slider. Owned by its container; UI thread only.
#include <windows.h>

#include "uiframework/controls/label.h"

namespace SkinUI {

class CProgressUI : public CLabelUI {
public:
    CProgressUI();
    ~CProgressUI() override;

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;
    void PaintForeColor(HDC hDC) override;
    void PaintForeImage(HDC hDC) override;

    // Runs after every value change; the bar keeps its text as it is.
    virtual void UpdateText();

    bool IsHorizontal() const { return m_bHorizontal; }
    void SetHorizontal(bool horizontal = true);
    bool IsStretchForeImage() const { return m_bStretchForeImage; }
    void SetStretchForeImage(bool stretch = true);
    int GetMinValue() const { return m_nMin; }
    void SetMinValue(int value);
    int GetMaxValue() const { return m_nMax; }
    void SetMaxValue(int value);
    int GetValue() const { return m_nValue; }
    // Ignored when equal to the value or outside minimum..maximum.
    void SetValue(int value);

protected:
    // Makes the range non-empty (maximum above minimum) and puts the value
    // inside it, writing both back.
    void NormalizeRange();
    // The filled length of a side of the given length: length x (value -
    // minimum) / (maximum - minimum), or from the other end with fromMax.
    // Call after NormalizeRange.
    int FilledLength(int length, bool fromMax) const;

    bool m_bHorizontal;
    bool m_bStretchForeImage;
    int m_nMax;
    int m_nMin;
    int m_nValue;
    CUIString m_sForeImageModify;
};

}  // namespace SkinUI
