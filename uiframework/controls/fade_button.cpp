// The fading button: starting the fades, stepping their weight and drawing
// the cross-fade.
#include "uiframework/controls/fade_button.h"

#include <cwchar>

#include "uiframework/core/controls/control_state.h"

namespace SkinUI {

CFadeButtonUI::CFadeButtonUI()
    : CUIAnimation(this), m_bFadeAlpha(0), m_bMouseHove(false), m_bMouseLeave(false) {}

CFadeButtonUI::~CFadeButtonUI() { StopAnimation(0); }

const wchar_t* CFadeButtonUI::GetClass() const { return L"FadeButtonUI"; }

void* CFadeButtonUI::GetInterface(const wchar_t* name) {
    if (name != nullptr && std::wcscmp(name, L"FadeButton") == 0) return static_cast<CFadeButtonUI*>(this);
    return CButtonUI::GetInterface(name);
}

void CFadeButtonUI::SetNormalImage(const wchar_t* description) {
    CButtonUI::SetNormalImage(description);
    // Copied after the base call so that it takes the description the button now holds; otherwise
    // the steady image would stay the previous one.
    m_sLastImage = m_sNormalImage;
}

// Sets up one fade: the weight returns to 0, a flag marks the first paint for PaintStatusImage,
// and kFadeFrames steps start kFadeElapse apart, about 300 ms in all.
void CFadeButtonUI::StartFade(int startId, int stopId, bool entered) {
    m_bFadeAlpha = 0;
    if (entered) {
        m_bMouseHove = true;
    } else {
        m_bMouseLeave = true;
    }
    // PaintStatusImage looks for the fade-in first, so a fade-in left running would mask a
    // fade-out.
    StopAnimation(stopId);
    StartAnimation(kFadeElapse, kFadeFrames, startId);
    Invalidate();
}

void CFadeButtonUI::HandleEvent(TControlEvent& event) {
    if (IsEnabled()) {
        // A fade already running in the same direction is not restarted; its event goes on to the
        // button.
        if (event.type == EventMouseEnter && !IsAnimationRunning(kFadeInId)) {
            StartFade(kFadeInId, kFadeOutId, true);
            return;
        }
        if (event.type == EventMouseLeave && !IsAnimationRunning(kFadeOutId)) {
            StartFade(kFadeOutId, kFadeInId, false);
            return;
        }
    }
    if (event.type == EventTimer) OnAnimationElapse(static_cast<int>(event.wParam));
    CButtonUI::HandleEvent(event);
}

void CFadeButtonUI::OnAnimationStep(int totalFrames, int currentFrame, int animationId) {
    (void)animationId;
    // Frame 15 of 30 gives 15 * 255 / 30 = 127, and frame 30 gives 255. A result of 0 is raised to
    // 10.
    const int alpha = totalFrames > 0 ? currentFrame * 255 / totalFrames : 255;
    m_bFadeAlpha = static_cast<BYTE>(alpha == 0 ? 10 : alpha);
    Invalidate();
}

void CFadeButtonUI::DrawFaded(HDC hDC, const CUIString& image, int alpha) {
    CUIString modifier;
    modifier.Format(L"fade='%d'", alpha);
    DrawImage(hDC, image.GetData(), modifier.GetData());
}

void CFadeButtonUI::PaintStatusImage(HDC hDC) {
    RefreshStateBits();
    // Disabled wins over pushed, and pushed over focused. When the chosen image is empty or fails
    // to draw, painting goes on below as if none of these states held.
    if ((m_uButtonState & (StateDisabled | StatePushed | StateFocused)) != 0) {
        const CUIString& image = (m_uButtonState & StateDisabled) != 0 ? m_sDisabledImage
                                 : (m_uButtonState & StatePushed) != 0 ? m_sPushedImage
                                                                        : m_sFocusedImage;
        if (!image.IsEmpty() && DrawImage(hDC, image.GetData())) return;
    }
    if (m_sNormalImage.IsEmpty()) return;
    // The first paint after the mouse came or went still shows the image it
    // leaves, and the image it goes to becomes the steady one.
    if (m_bMouseHove) {
        m_bMouseHove = false;
        m_sLastImage = m_sHotImage;
        DrawImage(hDC, m_sNormalImage.GetData());
        return;
    }
    if (m_bMouseLeave) {
        m_bMouseLeave = false;
        m_sLastImage = m_sNormalImage;
        DrawImage(hDC, m_sHotImage.GetData());
        return;
    }
    // The two weights add up to 255: at 127, the image being left is drawn first at 128 and the
    // other over it at 127.
    const bool fadingIn = IsAnimationRunning(kFadeInId);
    if (fadingIn || IsAnimationRunning(kFadeOutId)) {
        m_sOldImage = fadingIn ? m_sNormalImage : m_sHotImage;
        m_sNewImage = fadingIn ? m_sHotImage : m_sNormalImage;
        DrawFaded(hDC, m_sOldImage, 255 - m_bFadeAlpha);
        DrawFaded(hDC, m_sNewImage, m_bFadeAlpha);
        return;
    }
    // Without a hot image, a mouse enter leaves this empty, so the normal image stands in.
    if (m_sLastImage.IsEmpty()) m_sLastImage = m_sNormalImage;
    DrawImage(hDC, m_sLastImage.GetData());
}

}  // namespace SkinUI
