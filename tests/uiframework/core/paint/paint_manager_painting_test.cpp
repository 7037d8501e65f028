/*
 * Drives a paint manager through a real host window and checks the pixels, sizes and message order
 * that come out. For layered windows a static hook takes each finished frame and copies it into
 * one shared list, which the tests read after forcing a paint. The hook and list are global, so a
 * guard object must be alive while a test paints; it empties the list on entry and unhooks on
 * exit. UpdateWindow paints a pending region at once, while pumping delivers queued messages as
 * well. The remaining tests need no frames: they look at a foreign DC, the size limits or the
 * window rectangle.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/support/test_paths.h"
#include "tests/uiframework/core/paint/message_taker.h"
#include "tests/uiframework/support/host_window.h"
#include "tests/uiframework/support/image_writer.h"
#include "tests/uiframework/support/message_pump.h"
#include "tests/uiframework/support/notification_recorder.h"
#include "tests/uiframework/support/pixel_canvas.h"
#include "tests/uiframework/support/recording_container.h"
#include "tests/uiframework/support/window_capture.h"
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/resources/skin_file_source.h"

using namespace SkinUI;
using skinuitest::HostWindow;
using skinuitest::Recorder;
using skinuitest::RecordingContainer;
using skinuitest::RecordingControl;
using skinuitest::SelectedDibPixels;

namespace {

// A control that paints its part of the paint rectangle with a GDI brush, as
// text and native drawing do: colour written, alpha left at 0.
class CGdiFillControl : public RecordingControl {
public:
    CGdiFillControl(Recorder& recorder, const wchar_t* name, COLORREF color)
        : RecordingControl(recorder, name), m_color(color) {}
    // Only stores the colour and invalidates nothing, so a test decides itself which part is
    // repainted with it.
    void SetColor(COLORREF color) { m_color = color; }
    bool PaintContent(HDC hDC, const RECT& rcPaint, CControlUI*) override {
        (void)rcPaint;
        HBRUSH brush = CreateSolidBrush(m_color);
        // Clipping to the paint rectangle matters: a fill of the whole control would hide whether
        // a partial repaint stays inside the dirty part. When the two do not meet, the result is
        // an empty rectangle and nothing is filled.
        RECT part = {};
        IntersectRect(&part, &rcPaint, &GetPos());
        FillRect(hDC, &part, brush);
        DeleteObject(brush);
        return true;
    }

private:
    COLORREF m_color;
};

// The frames handed to UpdateLayeredWindow, copied top-down as 0xAARRGGBB.
struct TFrame {
    SIZE size;
    BYTE opacity;
    std::vector<uint32_t> pixels;
    // Rows follow each other without padding, so in a frame 60 wide the pixel (10, 5) is at index
    // 5 * 60 + 10 = 310. There is no range check: x and y must lie inside the size.
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * size.cx + x]; }
};

// The hook is a plain function with no context argument, so the frames have to be kept where both
// it and the tests can reach them. References into the list end when it is cleared or grows.
std::vector<TFrame>& Frames() {
    static std::vector<TFrame> frames;
    return frames;
}

// Borrowed from the test that wants frames placed in order among its other records; null when no
// such mark is wanted.
Recorder* g_frameRecorder = nullptr;

// Takes the pixels during the call, so a later repaint of the source bitmap cannot change a frame
// already recorded.
void RecordFrame(HWND, HDC source, const SIZE& size, BYTE opacity) {
    TFrame frame = {size, opacity, SelectedDibPixels(source, size)};
    Frames().push_back(frame);
    if (g_frameRecorder) g_frameRecorder->Mark(L"frame");
}

// Keeps the frame hook installed for its own lifetime. Two of these must not overlap, because they
// share the list and the hook, and the first to go would unhook the other.
class LayeredFrames {
public:
    explicit LayeredFrames(Recorder* recorder = nullptr) {
        Frames().clear();
        g_frameRecorder = recorder;
        CPaintManagerUI::SetLayeredUpdateRecorder(RecordFrame);
    }
    // The recorder pointer is dropped along with the hook, since it usually points to a local of
    // the test. The frames themselves stay until the next guard clears them.
    ~LayeredFrames() {
        CPaintManagerUI::SetLayeredUpdateRecorder(nullptr);
        g_frameRecorder = nullptr;
    }
};

// A root that records its paints.
class CPaintRecordingRoot : public RecordingContainer {
public:
    CPaintRecordingRoot(Recorder& recorder) : RecordingContainer(recorder, L"root"), m_recorder(recorder) {}
    // Marks before the base class paints, so "paint" precedes anything recorded while the children
    // are painted.
    bool Paint(HDC hDC, const RECT& rcPaint, CControlUI* stop) override {
        m_recorder.Mark(L"paint");
        return RecordingContainer::Paint(hDC, rcPaint, stop);
    }

private:
    Recorder& m_recorder;
};

// A shown layered window whose root fills it with RGB(1, 2, 3) by GDI, with
// its frames recorded; the test paints it.
struct LayeredFillWindow {
    // The order of these members matters: the host needs the manager, and the controls keep using
    // the recorder. Destruction runs backwards, so the window and manager go first, while the hook
    // and recorder still exist.
    Recorder recorder;
    LayeredFrames frames;
    CPaintManagerUI pm;
    HostWindow host;

    LayeredFillWindow(int cx, int cy) : host(pm, cx, cy) {
        pm.AttachRoot(new CGdiFillControl(recorder, L"fill", RGB(1, 2, 3)));
        pm.SetLayered(true);
        ShowWindow(host.Get(), SW_SHOWNOACTIVATE);
    }
};

}  // namespace

// The order is seen by letting three sources write to one recorder: the manager's notifications,
// the root's paint and the frame hook. The notifier is added before the window is shown, or the
// first notification would be missed.
TEST(PaintManagerPaintingTest, WindowInitReachesNotifiersBeforeTheFirstFrameAndWindowSizeComesAfterIt) {
    Recorder recorder;
    LayeredFrames frames(&recorder);
    CPaintManagerUI pm;
    HostWindow host(pm, 60, 40);
    pm.AddNotifier(&recorder);
    pm.AttachRoot(new CPaintRecordingRoot(recorder));
    pm.SetLayered(true);
    ASSERT_TRUE(pm.IsLayered());
    ShowWindow(host.Get(), SW_SHOWNOACTIVATE);
    UpdateWindow(host.Get());
    skinuitest::PumpMessages();
    EXPECT_RECORDS(recorder, {{L"notify windowinit", L"root", 0},
                              {L"paint", L"", 0},
                              {L"frame", L"", 0},
                              {L"notify windowsize", L"root", 0}});
    // A later paint without a layout sends neither.
    recorder.Clear();
    // Invalidating asks for pixels only; nothing has changed size, so just the paint and its frame
    // are expected.
    pm.Invalidate();
    UpdateWindow(host.Get());
    skinuitest::PumpMessages();
    EXPECT_RECORDS(recorder, {{L"paint", L"", 0}, {L"frame", L"", 0}});
    pm.RemoveNotifier(&recorder);
}

TEST(PaintManagerPaintingTest, LayeredFramesMakeGdiPaintOpaqueLeaveUntouchedPixelsClearAndRepaintOnlyTheDirtyPart) {
    Recorder recorder;
    LayeredFrames frames;
    CPaintManagerUI pm;
    HostWindow host(pm, 60, 40);
    RecordingContainer* root = new RecordingContainer(recorder, L"root");
    CGdiFillControl* fill = new CGdiFillControl(recorder, L"fill", RGB(0x20, 0x40, 0x60));
    root->Add(fill);
    pm.AttachRoot(root);
    // Right and bottom are exclusive, so the last filled pixel is (49, 34), and (10, 35) is
    // already outside.
    fill->SetPos({10, 5, 50, 35}, false);
    pm.SetLayered(true);
    ShowWindow(host.Get(), SW_SHOWNOACTIVATE);
    UpdateWindow(host.Get());
    skinuitest::PumpMessages();
    ASSERT_FALSE(Frames().empty());
    {
        // The inner block ends this reference before the list is cleared below, which would leave
        // it dangling.
        const TFrame& frame = Frames().back();
        ASSERT_EQ(60, frame.size.cx);
        ASSERT_EQ(40, frame.size.cy);
        EXPECT_EQ(255, frame.opacity);
        EXPECT_EQ(0xFF204060u, frame.At(10, 5));
        EXPECT_EQ(0xFF204060u, frame.At(49, 34));
        EXPECT_EQ(0u, frame.At(9, 5));   // nothing painted there: transparent
        EXPECT_EQ(0u, frame.At(10, 35));
        EXPECT_EQ(0u, frame.At(0, 0));
    }
    // A partial repaint: only the dirty rectangle takes the new colour; the
    // frame handed on is still whole.
    fill->SetColor(RGB(0xA0, 0xB0, 0xC0));
    Frames().clear();
    // Covers x 20 to 29 and y 10 to 19. The checks take two opposite corners inside it and
    // neighbours just beyond its right, left and bottom edges, which must keep the old colour.
    pm.Invalidate(RECT{20, 10, 30, 20});
    UpdateWindow(host.Get());
    ASSERT_EQ(1u, Frames().size());
    const TFrame& frame = Frames().back();
    EXPECT_EQ(0xFFA0B0C0u, frame.At(20, 10));
    EXPECT_EQ(0xFFA0B0C0u, frame.At(29, 19));
    EXPECT_EQ(0xFF204060u, frame.At(30, 19));
    EXPECT_EQ(0xFF204060u, frame.At(19, 10));
    EXPECT_EQ(0xFF204060u, frame.At(20, 20));
    EXPECT_EQ(0u, frame.At(5, 5));
}

TEST(PaintManagerPaintingTest, TheLayeredImageShapesTheWindowByItsAlpha) {
    testsupport::ScratchDir dir;
    skinuitest::RgbaImage mask(60, 40, 0xFFFFFFFF);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 30; ++x) mask.Set(x, y, 0x00000000);  // left half hidden
    for (int y = 0; y < 40; ++y) mask.Set(45, y, 0x80FFFFFF);     // one half-transparent column
    ASSERT_TRUE(testsupport::WriteFileBytes(dir.File(L"shape.png"), skinuitest::EncodePng(mask)));
    // This path is static, shared by all managers in the process, so the test puts it back to
    // empty at the end for those that follow.
    CSkinFileSource::SetResourcePath(dir.Path().c_str());

    Recorder recorder;
    LayeredFrames frames;
    {
        CPaintManagerUI pm;
        HostWindow host(pm, 60, 40);
        RecordingContainer* root = new RecordingContainer(recorder, L"root");
        root->Add(new CGdiFillControl(recorder, L"fill", RGB(0xFF, 0x80, 0x40)));
        pm.AttachRoot(root);
        root->SetPos({0, 0, 60, 40}, false);
        pm.FindControl(L"fill")->SetPos({0, 0, 60, 40}, false);
        pm.SetLayered(true);
        pm.SetLayeredImage(L"shape.png");
        ShowWindow(host.Get(), SW_SHOWNOACTIVATE);
        // Each round paints what is pending and then handles queued messages, so a repaint
        // requested in one round is done in the next. Only the last frame is judged.
        for (int i = 0; i < 3; ++i) {
            UpdateWindow(host.Get());
            skinuitest::PumpMessages();
        }
        ASSERT_FALSE(Frames().empty());
        const TFrame& frame = Frames().back();
        EXPECT_EQ(0u, frame.At(0, 0));    // hidden whatever was painted
        EXPECT_EQ(0u, frame.At(29, 39));
        EXPECT_EQ(0xFFFF8040u, frame.At(30, 0));
        EXPECT_EQ(0xFFFF8040u, frame.At(59, 39));
        // Premultiplied by the mask's alpha 0x80: 255*128/255, 128*128/255, 64*128/255.
        EXPECT_EQ(0x80804020u, frame.At(45, 20));
        pm.RemoveAllImages();
    }
    CSkinFileSource::SetResourcePath(L"");
}

TEST(PaintManagerPaintingTest, AZeroSizedClientAreaPaintsNothingAndWritesNoPixels) {
    LayeredFillWindow window(0, 0);
    CPaintManagerUI& pm = window.pm;
    HostWindow& host = window.host;
    LRESULT result = 0;
    // The message is handed over directly because UpdateWindow sends no WM_PAINT when the update
    // region is empty, as it is for a window without area. It must still be reported as handled.
    EXPECT_TRUE(pm.HandleWindowMessage(WM_PAINT, 0, 0, result));
    UpdateWindow(host.Get());
    skinuitest::PumpMessages();
    EXPECT_TRUE(Frames().empty());
}

TEST(PaintManagerPaintingTest, ResizingTheWindowMakesTheOffscreenBitmapAtTheNewSize) {
    LayeredFillWindow window(60, 40);
    CPaintManagerUI& pm = window.pm;
    HostWindow& host = window.host;
    // Paints once at 60 by 40, so a bitmap of the old size can already exist when the window
    // grows.
    UpdateWindow(host.Get());
    SetWindowPos(host.Get(), nullptr, 0, 0, 80, 50, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    pm.Invalidate();
    UpdateWindow(host.Get());
    skinuitest::PumpMessages();
    ASSERT_FALSE(Frames().empty());
    EXPECT_EQ(80, Frames().back().size.cx);
    EXPECT_EQ(50, Frames().back().size.cy);
    EXPECT_EQ(0xFF010203u, Frames().back().At(79, 49));  // the root fills the new client area
}

TEST(PaintManagerPaintingTest, AClientSizeChangeWithoutALayoutStillPaintsWithinABitmapOfTheNewSize) {
    // A filter takes WM_SIZE, so the root is never marked for a layout: the
    // pixel work must still follow the bitmap it really has.
    LayeredFillWindow window(60, 40);
    CPaintManagerUI& pm = window.pm;
    HostWindow& host = window.host;
    // This paint lets the root take its 60 by 40 place before the filter starts swallowing
    // WM_SIZE.
    UpdateWindow(host.Get());
    skinuitest::CMessageTaker swallower(WM_SIZE);
    pm.AddMessageFilter(&swallower);
    SetWindowPos(host.Get(), nullptr, 0, 0, 90, 70, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Frames().clear();
    pm.Invalidate();
    UpdateWindow(host.Get());
    ASSERT_EQ(1u, Frames().size());
    EXPECT_EQ(90, Frames().back().size.cx);
    EXPECT_EQ(70, Frames().back().size.cy);
    EXPECT_EQ(0xFF010203u, Frames().back().At(59, 39));  // the root kept its old place
    // The last pixel of the 90 by 70 frame lies beyond the root, so it must be clear, not left
    // over or out of bounds.
    EXPECT_EQ(0u, Frames().back().At(89, 69));
    // The filter is a local declared after the window and is destroyed before it, so it has to be
    // unhooked here.
    pm.RemoveMessageFilter(&swallower);
}

TEST(PaintManagerPaintingTest, PrintClientPaintsTheTreeIntoAnyDc) {
    Recorder recorder;
    CPaintManagerUI pm;
    HostWindow host(pm, 30, 20);
    RecordingContainer* root = new RecordingContainer(recorder, L"root");
    root->Add(new CGdiFillControl(recorder, L"fill", RGB(0x11, 0x22, 0x33)));
    pm.AttachRoot(root);
    root->SetPos({0, 0, 30, 20}, false);
    pm.FindControl(L"fill")->SetPos({5, 5, 15, 10}, false);
    // Larger than the 30 by 20 window, so painting that strays past the client area would also be
    // counted as a difference.
    skinuitest::PixelCanvas canvas(40, 30);
    ASSERT_TRUE(canvas.IsValid());
    SendMessageW(host.Get(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.GetDC()), PRF_CLIENT);
    const RECT fill = {5, 5, 15, 10};
    // The alpha byte is masked off, since GDI fills do not set it.
    EXPECT_EQ(0, canvas.CountInside(fill, [](uint32_t p) { return (p & 0xFFFFFF) != 0x112233; }));
    EXPECT_EQ(0, canvas.CountDifferentOutside(fill, skinuitest::PixelCanvas::kSentinel));
}

TEST(PaintManagerPaintingTest, MinMaxInfoTakesOnlyPositiveSizes) {
    struct Case {
        SIZE minInfo, maxInfo;
        POINT minTrack, maxTrack, maxSize;
    };
    const Case cases[] = {
        {{0, 0}, {0, 0}, {1, 2}, {3, 4}, {5, 6}},              // nothing set: untouched
        {{100, 0}, {0, 300}, {100, 2}, {3, 300}, {5, 300}},    // each side alone
        {{-5, 50}, {400, -1}, {1, 50}, {400, 4}, {400, 6}},    // negative values are ignored
    };
    for (const Case& c : cases) {
        CPaintManagerUI pm;
        HostWindow host(pm, 30, 20);
        pm.SetMinInfo(c.minInfo.cx, c.minInfo.cy);
        pm.SetMaxInfo(c.maxInfo.cx, c.maxInfo.cy);
        // Six different starting values show at once which field was overwritten and which was
        // left alone. The maximum feeds both the track size and the maximized size: {0, 300} turns
        // {3, 4} into {3, 300} and {5, 6} into {5, 300}.
        MINMAXINFO info = {};
        info.ptMinTrackSize = {1, 2};
        info.ptMaxTrackSize = {3, 4};
        info.ptMaxSize = {5, 6};
        LRESULT result = 0;
        // The result is false even when limits were written: the answer travels in the structure
        // and the message is not claimed.
        EXPECT_FALSE(pm.HandleWindowMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info), result));
        EXPECT_EQ(c.minTrack.x, info.ptMinTrackSize.x);
        EXPECT_EQ(c.minTrack.y, info.ptMinTrackSize.y);
        EXPECT_EQ(c.maxTrack.x, info.ptMaxTrackSize.x);
        EXPECT_EQ(c.maxTrack.y, info.ptMaxTrackSize.y);
        EXPECT_EQ(c.maxSize.x, info.ptMaxSize.x);
        EXPECT_EQ(c.maxSize.y, info.ptMaxSize.y);
    }
}

TEST(PaintManagerPaintingTest, LayeredOpacityIsTheConstantAlphaOfEveryFrame) {
    LayeredFillWindow window(20, 20);
    CPaintManagerUI& pm = window.pm;
    HostWindow& host = window.host;
    UpdateWindow(host.Get());
    // No Invalidate follows, so the new frame carrying 100 has to come from this call itself.
    pm.SetLayeredOpacity(100);
    UpdateWindow(host.Get());
    ASSERT_FALSE(Frames().empty());
    EXPECT_EQ(100, Frames().back().opacity);
    EXPECT_EQ(0xFF010203u, Frames().back().At(19, 19));  // the opacity does not touch the pixels
}

TEST(PaintManagerPaintingTest, TheInitialSizeResizesTheWindowOnlyBeforeARootIsAttached) {
    Recorder recorder;
    CPaintManagerUI pm;
    HostWindow host(pm, 30, 20);
    pm.SetInitSize(120, 80);
    RECT rc = {};
    GetWindowRect(host.Get(), &rc);
    EXPECT_EQ(120, rc.right - rc.left);
    EXPECT_EQ(80, rc.bottom - rc.top);
    pm.AttachRoot(new RecordingControl(recorder, L"root"));
    // With a root attached the value is still stored, as the last check shows, but the window
    // keeps its 120 by 80.
    pm.SetInitSize(50, 50);
    GetWindowRect(host.Get(), &rc);
    EXPECT_EQ(120, rc.right - rc.left);
    EXPECT_EQ(50, pm.GetInitSize().cx);
}

TEST(PaintManagerPaintingTest, TheInitialSizeReachesTheWindowWhicheverSideDiffers) {
    struct Case {
        SIZE made;
        SIZE wanted;
    };
    // The rows with a single differing side would fail if a resize happened only when both width
    // and height were wrong.
    const Case cases[] = {
        {{120, 80}, {120, 80}},  // already right: left as it is
        {{120, 80}, {160, 80}},  // only the width differs
        {{120, 80}, {120, 90}},  // only the height differs
        {{120, 80}, {60, 40}},
    };
    for (const Case& c : cases) {
        CPaintManagerUI pm;
        HostWindow host(pm, c.made.cx, c.made.cy);
        pm.SetInitSize(c.wanted.cx, c.wanted.cy);
        RECT rc = {};
        GetWindowRect(host.Get(), &rc);
        EXPECT_EQ(c.wanted.cx, rc.right - rc.left) << c.made.cx << "x" << c.made.cy << " to " << c.wanted.cx;
        EXPECT_EQ(c.wanted.cy, rc.bottom - rc.top) << c.made.cx << "x" << c.made.cy << " to " << c.wanted.cy;
    }
}
