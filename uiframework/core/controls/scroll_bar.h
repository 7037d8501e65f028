#pragma once
// CScrollBarUI: the skinned scroll bar of a container: two arrow buttons, a
// thumb with a rail image over its middle, and a background, each with
// normal, hot, pushed and disabled images. It keeps a 64-bit range and
// position and lays its parts out from them. A bar with an owner container
// scrolls the owner (which moves the children); without one it scrolls only
// its own position. The owner creates and deletes its bars. UI thread only.
#include "uiframework/core/controls/control.h"

namespace SkinUI {

class CContainerUI;

class CScrollBarUI : public CControlUI {
public:
    CScrollBarUI();
    ~CScrollBarUI() override;

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    void SetPos(RECT rc, bool needInvalidate = true) override;
    void SetVisible(bool visible = true) override;
    void SetEnabled(bool enable = true) override;
    void SetFocus() override;
    void HandleEvent(TControlEvent& event) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;
    bool PaintContent(HDC hDC, const RECT& rcPaint, CControlUI* stopControl) override;

    CContainerUI* GetOwner() const { return m_pOwner; }
    void SetOwner(CContainerUI* owner) { m_pOwner = owner; }
    bool IsHorizontal() const { return m_bHorizontal; }
    void SetHorizontal(bool horizontal = true);

    LONGLONG GetScrollRange() const { return m_nRange; }
    void SetScrollRange(LONGLONG range);
    int GetScrollPos() const { return static_cast<int>(m_nScrollPos); }
    void SetScrollPos(LONGLONG pos);
    int GetLineSize() const { return m_nLineSize; }
    void SetLineSize(int size) { m_nLineSize = size; }
    bool GetShowButton1() const { return m_bShowButton1; }
    void SetShowButton1(bool show);
    bool GetShowButton2() const { return m_bShowButton2; }
    void SetShowButton2(bool show);

    // The laid-out parts, in window coordinates.
    const RECT& GetButton1Rect() const { return m_rcButton1; }
    const RECT& GetButton2Rect() const { return m_rcButton2; }
    const RECT& GetThumbRect() const { return m_rcThumb; }
    UINT GetButton1State() const { return m_uButton1State; }
    UINT GetButton2State() const { return m_uButton2State; }
    UINT GetThumbState() const { return m_uThumbState; }

    // The press timer's id on the manager.
    static const UINT kPressTimerId = 10;

    // Image descriptions, one per part and state. The image states have
    // names of their own: inside the class they would otherwise hide the
    // state bits (StateHot, StatePushed...) the state words are made of.
    enum Part { PartBk = 0, PartButton1, PartButton2, PartThumb, PartRail, PartCount };
    enum ImageState { ImageNormal = 0, ImageHot, ImagePushed, ImageDisabled, ImageStateCount };
    const CUIString& GetPartImage(Part part, ImageState state) const { return m_images[part][state]; }
    void SetPartImage(Part part, ImageState state, const wchar_t* description);

private:
    // One line or page step in a direction (-1 back, +1 forward).
    void LineStep(int direction);
    void PageStep(int direction);
    // Moves the owner (or the bar) to a position on the bar's axis.
    void ScrollTo(LONGLONG pos);
    void NotifyScroll();
    // Draws the part's image by state; false when none drew.
    bool DrawPart(HDC hDC, Part part, UINT state, const RECT* dest);

    bool m_bHorizontal;
    LONGLONG m_nRange;
    LONGLONG m_nScrollPos;
    int m_nLineSize;
    CContainerUI* m_pOwner;
    POINT m_ptLastMouse;
    int m_nLastScrollPos;
    int m_nLastScrollOffset;
    int m_nScrollRepeatDelay;
    bool m_bShowButton1;
    bool m_bShowButton2;
    RECT m_rcButton1;
    RECT m_rcButton2;
    RECT m_rcThumb;
    UINT m_uButton1State;
    UINT m_uButton2State;
    UINT m_uThumbState;
    CUIString m_images[PartCount][ImageStateCount];
};

}  // namespace SkinUI
