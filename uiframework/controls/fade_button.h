#pragma once
// CFadeButtonUI: a button whose normal and hot images cross-fade when the
// mouse enters (animation 8, fading in) and leaves (animation 9, fading
// out): 30 frames, 10 ms apart. Pushed, focused and disabled images show as
// on a button, without fading. Owned by its container; UI thread only.
#include <windows.h>

#include "uiframework/controls/button.h"
#include "uiframework/controls/ui_animation.h"

namespace SkinUI {

class CFadeButtonUI : public CButtonUI, public CUIAnimation {
public:
    static constexpr int kFadeInId = 8;
    static constexpr int kFadeOutId = 9;
    static constexpr int kFadeElapse = 10;
    static constexpr int kFadeFrames = 30;

    CFadeButtonUI();
    ~CFadeButtonUI() override;

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    void SetNormalImage(const wchar_t* description) override;
    void HandleEvent(TControlEvent& event) override;
    void PaintStatusImage(HDC hDC) override;

    void OnAnimationStep(int totalFrames, int currentFrame, int animationId) override;

    // The weight of the image fading in, 0 to 255.
    BYTE GetFadeAlpha() const { return m_bFadeAlpha; }
    // The image shown when no fade runs.
    const CUIString& GetLastImage() const { return m_sLastImage; }

private:
    void StartFade(int startId, int stopId, bool entered);
    // Draws an image at the given weight.
    void DrawFaded(HDC hDC, const CUIString& image, int alpha);

    CUIString m_sOldImage;
    CUIString m_sNewImage;
    CUIString m_sLastImage;
    BYTE m_bFadeAlpha;
    bool m_bMouseHove;
    bool m_bMouseLeave;
};

}  // namespace SkinUI
