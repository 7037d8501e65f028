#pragma once
// CRingUI: a busy indicator. Its background image turns about the control's
// centre, 36 degrees every 100 ms, on a timer that starts when the image is
// first drawn in a window. The label's text and other layers paint as usual.
// Owned by its container; UI thread only.
#include <windows.h>

#include "uiframework/controls/label.h"

namespace Gdiplus {
class Image;
}

namespace SkinUI {

class CRingUI : public CLabelUI {
public:
    static constexpr UINT kTimerId = 100;
    static constexpr UINT kTimerElapse = 100;

    CRingUI();
    ~CRingUI() override;

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    UINT GetInputFlags() override;
    void HandleEvent(TControlEvent& event) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;
    void PaintBkImage(HDC hDC) override;

    // Degrees.
    float GetAngle() const { return m_fAngle; }
    bool IsImageLoaded() const { return m_pImage != nullptr; }

private:
    void FreeImage();

    float m_fAngle;
    Gdiplus::Image* m_pImage;
};

}  // namespace SkinUI
