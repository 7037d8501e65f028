#pragma once
// Frame animations on a control's timers. CUIAnimation is mixed into a
// control: each running animation is a record under an id that is also the
// id of the control's timer driving it; every tick of that timer (the
// control passes it to OnAnimationElapse) steps one frame and calls the
// start, step and stop hooks a control overrides. A run of n frames calls
// the step hook n + 1 times, frames 0 to n. Hooks may start and stop
// animations, their own included. UI thread only.
#include <memory>
#include <vector>

namespace SkinUI {

class CControlUI;

class IUIAnimation {
public:
    virtual ~IUIAnimation() = default;
    // False when this id runs already, when elapse (ms) or totalFrames is
    // not above 0, without an owning control in a window, or when the
    // timer cannot be set (nothing is kept then).
    virtual bool StartAnimation(int elapse, int totalFrames, int animationId, bool loop = false) = 0;
    // Id 0 stops every animation; any other id stops that one.
    virtual void StopAnimation(int animationId = 0) = 0;
    virtual bool IsAnimationRunning(int animationId) = 0;
    // -1 when the id does not run.
    virtual int GetCurrentFrame(int animationId = 0) = 0;
    // False unless the id runs and 0 <= frame <= its total.
    virtual bool SetCurrentFrame(int frame, int animationId = 0) = 0;
    virtual void OnAnimationStep(int totalFrames, int currentFrame, int animationId) = 0;
    virtual void OnAnimationStart(int animationId, bool firstLoop) = 0;
    virtual void OnAnimationStop(int animationId) = 0;
    // One tick of the id's timer.
    virtual void OnAnimationElapse(int animationId) = 0;
};

class CUIAnimation : public IUIAnimation {
public:
    // owner: the control whose timers drive the animations (not owned).
    explicit CUIAnimation(CControlUI* owner);
    ~CUIAnimation() override;
    CUIAnimation(const CUIAnimation&) = delete;
    CUIAnimation& operator=(const CUIAnimation&) = delete;

    bool StartAnimation(int elapse, int totalFrames, int animationId, bool loop = false) override;
    void StopAnimation(int animationId = 0) override;
    bool IsAnimationRunning(int animationId) override;
    int GetCurrentFrame(int animationId = 0) override;
    bool SetCurrentFrame(int frame, int animationId = 0) override;
    void OnAnimationStep(int totalFrames, int currentFrame, int animationId) override;
    void OnAnimationStart(int animationId, bool firstLoop) override;
    void OnAnimationStop(int animationId) override;
    void OnAnimationElapse(int animationId) override;

private:
    struct TAnimationData {
        int animationId;
        int elapse;
        int totalFrames;
        int currentFrame;
        bool loop;
        bool firstLoop;
        unsigned serial;  // tells this record from a later one of the same id
    };

    TAnimationData* Find(int animationId);
    // The record with this serial, null once it has been stopped.
    TAnimationData* FindSerial(unsigned serial);
    void KillTimer(int animationId);
    void Remove(int animationId);

    CControlUI* m_pControl;
    std::vector<std::unique_ptr<TAnimationData>> m_arAnimations;
    unsigned m_nNextSerial;
};

}  // namespace SkinUI
