#include "uiframework/controls/ui_animation.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/uiframework/support/control_window.h"
#include "tests/uiframework/support/held_timers.h"
#include "tests/uiframework/support/message_pump.h"
#include "uiframework/core/controls/control.h"

using namespace SkinUI;
using skinuitest::ControlWindow;
using skinuitest::Recorder;
using skinuitest::TRecord;

namespace {

// A control whose animation hooks are recorded as ("start", id, first
// loop), ("step", id, frame) and ("stop", id, 0); a test may act inside a
// hook.
class AnimatedControl : public CControlUI, public CUIAnimation {
public:
    AnimatedControl() : CUIAnimation(this) {}
    ~AnimatedControl() override { StopAnimation(0); }

    void HandleEvent(TControlEvent& event) override {
        if (event.type == EventTimer) {
            OnAnimationElapse(static_cast<int>(event.wParam));
            return;
        }
        CControlUI::HandleEvent(event);
    }
    void OnAnimationStart(int id, bool firstLoop) override {
        hooks.Mark(L"start", std::to_wstring(id), firstLoop ? 1 : 0);
    }
    void OnAnimationStep(int total, int frame, int id) override {
        hooks.Mark(L"step", std::to_wstring(id), static_cast<WPARAM>(frame));
        EXPECT_EQ(expectedTotal, total);
        if (onStep) onStep(frame, id);
    }
    void OnAnimationStop(int id) override { hooks.Mark(L"stop", std::to_wstring(id), 0); }

    Recorder hooks;
    int expectedTotal = 0;
    std::function<void(int frame, int id)> onStep;
};

class AnimatedCreator : public IDialogBuilderCallback {
public:
    CControlUI* CreateControl(const wchar_t* name) override {
        return std::wstring(name) == L"Animated" ? new AnimatedControl : nullptr;
    }
};

struct AnimatedWindow {
    AnimatedCreator creator;
    ControlWindow window{L"<Window><VerticalLayout><Animated name=\"a\"/></VerticalLayout></Window>", 100, 60,
                         &creator};
    AnimatedControl* control = window.Find<AnimatedControl>(L"a");

    bool Tick(int id) { return window.FireTimer(control, static_cast<UINT>(id)); }
};

TRecord Start(int id, bool first) { return {L"start", std::to_wstring(id), first ? 1u : 0u}; }
TRecord Step(int id, int frame) { return {L"step", std::to_wstring(id), static_cast<WPARAM>(frame)}; }
TRecord Stop(int id) { return {L"stop", std::to_wstring(id), 0}; }

// A run of n frames: the start hook, the step hook for frames 0 to n, the
// stop hook; then the timer is gone.
TEST(UIAnimationTest, ARunCallsTheHooksInOrderAndEnds) {
    skinuitest::Watchdog dog(20000, "animation run");
    AnimatedWindow w;
    ASSERT_NE(nullptr, w.control);
    w.control->expectedTotal = 3;
    ASSERT_TRUE(w.control->StartAnimation(10, 3, 5));
    EXPECT_TRUE(w.control->IsAnimationRunning(5));
    EXPECT_EQ(0, w.control->GetCurrentFrame(5));
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(w.Tick(5)) << i;
    EXPECT_RECORDS(w.control->hooks, {Start(5, true), Step(5, 0), Step(5, 1), Step(5, 2), Step(5, 3), Stop(5)});
    EXPECT_FALSE(w.control->IsAnimationRunning(5));
    EXPECT_EQ(-1, w.control->GetCurrentFrame(5));
    EXPECT_FALSE(w.Tick(5));
}

// A looping run starts its later rounds at frame 1, without the start hook.
TEST(UIAnimationTest, ALoopStartsItsLaterRoundsAtFrameOne) {
    skinuitest::Watchdog dog(20000, "animation loop");
    AnimatedWindow w;
    w.control->expectedTotal = 2;
    ASSERT_TRUE(w.control->StartAnimation(10, 2, 6, true));
    for (int i = 0; i < 7; ++i) ASSERT_TRUE(w.Tick(6)) << i;
    EXPECT_RECORDS(w.control->hooks, {Start(6, true), Step(6, 0), Step(6, 1), Step(6, 2), Stop(6), Step(6, 1),
                                      Step(6, 2), Stop(6), Step(6, 1), Step(6, 2), Stop(6)});
    EXPECT_TRUE(w.control->IsAnimationRunning(6));
    w.control->StopAnimation(6);
    EXPECT_FALSE(w.Tick(6));
}

TEST(UIAnimationTest, StartingIsRefusedWhereItCannotRun) {
    skinuitest::Watchdog dog(20000, "animation refusals");
    AnimatedWindow w;
    w.control->expectedTotal = 4;
    ASSERT_TRUE(w.control->StartAnimation(10, 4, 3));
    ASSERT_TRUE(w.Tick(3));
    ASSERT_TRUE(w.Tick(3));
    // The same id again: refused, and the first run goes on where it was.
    EXPECT_FALSE(w.control->StartAnimation(50, 9, 3, true));
    EXPECT_EQ(2, w.control->GetCurrentFrame(3));
    EXPECT_FALSE(w.control->StartAnimation(0, 4, 4));
    EXPECT_FALSE(w.control->StartAnimation(10, 0, 4));
    EXPECT_FALSE(w.control->StartAnimation(-1, 4, 4));
    EXPECT_FALSE(w.control->IsAnimationRunning(4));
    // Frames may be set within 0..total only.
    EXPECT_TRUE(w.control->SetCurrentFrame(4, 3));
    EXPECT_FALSE(w.control->SetCurrentFrame(5, 3));
    EXPECT_FALSE(w.control->SetCurrentFrame(-1, 3));
    EXPECT_FALSE(w.control->SetCurrentFrame(0, 7));
    w.control->hooks.Clear();
    ASSERT_TRUE(w.Tick(3));
    EXPECT_RECORDS(w.control->hooks, {Step(3, 4), Stop(3)});
    // A control outside any window has no timers to run on.
    AnimatedControl loose;
    EXPECT_FALSE(loose.StartAnimation(10, 4, 1));
    EXPECT_FALSE(loose.IsAnimationRunning(1));
}

// Stopping from inside a hook ends the run at once; a new run started there
// under the same id begins afresh at the next tick.
TEST(UIAnimationTest, AHookMayStopOrRestartItsOwnAnimation) {
    skinuitest::Watchdog dog(20000, "animation stop in hook");
    AnimatedWindow w;
    w.control->expectedTotal = 5;
    w.control->onStep = [&](int frame, int id) {
        if (frame == 1) w.control->StopAnimation(id);
    };
    ASSERT_TRUE(w.control->StartAnimation(10, 5, 2));
    ASSERT_TRUE(w.Tick(2));
    ASSERT_TRUE(w.Tick(2));
    EXPECT_FALSE(w.control->IsAnimationRunning(2));
    EXPECT_FALSE(w.Tick(2));
    EXPECT_RECORDS(w.control->hooks, {Start(2, true), Step(2, 0), Step(2, 1)});

    w.control->hooks.Clear();
    bool restarted = false;
    w.control->onStep = [&](int frame, int id) {
        if (frame != 1 || restarted) return;
        restarted = true;
        w.control->StopAnimation(id);
        EXPECT_TRUE(w.control->StartAnimation(10, 5, id));
    };
    ASSERT_TRUE(w.control->StartAnimation(10, 5, 2));
    ASSERT_TRUE(w.Tick(2));
    ASSERT_TRUE(w.Tick(2));
    EXPECT_EQ(0, w.control->GetCurrentFrame(2));
    ASSERT_TRUE(w.Tick(2));
    EXPECT_RECORDS(w.control->hooks, {Start(2, true), Step(2, 0), Step(2, 1), Start(2, true), Step(2, 0)});
}

// Id 0 stops every animation of the control.
TEST(UIAnimationTest, StoppingIdZeroEndsThemAll) {
    skinuitest::Watchdog dog(20000, "animation stop all");
    AnimatedWindow w;
    ASSERT_TRUE(w.control->StartAnimation(10, 5, 1));
    ASSERT_TRUE(w.control->StartAnimation(20, 5, 2, true));
    ASSERT_TRUE(w.control->StartAnimation(30, 5, 3));
    w.control->StopAnimation(0);
    for (int id = 1; id <= 3; ++id) {
        EXPECT_FALSE(w.control->IsAnimationRunning(id)) << id;
        EXPECT_FALSE(w.Tick(id)) << id;
    }
    EXPECT_RECORDS(w.control->hooks, std::vector<TRecord>{});
}

}  // namespace
