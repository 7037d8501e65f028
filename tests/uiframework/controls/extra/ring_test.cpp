/*
 * Checks a ring control that turns its background image a fixed angle at every timer tick. Each
 * windowed test writes its PNG files or names one that doesn't exist, builds a small window from a
 * skin string, and fires the ring's timer by hand, so no test waits for real time. Angles are read
 * from the control, and the turned picture is checked by sampling pixels of the printed window.
 * The timer exists only once an image has loaded, so the image has to be in place before ticks can
 * be fired.
 */
#include "uiframework/controls/ring.h"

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

// 40 x 40: the top-left quadrant red, the rest blue (or all of it green).
std::wstring WriteQuadrantImage(testsupport::ScratchDir& dir, const wchar_t* name, uint32_t corner, uint32_t rest) {
    skinuitest::RgbaImage image(40, 40, rest);
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 20; ++y) image.Set(x, y, corner);
    const std::wstring path = dir.File(name);
    EXPECT_TRUE(testsupport::WriteFileBytes(path, skinuitest::EncodePng(image)));
    return path;
}

// The ring is the first child of the first row, so it sits at the window's origin and its pixels
// can be sampled with window coordinates. The empty controls take up the space left over.
std::wstring RingSkin(const std::wstring& image) {
    return L"<Window><VerticalLayout><HorizontalLayout height=\"40\"><Ring name=\"ring\" width=\"40\" height=\"40\" "
           L"bkimage=\"" +
           image + L"\"/><Control/></HorizontalLayout><Control/></VerticalLayout></Window>";
}

TEST(RingTest, NamesAndInput) {
    CRingUI ring;
    EXPECT_STREQ(L"RingUI", ring.GetClass());
    EXPECT_EQ(&ring, ring.GetInterface(L"Ring"));
    EXPECT_EQ(nullptr, ring.GetInterface(L"ring"));  // compared with case
    EXPECT_NE(nullptr, ring.GetInterface(L"Label"));
    EXPECT_EQ(static_cast<UINT>(InputSetCursor), ring.GetInputFlags());
    ring.SetEnabled(false);
    EXPECT_EQ(0u, ring.GetInputFlags());
}

// Ten steps of 36 degrees make a turn; after 360 the angle starts over at 36.
// A half turn puts the red quadrant at the bottom right.
TEST(RingTest, TurnsInTenStepsOnItsTimer) {
    skinuitest::Watchdog dog(20000, "ring steps");
    testsupport::ScratchDir dir;
    const std::wstring path = WriteQuadrantImage(dir, L"ring.png", 0xFFFF0000u, 0xFF0000FFu);
    ControlWindow window(RingSkin(path).c_str(), 100, 80);
    ASSERT_TRUE(window.IsBuilt());
    CRingUI* ring = window.Find<CRingUI>(L"ring");
    ASSERT_TRUE(ring->IsImageLoaded());
    const TTimerEntry* timer = window.Manager().FindTimer(ring, CRingUI::kTimerId);
    ASSERT_NE(nullptr, timer);

    PixelCanvas still(100, 80);
    window.PrintTo(still);
    EXPECT_EQ(0xFF0000u, still.At(8, 8) & 0xFFFFFF);
    EXPECT_EQ(0x0000FFu, still.At(32, 32) & 0xFFFFFF);

    // Twelve ticks run past the full turn, so the list shows that 360 itself is reported and not
    // replaced by 0.
    const float expected[] = {36, 72, 108, 144, 180, 216, 252, 288, 324, 360, 36, 72};
    for (int i = 0; i < 12; ++i) {
        ASSERT_TRUE(window.FireTimer(ring, CRingUI::kTimerId));
        EXPECT_FLOAT_EQ(expected[i], ring->GetAngle()) << "tick " << i + 1;
        // The fifth tick has brought the angle to 5 x 36 = 180.
        if (i == 4) {
            PixelCanvas half(100, 80);
            window.PrintTo(half);
            EXPECT_EQ(0x0000FFu, half.At(8, 8) & 0xFFFFFF);
            EXPECT_EQ(0xFF0000u, half.At(32, 32) & 0xFFFFFF);
        }
    }
}

TEST(RingTest, ANewImageKeepsTheTimerAndShowsAtTheNextPaint) {
    skinuitest::Watchdog dog(20000, "ring image change");
    testsupport::ScratchDir dir;
    const std::wstring first = WriteQuadrantImage(dir, L"first.png", 0xFFFF0000u, 0xFF0000FFu);
    const std::wstring second = WriteQuadrantImage(dir, L"second.png", 0xFF00FF00u, 0xFF00FF00u);
    ControlWindow window(RingSkin(first).c_str(), 100, 80);
    ASSERT_TRUE(window.IsBuilt());
    CRingUI* ring = window.Find<CRingUI>(L"ring");
    ASSERT_TRUE(window.FireTimer(ring, CRingUI::kTimerId));
    // Setting the attribute drops the loaded image at once, but the angle stays, so the next tick
    // gives 36 + 36 = 72.
    ring->SetAttribute(L"bkimage", second.c_str());
    EXPECT_FALSE(ring->IsImageLoaded());
    EXPECT_FLOAT_EQ(36, ring->GetAngle());
    window.Paint();
    PixelCanvas canvas(100, 80);
    window.PrintTo(canvas);
    // The second image is green all over and the centre stays covered at any angle, so this holds
    // at 36 degrees too.
    EXPECT_EQ(0x00FF00u, canvas.At(20, 20) & 0xFFFFFF);
    EXPECT_TRUE(window.FireTimer(ring, CRingUI::kTimerId));
    EXPECT_FLOAT_EQ(72, ring->GetAngle());
}

TEST(RingTest, WithoutAnImageNothingTurns) {
    skinuitest::Watchdog dog(20000, "ring without image");
    ControlWindow window(RingSkin(L"missing.png").c_str(), 100, 80);
    ASSERT_TRUE(window.IsBuilt());
    CRingUI* ring = window.Find<CRingUI>(L"ring");
    EXPECT_FALSE(ring->IsImageLoaded());
    // A failed load must leave no timer behind, as there would be nothing to turn.
    EXPECT_EQ(nullptr, window.Manager().FindTimer(ring, CRingUI::kTimerId));
}

}  // namespace
