/*
 * Drives a fading button through mouse moves and hand-fired timer ticks, and checks the fade
 * weight, the running timers and the pixel that is painted. The shared fixture writes three
 * single-colour images, builds a small window from a skin that names them, and finds the button in
 * it. Entering the button starts the fade-in timer and leaving it starts the fade-out timer; each
 * tick then advances the fade by one frame. Because the tests fire the ticks themselves, they can
 * stop at an exact frame and look at the weight or the colour there.
 */
#include "uiframework/controls/fade_button.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_paths.h"
#include "tests/uiframework/support/control_window.h"
#include "tests/uiframework/support/held_timers.h"
#include "tests/uiframework/support/image_writer.h"
#include "tests/uiframework/support/message_pump.h"

using namespace SkinUI;
using skinuitest::ControlWindow;
using skinuitest::PixelCanvas;

namespace {

// A 20 x 20 fading button at the origin: normal red, hot blue, disabled grey.
struct FadeWindow {
    // Members are initialised in the order they are declared, and each needs the ones above it:
    // the directory, the images in it, the skin with their paths, the window, then the button.
    // Reordering them would use unbuilt members. Destruction runs backwards, so the window goes
    // before the directory.
    testsupport::ScratchDir dir;
    std::wstring normal = Write(L"normal.png", 0xFFFF0000u);
    std::wstring hot = Write(L"hot.png", 0xFF0000FFu);
    std::wstring disabled = Write(L"disabled.png", 0xFF808080u);
    std::wstring skin = L"<Window><VerticalLayout><HorizontalLayout height=\"20\"><FadeButton name=\"fade\" "
                        L"width=\"20\" height=\"20\" normalimage=\"" + normal + L"\" hotimage=\"" + hot +
                        L"\" disabledimage=\"" + disabled +
                        L"\"/><Control/></HorizontalLayout><Control/></VerticalLayout></Window>";
    ControlWindow window{skin.c_str(), 80, 60};
    CFadeButtonUI* button = window.Find<CFadeButtonUI>(L"fade");

    std::wstring Write(const wchar_t* name, uint32_t argb) {
        const std::wstring path = dir.File(name);
        testsupport::WriteFileBytes(path, skinuitest::EncodePng(skinuitest::RgbaImage(20, 20, argb)));
        return path;
    }
    // Prints the window afresh and samples the middle of the 20 x 20 button; the mask drops the
    // alpha byte, so results compare as plain RRGGBB.
    uint32_t Shown() {
        PixelCanvas canvas(80, 60);
        window.PrintTo(canvas);
        return canvas.At(10, 10) & 0xFFFFFF;
    }
    void Enter() { window.MouseMove({10, 10}); }
    // The point lies outside the button but still inside the 80 x 60 window.
    void Leave() { window.MouseMove({60, 40}); }
    // False means that the button has no such timer any more, which is what ends the loops that
    // tick a fade to its end.
    bool Tick(int id) { return window.FireTimer(button, static_cast<UINT>(id)); }
};

TEST(FadeButtonTest, NamesAndTheSteadyImage) {
    CFadeButtonUI button;
    EXPECT_STREQ(L"FadeButtonUI", button.GetClass());
    EXPECT_EQ(&button, button.GetInterface(L"FadeButton"));
    // The lookup is case-sensitive: the lower-case name finds nothing.
    EXPECT_EQ(nullptr, button.GetInterface(L"fadebutton"));
    EXPECT_NE(nullptr, button.GetInterface(L"Button"));
    button.SetAttribute(L"normalimage", L"a.png");
    EXPECT_STREQ(L"a.png", button.GetLastImage().GetData());
}

// The weight of the incoming image, frame by frame: frame f of 30 weighs
// f x 255 / 30, and frame 0 weighs 10.
TEST(FadeButtonTest, TheFadeWeightsFrameByFrame) {
    skinuitest::Watchdog dog(20000, "fade weights");
    FadeWindow w;
    ASSERT_TRUE(w.window.IsBuilt());
    w.Enter();
    ASSERT_TRUE(w.button->IsAnimationRunning(CFadeButtonUI::kFadeInId));
    EXPECT_EQ(0, w.button->GetFadeAlpha());
    for (int frame = 0; frame <= CFadeButtonUI::kFadeFrames; ++frame) {
        ASSERT_TRUE(w.Tick(CFadeButtonUI::kFadeInId)) << frame;
        // Integer division rounds down: frame 1 weighs 8, less than the 10 of frame 0, frame 15
        // weighs 127 and frame 30 the full 255.
        const int expected = frame == 0 ? 10 : frame * 255 / 30;
        EXPECT_EQ(expected, w.button->GetFadeAlpha()) << frame;
    }
    EXPECT_FALSE(w.button->IsAnimationRunning(CFadeButtonUI::kFadeInId));
    EXPECT_FALSE(w.Tick(CFadeButtonUI::kFadeInId));
}

// Entering fades from the normal image to the hot one; leaving fades back.
TEST(FadeButtonTest, EnteringAndLeavingCrossFade) {
    skinuitest::Watchdog dog(20000, "fade pictures");
    FadeWindow w;
    EXPECT_EQ(0xFF0000u, w.Shown());
    w.Enter();
    EXPECT_EQ(0xFF0000u, w.Shown());  // the first paint still shows where it comes from
    // Sixteen ticks run frames 0 to 15, so the weight is 127 and both colours show at about half
    // strength, well above the 60 asked for.
    for (int i = 0; i < 16; ++i) ASSERT_TRUE(w.Tick(CFadeButtonUI::kFadeInId));
    const uint32_t middle = w.Shown();
    EXPECT_GT(skinuitest::RedOf(middle), 60) << std::hex << middle;
    EXPECT_GT(skinuitest::BlueOf(middle), 60) << std::hex << middle;
    while (w.Tick(CFadeButtonUI::kFadeInId)) {
    }
    EXPECT_EQ(0x0000FFu, w.Shown());
    // The hot image has become the last image, the one the fade-out starts from.
    EXPECT_STREQ(w.hot.c_str(), w.button->GetLastImage().GetData());
    w.Leave();
    ASSERT_TRUE(w.button->IsAnimationRunning(CFadeButtonUI::kFadeOutId));
    EXPECT_EQ(0x0000FFu, w.Shown());
    while (w.Tick(CFadeButtonUI::kFadeOutId)) {
    }
    EXPECT_EQ(0xFF0000u, w.Shown());
}

// Out again before the fade-in ends: the fade-in stops and the fade-out
// starts from weight 0.
TEST(FadeButtonTest, LeavingEarlyTurnsTheFadeRound) {
    skinuitest::Watchdog dog(20000, "fade early leave");
    FadeWindow w;
    w.Enter();
    // Five ticks reach frame 4, which weighs 4 x 255 / 30 = 34.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(w.Tick(CFadeButtonUI::kFadeInId));
    EXPECT_GT(w.button->GetFadeAlpha(), 10);
    w.Leave();
    EXPECT_FALSE(w.button->IsAnimationRunning(CFadeButtonUI::kFadeInId));
    EXPECT_FALSE(w.Tick(CFadeButtonUI::kFadeInId));
    EXPECT_TRUE(w.button->IsAnimationRunning(CFadeButtonUI::kFadeOutId));
    // The 34 reached by the fade-in is not carried over; the first fade-out tick is frame 0 again
    // and weighs 10.
    EXPECT_EQ(0, w.button->GetFadeAlpha());
    ASSERT_TRUE(w.Tick(CFadeButtonUI::kFadeOutId));
    EXPECT_EQ(10, w.button->GetFadeAlpha());
}

TEST(FadeButtonTest, ADisabledButtonShowsItsImageAndNeverFades) {
    skinuitest::Watchdog dog(20000, "fade disabled");
    FadeWindow w;
    w.button->SetEnabled(false);
    EXPECT_EQ(0x808080u, w.Shown());
    w.Enter();
    w.Leave();
    // Both timers are checked after the pointer has come and gone, so neither move may have left a
    // fade running.
    EXPECT_FALSE(w.button->IsAnimationRunning(CFadeButtonUI::kFadeInId));
    EXPECT_FALSE(w.button->IsAnimationRunning(CFadeButtonUI::kFadeOutId));
    EXPECT_EQ(0x808080u, w.Shown());
}

}  // namespace
