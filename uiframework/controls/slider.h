#pragma once
// CSliderUI: a progress bar with a draggable thumb. A click or a drag puts
// the value under the mouse, the wheel moves it by the step; "valuechanged"
// follows every release and every wheel turn, and with "sendmove" on
// "movevaluechanged" follows every move of a drag. Owned by its container;
// UI thread only.
#include <windows.h>

#include "uiframework/controls/progress.h"

namespace SkinUI {

class CSliderUI : public CProgressUI {
public:
    CSliderUI();
    ~CSliderUI() override;

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    UINT GetInputFlags() override;
    void SetEnabled(bool enable = true) override;
    void HandleEvent(TControlEvent& event) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;
    void PaintForeImage(HDC hDC) override;

    // The thumb in window coordinates, at the scaled thumb size.
    RECT GetThumbRect();
    // The value a point on the track stands for, within minimum..maximum.
    int ValueAt(POINT pt);

    void SetChangeStep(int step) { m_nStep = step; }
    int GetChangeStep() const { return m_nStep; }
    // Unscaled.
    void SetThumbSize(SIZE size) { m_szThumb = size; }
    SIZE GetThumbSize() const { return m_szThumb; }
    void SetThumbImage(const wchar_t* description);
    void SetThumbHotImage(const wchar_t* description);
    void SetThumbPushedImage(const wchar_t* description);
    void SetCanSendMove(bool send) { m_bSendMove = send; }
    bool IsCanSendMove() const { return m_bSendMove; }
    UINT GetButtonState() const { return m_uButtonState; }

private:
    SIZE ScaledThumbSize() const;
    // Sets the value when it lies inside the range: 64-bit, so a step past
    // either end of a full int range is refused instead of wrapping.
    void StepValue(long long value);

    UINT m_uButtonState;
    int m_nStep;
    CUIString m_sThumbImage;
    CUIString m_sThumbHotImage;
    CUIString m_sThumbPushedImage;
    CUIString m_sImageModify;
    SIZE m_szThumb;
    bool m_bSendMove;
};

}  // namespace SkinUI
