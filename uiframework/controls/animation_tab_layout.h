#pragma once
// CAnimationTabLayoutUI: a tab layout whose selected page slides into place,
// horizontally (the default) or vertically ("animation_direction"), coming
// from the side of the page it replaces: 15 frames, 10 ms apart, on the
// layout's animation 1. It rests on its own rectangle when the slide ends.
// Owned by its container; UI thread only.
#include <windows.h>

#include "uiframework/controls/ui_animation.h"
#include "uiframework/core/controls/tab_layout.h"

namespace SkinUI {

class CAnimationTabLayoutUI : public CTabLayoutUI, public CUIAnimation {
public:
    static constexpr int kAnimationId = 1;
    static constexpr int kFrameElapse = 10;
    static constexpr int kFrames = 15;

    CAnimationTabLayoutUI();
    ~CAnimationTabLayoutUI() override;

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    void HandleEvent(TControlEvent& event) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;
    // During a slide, a new place from the parent's layout becomes the
    // place the slide ends on; the layout stays where the slide has it.
    void SetPos(RECT rc, bool needInvalidate = true) override;
    using CTabLayoutUI::SelectItem;
    bool SelectItem(int index) override;
    // Removing the page a slide brings in ends the slide: the layout rests
    // on its own place and shows the page the tab layout selects instead.
    bool Remove(CControlUI* control) override;
    void RemoveAll() override;

    void OnAnimationStep(int totalFrames, int currentFrame, int animationId) override;
    void OnAnimationStop(int animationId) override;

    bool IsVerticalDirection() const { return m_bIsVerticalDirection; }
    // +1 towards a lower index, -1 towards a higher one.
    int GetDirection() const { return m_nPositiveDirection; }

protected:
    void AnimationSwitch();
    // Puts the layout on a rectangle of the slide.
    void Place(const RECT& rc);
    // The page is leaving (null: every page): a slide bringing it in ends,
    // and nothing keeps a pointer to it.
    void ForgetPage(CControlUI* page);

    bool m_bIsVerticalDirection;
    int m_nPositiveDirection;
    RECT m_rcCurPos;
    RECT m_rcItemOld;
    CControlUI* m_pCurrentControl;
    bool m_bControlVisibleFlag;
    bool m_bPlacing;
};

}  // namespace SkinUI
