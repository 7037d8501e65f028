/*
 * Runs frame counters off a control's timers and reports each tick through overridable hooks.
 * StartAnimation sets the timer first and then adds a record. From then on, OnAnimationElapse
 * moves that record forward until its last frame has been stepped, or StopAnimation drops it
 * earlier. The records in m_arAnimations are the only state: an id counts as running exactly while
 * it has one. Because hooks may change that list in the middle of a tick, a record pointer must
 * not be used after a hook without a new lookup.
 */
#include "uiframework/controls/ui_animation.h"

#include "uiframework/core/controls/control.h"
#include "uiframework/core/paint/paint_manager.h"

namespace SkinUI {

CUIAnimation::CUIAnimation(CControlUI* owner) : m_pControl(owner), m_nNextSerial(1) {}

// The owner's timers end with the owner itself; only the records go here.
CUIAnimation::~CUIAnimation() = default;

CUIAnimation::TAnimationData* CUIAnimation::Find(int animationId) {
    for (const auto& data : m_arAnimations) {
        if (data->animationId == animationId) return data.get();
    }
    return nullptr;
}

CUIAnimation::TAnimationData* CUIAnimation::FindSerial(unsigned serial) {
    for (const auto& data : m_arAnimations) {
        if (data->serial == serial) return data.get();
    }
    return nullptr;
}

// Ends only the timer and leaves the record, so callers drop the record themselves. Without a
// manager there is nothing to call.
void CUIAnimation::KillTimer(int animationId) {
    CPaintManagerUI* manager = m_pControl != nullptr ? m_pControl->GetManager() : nullptr;
    if (manager != nullptr) manager->KillTimer(m_pControl, static_cast<UINT>(animationId));
}

void CUIAnimation::Remove(int animationId) {
    for (auto it = m_arAnimations.begin(); it != m_arAnimations.end(); ++it) {
        if ((*it)->animationId != animationId) continue;
        m_arAnimations.erase(it);
        // The erase invalidates the iterator, and StartAnimation refuses a running id, so there is
        // no second match to look for.
        return;
    }
}

bool CUIAnimation::StartAnimation(int elapse, int totalFrames, int animationId, bool loop) {
    // Checked before SetTimer, so a refused second start leaves the running animation's timer as
    // it was.
    if (Find(animationId) != nullptr || elapse <= 0 || totalFrames <= 0 || m_pControl == nullptr) return false;
    CPaintManagerUI* manager = m_pControl->GetManager();
    if (manager == nullptr ||
        !manager->SetTimer(m_pControl, static_cast<UINT>(animationId), static_cast<UINT>(elapse))) {
        return false;
    }
    std::unique_ptr<TAnimationData> data(new TAnimationData{animationId, elapse, totalFrames, 0, loop, true,
                                                             m_nNextSerial++});
    m_arAnimations.push_back(std::move(data));
    return true;
}

// Calls no hook: OnAnimationStop is reached from the tick of the last frame, not from here.
void CUIAnimation::StopAnimation(int animationId) {
    if (m_pControl == nullptr) return;
    if (animationId == 0) {
        for (const auto& data : m_arAnimations) KillTimer(data->animationId);
        m_arAnimations.clear();
        return;
    }
    if (Find(animationId) == nullptr) return;
    KillTimer(animationId);
    Remove(animationId);
}

bool CUIAnimation::IsAnimationRunning(int animationId) { return Find(animationId) != nullptr; }

int CUIAnimation::GetCurrentFrame(int animationId) {
    const TAnimationData* data = Find(animationId);
    return data != nullptr ? data->currentFrame : -1;
}

bool CUIAnimation::SetCurrentFrame(int frame, int animationId) {
    TAnimationData* data = Find(animationId);
    // The total itself is a valid frame: the next tick steps it and ends the pass. Inside the step
    // hook, the tick still adds one afterwards, so setting 5 of 10 there makes the next tick step
    // 6.
    if (data == nullptr || frame < 0 || frame > data->totalFrames) return false;
    data->currentFrame = frame;
    return true;
}

void CUIAnimation::OnAnimationStep(int totalFrames, int currentFrame, int animationId) {
    (void)totalFrames;
    (void)currentFrame;
    (void)animationId;
}

void CUIAnimation::OnAnimationStart(int animationId, bool firstLoop) {
    (void)animationId;
    (void)firstLoop;
}

void CUIAnimation::OnAnimationStop(int animationId) { (void)animationId; }

void CUIAnimation::OnAnimationElapse(int animationId) {
    if (m_pControl == nullptr) return;
    TAnimationData* data = Find(animationId);
    if (data == nullptr) return;
    // Each hook may stop this animation (and start another under its id):
    // after each the record is looked up again, by its own serial.
    const unsigned serial = data->serial;
    if (data->currentFrame == 0) {
        const bool firstLoop = data->firstLoop;
        // Cleared before the hook, since the record may be gone when it returns.
        data->firstLoop = false;
        OnAnimationStart(animationId, firstLoop);
        if ((data = FindSerial(serial)) == nullptr) return;
    }
    OnAnimationStep(data->totalFrames, data->currentFrame, animationId);
    if ((data = FindSerial(serial)) == nullptr) return;
    // Reads the frame again after the step hook, which may have moved it. Without looping, a total
    // of 3 steps 0, 1, 2 and 3 on four ticks, and the fourth also stops.
    if (data->currentFrame >= data->totalFrames) {
        OnAnimationStop(animationId);
        if ((data = FindSerial(serial)) == nullptr) return;
        if (data->loop) {
            data->currentFrame = 0;
        } else {
            // Reached only if the stop hook left this very record in place, so a timer that the
            // hook started anew under the same id is not killed.
            KillTimer(animationId);
            Remove(animationId);
            return;
        }
    }
    ++data->currentFrame;
}

}  // namespace SkinUI
