/*
 * Checks a window shadow from its plain settings up to the picture drawn around a host window. The
 * settings tests work on bare shadow objects and compare snapshots taken through the getters. The
 * window tests share a fixture that owns a frame recording, a manager and a host; each sets up the
 * manager's shadow first and attaches the root afterwards, because attaching is what creates the
 * shadow's window. They then read the shadow's handle and the recorded frames to tell a missing
 * window from a window without a picture.
 */
#include "uiframework/core/shadow/shadow.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "tests/support/test_paths.h"
#include "tests/uiframework/core/shadow/shadow_frames.h"
#include "tests/uiframework/support/host_window.h"
#include "tests/uiframework/support/image_writer.h"
#include "tests/uiframework/support/message_pump.h"
#include "uiframework/core/controls/control.h"
#include "uiframework/core/paint/paint_manager.h"

namespace SkinUI {
namespace {

using skinuitest::HostWindow;
using skinuitest::ShadowFrameRecording;

// Everything a setter may touch.
struct TSettings {
    int size;
    unsigned int sharpness;
    unsigned int darkness;
    POINT position;
    COLORREF color;
    CUIString image;
    bool imageMode;
    RECT corner;
    bool show;

    // Reads the state through the public getters only, so two snapshots can be compared without
    // access to the shadow's internals.
    explicit TSettings(const CShadowUI& s)
        : size(s.GetSize()),
          sharpness(s.GetSharpness()),
          darkness(s.GetDarkness()),
          position(s.GetPosition()),
          color(s.GetColor()),
          image(s.GetImage()),
          imageMode(s.IsImageMode()),
          corner(s.GetShadowCorner()),
          show(s.IsShowShadow()) {}
    // POINT and RECT are plain Win32 structs without an operator==, so the point is compared by
    // its parts and the rectangle through EqualRect.
    bool operator==(const TSettings& o) const {
        return size == o.size && sharpness == o.sharpness && darkness == o.darkness && position.x == o.position.x &&
               position.y == o.position.y && color == o.color && image == o.image && imageMode == o.imageMode &&
               EqualRect(&corner, &o.corner) && show == o.show;
    }
};

TEST(ShadowSettingsTest, DefaultsAndValuesOutOfRangeAreRefusedWithoutChangingAnything) {
    CShadowUI shadow;
    // Taken before any setter runs; it is the reference that each refused call is measured
    // against.
    const TSettings defaults(shadow);
    EXPECT_EQ(defaults.size, 0);
    EXPECT_EQ(defaults.sharpness, 5u);
    EXPECT_EQ(defaults.darkness, 150u);
    EXPECT_FALSE(defaults.imageMode);
    EXPECT_FALSE(defaults.show);

    // A label for the failure message and the setter call to try. The calls are wrapped because
    // the setters differ in their parameters.
    struct Case {
        const char* what;
        std::function<bool(CShadowUI&)> set;
    } refused[] = {
        {"size 36", [](CShadowUI& s) { return s.SetSize(36); }},
        {"size -36", [](CShadowUI& s) { return s.SetSize(-36); }},
        {"sharpness 36", [](CShadowUI& s) { return s.SetSharpness(36); }},
        {"darkness 256", [](CShadowUI& s) { return s.SetDarkness(256); }},
        {"position 0,-36", [](CShadowUI& s) { return s.SetPosition(0, -36); }},
        {"position 36,0", [](CShadowUI& s) { return s.SetPosition(36, 0); }},
        {"corner 0,0,-1,0", [](CShadowUI& s) { return s.SetShadowCorner(0, 0, -1, 0); }},
        {"null image", [](CShadowUI& s) { return s.SetImage(nullptr); }},
    };
    // The cases share one shadow, so a setter that returned false but still stored something would
    // show up in its own case and in those after it.
    for (const Case& c : refused) {
        EXPECT_FALSE(c.set(shadow)) << c.what;
        EXPECT_TRUE(TSettings(shadow) == defaults) << c.what;
    }

    // The limits themselves are accepted.
    EXPECT_TRUE(shadow.SetSize(-35));
    // These values are the neighbours of the refused ones: 35 passes where 36 failed, 255 where
    // 256 failed, and a corner of 0 where -1 failed. Size and both parts of the position may be
    // negative, down to -35.
    EXPECT_TRUE(shadow.SetSharpness(35));
    EXPECT_TRUE(shadow.SetDarkness(255));
    EXPECT_TRUE(shadow.SetPosition(-35, 35));
    EXPECT_TRUE(shadow.SetShadowCorner(0, 0, 0, 0));
    EXPECT_TRUE(shadow.SetColor(0x00FF8040));
    EXPECT_EQ(shadow.GetSize(), -35);
    EXPECT_EQ(shadow.GetSharpness(), 35u);
    EXPECT_EQ(shadow.GetDarkness(), 255u);
    EXPECT_EQ(shadow.GetPosition().x, -35);
    EXPECT_EQ(shadow.GetPosition().y, 35);
    EXPECT_EQ(shadow.GetColor(), 0x00FF8040u);
}

// The object the method is called on is the source and the argument is the receiver. Which
// settings travel depends on the source's mode, so each mode gets a source and a fresh receiver.
TEST(ShadowSettingsTest, CopyShadowTakesTheImageSettingsInImageModeAndTheComputedOnesOtherwise) {
    CShadowUI computed;
    computed.SetSize(6);
    computed.SetSharpness(7);
    computed.SetDarkness(25);
    computed.SetColor(0x00102030);
    computed.SetPosition(1, 2);
    computed.ShowShadow(true);
    CShadowUI copy;
    EXPECT_TRUE(computed.CopyShadow(&copy));
    EXPECT_TRUE(TSettings(copy) == TSettings(computed));

    CShadowUI imaged;
    // Setting an image is enough to switch image mode on; no separate call is made, and the copy
    // is expected to report the mode too.
    imaged.SetImage(L"shadow.png");
    imaged.SetShadowCorner(1, 2, 3, 4);
    imaged.SetSize(4);
    imaged.SetDarkness(99);  // not part of an image shadow
    CShadowUI other;
    EXPECT_TRUE(imaged.CopyShadow(&other));
    EXPECT_TRUE(other.IsImageMode());
    EXPECT_STREQ(other.GetImage(), L"shadow.png");
    const RECT corner = other.GetShadowCorner();
    const RECT expected = {1, 2, 3, 4};
    EXPECT_TRUE(EqualRect(&corner, &expected));
    EXPECT_EQ(other.GetSize(), 4);
    // The receiver keeps its own default of 150; the source's 99 stays behind because darkness is
    // not carried over in image mode, while size 4 is.
    EXPECT_EQ(other.GetDarkness(), 150u);
    EXPECT_FALSE(other.IsShowShadow());
    EXPECT_FALSE(imaged.CopyShadow(nullptr));
}

TEST(ShadowClassTest, TheWindowClassIsRegisteredOncePerProcess) {
    CPaintManagerUI pm;  // every manager registers it
    // The manager above has already registered the class, so a second attempt returns false. The
    // lookup below shows that this false means "exists already" and not "could not be registered".
    EXPECT_FALSE(CShadowUI::RegisterWindowClass(GetModuleHandleW(nullptr)));
    // GetClassInfoExW needs cbSize filled in before the call; the remaining fields start as zero.
    WNDCLASSEXW wc = {sizeof(wc)};
    EXPECT_TRUE(GetClassInfoExW(GetModuleHandleW(nullptr), L"VeskoShadowWnd", &wc));
}

// A shown 100 x 60 host at 100, 80 whose shadow is set up by the test
// before the root is attached.
class ShadowCreateTest : public ::testing::Test {
protected:
    // The order matters: the host is placed and shown first, so the shadow made by AttachRoot
    // meets a visible window at its final place. Pumping afterwards lets posted messages run
    // before a test looks at the frames. A test must finish its shadow settings before calling
    // this.
    void ShowHostAndAttach(int width = 100, int height = 60) {
        m_host.reset(new HostWindow(m_pm, width, height));
        SetWindowPos(m_host->Get(), nullptr, 100, 80, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        ShowWindow(m_host->Get(), SW_SHOWNOACTIVATE);
        m_pm.AttachRoot(new CControlUI);
        skinuitest::PumpMessages();
    }
    CShadowUI* Shadow() { return m_pm.GetShadow(); }

    // Members are destroyed in reverse order: the host window goes first, while the manager it was
    // built on still exists, and the recording goes last.
    ShadowFrameRecording m_frames;
    CPaintManagerUI m_pm;
    std::unique_ptr<HostWindow> m_host;
};

TEST_F(ShadowCreateTest, NoShowFlagNoWindow) {
    // Size 6 would be enough for a shadow in the other tests, so the missing window here comes
    // from the show flag alone.
    Shadow()->SetSize(6);
    ShowHostAndAttach();
    EXPECT_EQ(Shadow()->GetHWND(), nullptr);
    EXPECT_EQ(CShadowUI::FindShadow(m_host->Get()), nullptr);
    EXPECT_EQ(m_frames.Count(), 0u);
}

TEST_F(ShadowCreateTest, ASecondCreateForTheSameWindowDoesNothing) {
    Shadow()->SetSize(6);
    Shadow()->ShowShadow(true);
    ShowHostAndAttach();
    const HWND first = Shadow()->GetHWND();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Shadow()->GetStatus(), CShadowUI::SS_ENABLED | CShadowUI::SS_VISIBLE | CShadowUI::SS_PARENTVISIBLE);

    // Three ways to ask for a second shadow window follow: Create again on the same object,
    // another root for the same manager, and a different shadow object for the same manager. The
    // first handle has to survive all of them.
    Shadow()->Create(&m_pm);
    m_pm.AttachRoot(new CControlUI);  // a new tree for the same window
    CShadowUI stranger;
    stranger.ShowShadow(true);
    stranger.Create(&m_pm);
    EXPECT_EQ(Shadow()->GetHWND(), first);
    EXPECT_EQ(stranger.GetHWND(), nullptr);
    // The lookup by host window still gives the manager's own shadow, so the refused stranger did
    // not replace it.
    EXPECT_EQ(CShadowUI::FindShadow(m_host->Get()), Shadow());

    // The window's messages still pass once through the shadow: a taken
    // over procedure that called itself would never return.
    skinuitest::Watchdog watchdog(60000, "a message to the shadowed window");
    SetWindowPos(m_host->Get(), nullptr, 150, 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT rc = {};
    GetWindowRect(first, &rc);
    // The shadow reaches 6 beyond the host on each side: the host moves to 150, 90, so the
    // shadow's corner is at 150 - 6 = 144 and 90 - 6 = 84.
    EXPECT_EQ(rc.left, 144);
    EXPECT_EQ(rc.top, 84);
}

// In these cases the shadow's window exists but has nothing to draw. For size -35 on an 80 x 60
// host, taking 35 off both sides leaves 10 of the width but 60 - 70 = -10 of the height.
TEST_F(ShadowCreateTest, NoPictureForSizeZeroAWindowTooSmallOrAMissingImage) {
    struct Case {
        const char* what;
        std::function<void(CShadowUI&)> setUp;
        int width, height;
    } cases[] = {
        {"size 0 without an image", [](CShadowUI&) {}, 100, 60},
        {"window smaller than a negative size", [](CShadowUI& s) { s.SetSize(-35); }, 80, 60},
        {"image the manager cannot find", [](CShadowUI& s) { s.SetImage(L"missing.png"); s.SetSize(4); }, 100, 60},
    };
    for (const Case& c : cases) {
        // Each case builds its own manager and host. The fixture's recording spans the whole loop,
        // so its count has to stay at zero from case to case.
        CPaintManagerUI pm;
        c.setUp(*pm.GetShadow());
        pm.GetShadow()->ShowShadow(true);
        HostWindow host(pm, c.width, c.height);
        ShowWindow(host.Get(), SW_SHOWNOACTIVATE);
        pm.AttachRoot(new CControlUI);
        skinuitest::PumpMessages();
        EXPECT_NE(pm.GetShadow()->GetHWND(), nullptr) << c.what;
        EXPECT_EQ(m_frames.Count(), 0u) << c.what;
    }
}

TEST_F(ShadowCreateTest, ImageShadowIsANineGridWithAHoleAroundTheWindow) {
    // 6 x 6 half-transparent black with a red 2 x 2 centre; corners 2 wide.
    const uint32_t kShade = 0x80000000u;
    testsupport::ScratchDir dir;
    skinuitest::RgbaImage image(6, 6, kShade);
    for (int y = 2; y < 4; ++y)
        for (int x = 2; x < 4; ++x) image.Set(x, y, 0xFFFF0000u);
    ASSERT_TRUE(testsupport::WriteFileBytes(dir.File(L"shadow.png"), skinuitest::EncodePng(image)));
    // The path is a static setting shared by all managers, so it is set again below once the frame
    // has been drawn.
    CPaintManagerUI::SetResourcePath(dir.Path().c_str());

    Shadow()->SetImage(L"shadow.png");
    Shadow()->SetShadowCorner(2, 2, 2, 2);
    Shadow()->SetSize(4);
    Shadow()->SetPosition(3, 3);  // an image shadow is centred on the window
    Shadow()->ShowShadow(true);
    ShowHostAndAttach(40, 30);
    CPaintManagerUI::SetResourcePath(L"");

    ASSERT_GE(m_frames.Count(), 1u);
    const skinuitest::TShadowFrame& frame = m_frames.Last();
    EXPECT_EQ(frame.hwnd, Shadow()->GetHWND());
    // The host is at 100, 80 and the size is 4, which gives 96, 76. If the position 3, 3 counted
    // here, the result would be 99, 79.
    EXPECT_EQ(frame.position.x, 96);
    EXPECT_EQ(frame.position.y, 76);
    // 40 + 2 * 4 = 48 wide and 30 + 2 * 4 = 38 high. The size is asserted because the loops below
    // read pixels up to these bounds.
    ASSERT_EQ(frame.size.cx, 48);
    ASSERT_EQ(frame.size.cy, 38);
    int holeDrawn = 0, borderWrong = 0;
    for (int y = 0; y < 38; ++y) {
        for (int x = 0; x < 48; ++x) {
            // The hole is bounded by the corner widths, not by the shadow's size: from 2 to 48 - 2
            // = 46 across and from 2 to 38 - 2 = 36 down.
            const bool inHole = x >= 2 && x < 46 && y >= 2 && y < 36;
            if (inHole) holeDrawn += frame.At(x, y) != 0;
            else borderWrong += frame.At(x, y) != kShade;
        }
    }
    EXPECT_EQ(holeDrawn, 0);
    EXPECT_EQ(borderWrong, 0);
}

}  // namespace
}  // namespace SkinUI
