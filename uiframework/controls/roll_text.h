#pragma once
// CRollTextUI: a label whose text scrolls through its rectangle, marquee
// style, in one of four directions. Every tick of the repaint timer (20)
// moves it one step (5 pixels); the text runs in from one edge until it has
// left by the other, then starts again. An optional end timer (21) stops
// itself and sends "textrollend"; the roll goes on until EndRoll. Owned by
// its container; UI thread only.
#include <windows.h>

#include "uiframework/controls/label.h"

namespace SkinUI {

enum RollDirection {
    RollLeft = 0,   // the text moves to the left
    RollRight = 1,
    RollUp = 2,
    RollDown = 3,
};

class CRollTextUI : public CLabelUI {
public:
    static constexpr UINT kTickTimerId = 20;
    static constexpr UINT kEndTimerId = 21;
    static constexpr int kDefaultStep = 5;

    CRollTextUI();
    ~CRollTextUI() override;

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    UINT GetInputFlags() override;
    void SetText(const wchar_t* text) override;
    // A new size measures the text again at the next paint.
    void SetPos(RECT rc, bool needInvalidate = true) override;
    void HandleEvent(TControlEvent& event) override;
    void PaintText(HDC hDC) override;

    // Starts rolling from the beginning: the repaint timer ticks every
    // tickElapse ms; with a duration above 0 the end timer fires once after
    // that many ms. False without a window or when a timer cannot be set
    // (nothing is left running then).
    bool BeginRoll(RollDirection direction, UINT tickElapse, UINT duration = 0);
    // Stops both timers; the text stays where it is.
    void EndRoll();

    RollDirection GetDirection() const { return m_direction; }
    // Pixels per repaint; values below 1 are refused.
    void SetStep(int step);
    int GetStep() const { return m_nStep; }
    int GetScrollPos() const { return m_nScrollPos; }
    // Pixels along the direction; 0 until a paint has measured the text.
    int GetTextLength() const { return m_nTextLength; }

private:
    int m_nStep;
    int m_nScrollPos;
    RollDirection m_direction;
    int m_nTextLength;
};

}  // namespace SkinUI
