/*
 * Checks how the GIF control loads, steps, stops and rewinds its frames, and how the delay table
 * turns a GDI+ property into milliseconds. The tests write small GIFs whose frames are each one
 * solid colour, so a single pixel from the middle of the control tells which frame is showing.
 * Ticks are fired by hand instead of waiting for the clock, and a tick that cannot be fired shows
 * that the control has no timer. Reading a colour prints the window, which counts as a paint and
 * can therefore load a newly set image.
 */
#include "uiframework/controls/gif_anim.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_paths.h"
#include "tests/uiframework/support/control_window.h"
#include "tests/uiframework/support/held_timers.h"
#include "tests/uiframework/support/gif_writer.h"
#include "tests/uiframework/support/message_pump.h"
#include "uiframework/controls/gif_frame_delays.h"

using namespace SkinUI;
using skinuitest::ControlWindow;
using skinuitest::PixelCanvas;

namespace {

// The order is also the frame order: frame 0 shows red, frame 1 green and frame 2 blue.
const std::vector<uint32_t> kPalette = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};

// The size is used for both sides and has to match the frames passed in, as with the 30 x 30 file
// below. A failed write is reported with EXPECT because gtest's ASSERT macros cannot be used in a
// function that returns a value.
std::wstring WriteGif(testsupport::ScratchDir& dir, const wchar_t* name,
                      const std::vector<skinuitest::GifFrame>& frames, int size = 20) {
    const std::wstring path = dir.File(name);
    EXPECT_TRUE(testsupport::WriteFileBytes(path, skinuitest::EncodeGif(size, size, kPalette, frames)));
    return path;
}

std::wstring GifSkin(const std::wstring& attributes) {
    return L"<Window><VerticalLayout><HorizontalLayout height=\"20\"><GifAnim name=\"gif\" width=\"20\" "
           L"height=\"20\" " +
           attributes + L"/><Control/></HorizontalLayout><Control/></VerticalLayout></Window>";
}

// The colour in the middle of the control as the window paints it now.
uint32_t ShownColour(ControlWindow& window) {
    // A fresh canvas for each call keeps an earlier frame from being mistaken for the present one.
    // The mask drops the top byte, so results compare with plain 0xRRGGBB values.
    PixelCanvas canvas(60, 40);
    window.PrintTo(canvas);
    return canvas.At(10, 10) & 0xFFFFFF;
}

// The control stands alone here, without a window or an image: autoplay is on by default, yet
// nothing plays.
TEST(GifAnimTest, NamesAndDefaults) {
    CGifAnimUI gif;
    EXPECT_STREQ(L"GifAnimUI", gif.GetClass());
    EXPECT_EQ(&gif, gif.GetInterface(L"GifAnim"));
    EXPECT_NE(nullptr, gif.GetInterface(L"Control"));
    EXPECT_EQ(0u, gif.GetInputFlags());
    EXPECT_TRUE(gif.IsAutoPlay());
    EXPECT_FALSE(gif.IsAutoSize());
    EXPECT_FALSE(gif.IsPlaying());
    EXPECT_EQ(0u, gif.GetFrameCount());
}

// Each tick shows the next frame for that frame's own delay, round and
// round; a delay of 0 counts as 100 ms.
TEST(GifAnimTest, TheTimerStepsThroughTheFrames) {
    skinuitest::Watchdog dog(20000, "gif frames");
    testsupport::ScratchDir dir;
    // GIF delays are in hundredths of a second: 5 becomes 50 ms, 20 becomes 200 ms, and 0 takes
    // the default.
    const std::wstring path = WriteGif(dir, L"three.gif", skinuitest::SolidGifFrames(20, 20, {5, 0, 20}));
    ControlWindow window(GifSkin(L"bkimage=\"" + path + L"\"").c_str(), 60, 40);
    ASSERT_TRUE(window.IsBuilt());
    CGifAnimUI* gif = window.Find<CGifAnimUI>(L"gif");
    ASSERT_EQ(3u, gif->GetFrameCount());
    EXPECT_TRUE(gif->IsPlaying());
    EXPECT_EQ(50u, gif->GetFrameDelayMs(0));
    EXPECT_EQ(100u, gif->GetFrameDelayMs(1));
    EXPECT_EQ(200u, gif->GetFrameDelayMs(2));
    // The list starts with the second frame, since the first tick already leaves frame 0. The
    // fourth tick has wrapped round: (3 + 1) % 3 is frame 1, green again.
    const uint32_t shown[] = {0x00FF00, 0x0000FF, 0xFF0000, 0x00FF00};
    EXPECT_EQ(0xFF0000u, ShownColour(window));
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(window.FireTimer(gif, CGifAnimUI::kTimerId)) << i;
        EXPECT_EQ(static_cast<UINT>((i + 1) % 3), gif->GetCurrentFrame());
        EXPECT_EQ(shown[i], ShownColour(window)) << i;
    }
    // Nothing outside the control.
    PixelCanvas canvas(60, 40);
    window.PrintTo(canvas);
    // The window is larger than the 20 x 20 control, so a frame drawn too large or in the wrong
    // place would overwrite sentinel pixels here.
    EXPECT_EQ(0, canvas.CountDifferentOutside({0, 0, 20, 20}, PixelCanvas::kSentinel));
}

// Two ticks first bring the control to frame 2, so that the rewind to frame 0 can be told from
// never having moved.
TEST(GifAnimTest, HidingRewindsAndShowingPlaysFromTheFirstFrame) {
    skinuitest::Watchdog dog(20000, "gif hide and show");
    testsupport::ScratchDir dir;
    const std::wstring path = WriteGif(dir, L"three.gif", skinuitest::SolidGifFrames(20, 20, {5, 5, 5}));
    ControlWindow window(GifSkin(L"bkimage=\"" + path + L"\"").c_str(), 60, 40);
    ASSERT_TRUE(window.IsBuilt());
    CGifAnimUI* gif = window.Find<CGifAnimUI>(L"gif");
    ASSERT_TRUE(window.FireTimer(gif, CGifAnimUI::kTimerId));
    ASSERT_TRUE(window.FireTimer(gif, CGifAnimUI::kTimerId));
    EXPECT_EQ(0x0000FFu, ShownColour(window));
    gif->SetVisible(false);
    EXPECT_FALSE(gif->IsPlaying());
    EXPECT_EQ(0u, gif->GetCurrentFrame());
    // Proves that the timer itself is gone, not just the playing flag.
    EXPECT_FALSE(window.FireTimer(gif, CGifAnimUI::kTimerId));
    gif->SetVisible(true);
    EXPECT_TRUE(gif->IsPlaying());
    window.Paint();
    EXPECT_EQ(0xFF0000u, ShownColour(window));
    // One tick after showing again gives green, frame 1; had the old position been kept, the next
    // colour would have been red.
    ASSERT_TRUE(window.FireTimer(gif, CGifAnimUI::kTimerId));
    EXPECT_EQ(0x00FF00u, ShownColour(window));
}

// Frames without a delay of their own show for the default time, however
// short the delay table is.
TEST(GifAnimTest, AShortDelayTableIsReadOnlyAsFarAsItGoes) {
    // One entry of 7 hundredths gives 70 ms for frame 0; frames 1 to 3 lie past the end of the
    // table and get 100 ms.
    UINT32 one = 7;
    Gdiplus::PropertyItem item = {};
    item.id = 0x5100;
    item.length = sizeof(one);
    item.type = 4;
    item.value = &one;
    CGifFrameDelays delays;
    delays.Take(&item);
    EXPECT_EQ(1u, delays.Count());
    const UINT expected[] = {70, 100, 100, 100};
    for (UINT frame = 0; frame < 4; ++frame) EXPECT_EQ(expected[frame], delays.DelayMs(frame)) << frame;
    // A length that is not a whole number of entries keeps the whole ones.
    UINT32 two[2] = {3, 4};
    item.value = two;
    // The length is in bytes: 7 / 4 leaves one whole entry, so the 3 is read as 30 ms and the 4 is
    // ignored. The same object is used again, which also shows that a new table replaces the 70 ms
    // of the first.
    item.length = 7;
    delays.Take(&item);
    EXPECT_EQ(1u, delays.Count());
    EXPECT_EQ(30u, delays.DelayMs(0));
    EXPECT_EQ(100u, delays.DelayMs(1));
    // Another property, or none: every frame takes the default.
    item.id = 0x5101;
    // An item with another id does not leave the previous table in place: the count falls to 0.
    delays.Take(&item);
    EXPECT_EQ(0u, delays.Count());
    delays.Take(nullptr);
    EXPECT_EQ(100u, delays.DelayMs(0));
}

// A file whose later frames carry no delay block still plays every frame.
TEST(GifAnimTest, FramesWithoutADelayBlockPlayWithTheDefault) {
    skinuitest::Watchdog dog(20000, "gif without delays");
    testsupport::ScratchDir dir;
    std::vector<skinuitest::GifFrame> frames = skinuitest::SolidGifFrames(20, 20, {8, 0, 0});
    // Leaving the block out differs from writing a delay of 0, as in the test above, but must end
    // in the same 100 ms.
    frames[1].withControlBlock = false;
    frames[2].withControlBlock = false;
    const std::wstring path = WriteGif(dir, L"sparse.gif", frames);
    ControlWindow window(GifSkin(L"bkimage=\"" + path + L"\"").c_str(), 60, 40);
    ASSERT_TRUE(window.IsBuilt());
    CGifAnimUI* gif = window.Find<CGifAnimUI>(L"gif");
    ASSERT_EQ(3u, gif->GetFrameCount());
    EXPECT_EQ(80u, gif->GetFrameDelayMs(0));
    EXPECT_EQ(100u, gif->GetFrameDelayMs(1));
    EXPECT_EQ(100u, gif->GetFrameDelayMs(2));
    // Index 3 is past the last frame; the answer is the default, not an error.
    EXPECT_EQ(100u, gif->GetFrameDelayMs(3));
    // Three ticks go through green and blue and back to red, so the frames without a block take
    // part in the full round.
    for (uint32_t colour : {0x00FF00u, 0x0000FFu, 0xFF0000u}) {
        ASSERT_TRUE(window.FireTimer(gif, CGifAnimUI::kTimerId));
        EXPECT_EQ(colour, ShownColour(window));
    }
}

TEST(GifAnimTest, PlayingRules) {
    skinuitest::Watchdog dog(20000, "gif playing rules");
    testsupport::ScratchDir dir;
    const std::wstring single = WriteGif(dir, L"single.gif", skinuitest::SolidGifFrames(20, 20, {5}));
    const std::wstring three = WriteGif(dir, L"three.gif", skinuitest::SolidGifFrames(20, 20, {5, 5, 5}));
    const std::wstring large = WriteGif(dir, L"large.gif", skinuitest::SolidGifFrames(30, 30, {5, 5}), 30);
    {
        SCOPED_TRACE("one frame: drawn, never timed");
        ControlWindow window(GifSkin(L"bkimage=\"" + single + L"\"").c_str(), 60, 40);
        CGifAnimUI* gif = window.Find<CGifAnimUI>(L"gif");
        EXPECT_EQ(1u, gif->GetFrameCount());
        EXPECT_FALSE(gif->IsPlaying());
        // The timer is looked up directly, as a single frame leaves nothing to step to.
        EXPECT_EQ(nullptr, window.Manager().FindTimer(gif, CGifAnimUI::kTimerId));
        EXPECT_EQ(0xFF0000u, ShownColour(window));
    }
    {
        SCOPED_TRACE("autoplay off: the first frame until the program plays");
        ControlWindow window(GifSkin(L"autoplay=\"FALSE\" bkimage=\"" + three + L"\"").c_str(), 60, 40);
        CGifAnimUI* gif = window.Find<CGifAnimUI>(L"gif");
        EXPECT_FALSE(gif->IsPlaying());
        EXPECT_FALSE(window.FireTimer(gif, CGifAnimUI::kTimerId));
        EXPECT_EQ(0xFF0000u, ShownColour(window));
        // Playing starts from the frame on show, so the first tick leads from red to green.
        gif->PlayGif();
        EXPECT_TRUE(window.FireTimer(gif, CGifAnimUI::kTimerId));
        EXPECT_EQ(0x00FF00u, ShownColour(window));
    }
    {
        SCOPED_TRACE("autosize: the image's size");
        // No width or height is given here, so the fixed size of 30 x 30 can only come from the
        // image.
        const std::wstring skin = L"<Window><HorizontalLayout><GifAnim name=\"gif\" autosize=\"true\" bkimage=\"" +
                                  large + L"\"/><Control/></HorizontalLayout></Window>";
        ControlWindow window(skin.c_str(), 60, 40);
        CGifAnimUI* gif = window.Find<CGifAnimUI>(L"gif");
        EXPECT_EQ(30, gif->GetFixedWidth());
        EXPECT_EQ(30, gif->GetFixedHeight());
    }
    {
        SCOPED_TRACE("a new image stops the old one and shows from the next paint");
        ControlWindow window(GifSkin(L"bkimage=\"" + three + L"\"").c_str(), 60, 40);
        CGifAnimUI* gif = window.Find<CGifAnimUI>(L"gif");
        // The tick puts the old image on its second frame with its timer running, so the swap has
        // both a position and a timer to clear.
        ASSERT_TRUE(window.FireTimer(gif, CGifAnimUI::kTimerId));
        gif->SetAttribute(L"bkimage", single.c_str());
        EXPECT_FALSE(gif->IsPlaying());
        // The order of these checks matters: the count is 0 until a paint loads the new file, and
        // ShownColour supplies that paint, after which the count is 1.
        EXPECT_EQ(0u, gif->GetFrameCount());
        EXPECT_EQ(0xFF0000u, ShownColour(window));
        EXPECT_EQ(1u, gif->GetFrameCount());
        // A missing file draws nothing.
        gif->SetAttribute(L"bkimage", L"missing.gif");
        PixelCanvas canvas(60, 40);
        window.PrintTo(canvas);
        // The whole control area keeps the sentinel, so nothing of the previous image is left on
        // show either.
        EXPECT_EQ(0, canvas.CountDifferentInside({0, 0, 20, 20}, PixelCanvas::kSentinel));
    }
}

}  // namespace
