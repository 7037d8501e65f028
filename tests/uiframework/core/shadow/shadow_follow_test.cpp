// The shadow window following its window through the window's own messages.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/uiframework/core/shadow/shadow_frames.h"
#include "tests/uiframework/support/host_window.h"
#include "tests/uiframework/support/message_pump.h"
#include "uiframework/core/controls/control.h"
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/shadow/shadow.h"

namespace SkinUI {
namespace {

using skinuitest::HostWindow;
using skinuitest::ShadowFrameRecording;

// The installers' shadow: size 6, darkness 25, 2 pixels down.
void SetInstallerShadow(CShadowUI* shadow) {
    // Must run before the window is attached in these tests, so that the shadow is already enabled
    // when the manager gets its window. Sharpness and colour are left at their defaults.
    shadow->SetSize(6);
    shadow->SetDarkness(25);
    shadow->SetPosition(0, 2);
    shadow->ShowShadow(true);
}

RECT WindowRect(HWND hwnd) {
    RECT rc = {};
    GetWindowRect(hwnd, &rc);
    return rc;
}

// Each test gets one manager whose shadow is configured in SetUp, before any host window exists.
// The recording starts empty, so frame counts belong to the running test alone.
class ShadowFollowTest : public ::testing::Test {
protected:
    void SetUp() override { SetInstallerShadow(m_pm.GetShadow()); }
    // Returns with the window shown, a root attached and the queued messages handled, so the first
    // picture has been made. reset() builds the new host before deleting the old one, so a test
    // wanting a second window has to empty m_host first.
    HWND ShowHost(int x, int y, int width, int height) {
        m_host.reset(new HostWindow(m_pm, width, height));
        SetWindowPos(m_host->Get(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        ShowWindow(m_host->Get(), SW_SHOWNOACTIVATE);
        m_pm.AttachRoot(new CControlUI);
        skinuitest::PumpMessages();
        return m_host->Get();
    }
    // Does not pump messages: what a test sees right after this call was done inside SetWindowPos,
    // while a pending paint is still to come.
    void Resize(int width, int height) {
        SetWindowPos(m_host->Get(), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    CShadowUI* Shadow() { return m_pm.GetShadow(); }

    // Members are destroyed in reverse order: the host goes before the manager it was built on,
    // and the frame recorder is removed only after both.
    skinuitest::Watchdog m_watchdog{30000, "a shadow follow test"};
    ShadowFrameRecording m_frames;
    CPaintManagerUI m_pm;
    std::unique_ptr<HostWindow> m_host;
};

TEST_F(ShadowFollowTest, FirstPictureSurroundsAWindowWithoutARegionAndLeavesItsPlaceEmpty) {
    ShowHost(100, 80, 100, 60);
    ASSERT_GE(m_frames.Count(), 1u);
    const skinuitest::TShadowFrame& frame = m_frames.Last();
    // The picture is larger than the window by the size on every side and shifted by the offset:
    // 100 - 6 + 0 = 94 and 80 - 6 + 2 = 76, with 100 + 12 = 112 by 60 + 12 = 72 pixels.
    EXPECT_EQ(frame.position.x, 94);
    EXPECT_EQ(frame.position.y, 76);
    ASSERT_EQ(frame.size.cx, 112);
    ASSERT_EQ(frame.size.cy, 72);
    // The window lies at 6, 4 in its shadow.
    int holeDrawn = 0;
    for (int y = 4; y < 64; ++y)
        for (int x = 6; x < 106; ++x) holeDrawn += frame.At(x, y) != 0;
    EXPECT_EQ(holeDrawn, 0);
    // The top byte is alpha, and 25 (0x19) is the full darkness set in SetInstallerShadow.
    EXPECT_EQ(frame.At(5, 30) >> 24, 25u);
    EXPECT_EQ(frame.At(50, 66), 0x19000000u);  // the solid part below the window
    EXPECT_EQ(frame.At(0, 0), 0u);
    const RECT shadow = WindowRect(Shadow()->GetHWND());
    EXPECT_EQ(shadow.left, 94);
    EXPECT_EQ(shadow.top, 76);
    EXPECT_TRUE(IsWindowVisible(Shadow()->GetHWND()));
}

TEST_F(ShadowFollowTest, MovesAlongGrowsAtThePaintShrinksAtOnceHidesWhenMinimisedAndReturnsOnRestore) {
    const HWND host = ShowHost(100, 80, 100, 60);
    const HWND shadow = Shadow()->GetHWND();
    ASSERT_NE(shadow, nullptr);

    SetWindowPos(host, nullptr, 200, 150, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Read without pumping, so the shadow has to move within the SetWindowPos call: 200 - 6 = 194
    // and 150 - 6 + 2 = 146.
    RECT rc = WindowRect(shadow);
    EXPECT_EQ(rc.left, 194);
    EXPECT_EQ(rc.top, 146);

    // Growing: the new picture waits for the window's paint.
    size_t frames = m_frames.Count();
    Resize(120, 80);
    EXPECT_EQ(m_frames.Count(), frames);
    // UpdateWindow delivers the pending WM_PAINT directly, so exactly one new frame is due here,
    // before the message loop runs.
    UpdateWindow(host);
    ASSERT_EQ(m_frames.Count(), frames + 1);
    EXPECT_EQ(m_frames.Last().size.cx, 132);
    EXPECT_EQ(m_frames.Last().size.cy, 92);
    skinuitest::PumpMessages();

    // Shrinking: at once.
    frames = m_frames.Count();
    // No paint is forced here: the smaller picture, 80 + 12 by 50 + 12, must exist when
    // SetWindowPos returns.
    Resize(80, 50);
    ASSERT_EQ(m_frames.Count(), frames + 1);
    EXPECT_EQ(m_frames.Last().size.cx, 92);
    EXPECT_EQ(m_frames.Last().size.cy, 62);
    // The shadow window itself must have shrunk too, not just the picture handed to it.
    rc = WindowRect(shadow);
    EXPECT_EQ(rc.right - rc.left, 92);
    EXPECT_EQ(rc.bottom - rc.top, 62);
    skinuitest::PumpMessages();

    ShowWindow(host, SW_MINIMIZE);
    skinuitest::PumpMessages();
    EXPECT_FALSE(IsWindowVisible(shadow));
    EXPECT_EQ(Shadow()->GetStatus() & CShadowUI::SS_VISIBLE, 0);

    ShowWindow(host, SW_RESTORE);
    skinuitest::PumpMessages();
    EXPECT_TRUE(IsWindowVisible(shadow));
    EXPECT_NE(Shadow()->GetStatus() & CShadowUI::SS_VISIBLE, 0);
    // The shadow comes back at the place and width it had before minimising, which shows that the
    // minimised position was not kept.
    rc = WindowRect(shadow);
    EXPECT_EQ(rc.left, 194);
    EXPECT_EQ(rc.top, 146);
    EXPECT_EQ(rc.right - rc.left, 92);

    // Hidden and shown again by the program.
    ShowWindow(host, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(shadow));
    // Compared for equality, not by mask: hiding must clear every status flag except SS_ENABLED.
    EXPECT_EQ(Shadow()->GetStatus(), CShadowUI::SS_ENABLED);
    ShowWindow(host, SW_SHOWNOACTIVATE);
    EXPECT_TRUE(IsWindowVisible(shadow));
}

TEST_F(ShadowFollowTest, AHiddenWindowGetsItsShadowWhenShownAndItsPictureAtThePaint) {
    // ShowHost is bypassed because it shows the window before attaching the root; here the shadow
    // window must come into being while its host is still hidden.
    m_host.reset(new HostWindow(m_pm, 100, 60));
    m_pm.AttachRoot(new CControlUI);
    ASSERT_NE(Shadow()->GetHWND(), nullptr);
    EXPECT_EQ(Shadow()->GetStatus(), CShadowUI::SS_ENABLED);
    EXPECT_FALSE(IsWindowVisible(Shadow()->GetHWND()));
    EXPECT_EQ(m_frames.Count(), 0u);
    ShowWindow(m_host->Get(), SW_SHOWNOACTIVATE);
    // Checked before pumping: the shadow window becomes visible within ShowWindow, while its
    // picture is only required after the paint.
    EXPECT_TRUE(IsWindowVisible(Shadow()->GetHWND()));
    skinuitest::PumpMessages();
    EXPECT_GE(m_frames.Count(), 1u);
}

TEST_F(ShadowFollowTest, DestroyingTheWindowEndsItsShadowSoThatTheNextWindowGetsOne) {
    const HWND first = ShowHost(100, 80, 100, 60);
    const HWND firstShadow = Shadow()->GetHWND();
    ASSERT_NE(firstShadow, nullptr);
    // The manager outlives the window here, so its shadow has to drop both its own window and its
    // entry for the old handle, or it could not serve the second window.
    m_host.reset();
    EXPECT_FALSE(IsWindow(firstShadow));
    EXPECT_EQ(Shadow()->GetHWND(), nullptr);
    EXPECT_EQ(CShadowUI::FindShadow(first), nullptr);

    const HWND second = ShowHost(120, 90, 80, 40);
    ASSERT_NE(Shadow()->GetHWND(), nullptr);
    EXPECT_EQ(CShadowUI::FindShadow(second), Shadow());
    const RECT rc = WindowRect(Shadow()->GetHWND());
    // The same shadow object now follows the second window: 120 - 6 = 114 and 90 - 6 + 2 = 86.
    EXPECT_EQ(rc.left, 114);
    EXPECT_EQ(rc.top, 86);
}

TEST(ShadowLifetimeTest, AManagerEndingBeforeItsWindowGivesTheWindowItsProcedureBack) {
    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 50, 50, 60, 40, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    // Remembered before the manager attaches, to be compared with the procedure in place during
    // and after the manager's life.
    const LONG_PTR procedure = GetWindowLongPtrW(window, GWLP_WNDPROC);
    HWND shadow = nullptr;
    {
        // The inner scope ends the manager while the window lives on, the reverse of the usual
        // order.
        CPaintManagerUI pm;
        SetInstallerShadow(pm.GetShadow());
        pm.AttachWindow(window, L"plain");
        pm.AttachRoot(new CControlUI);
        shadow = pm.GetShadow()->GetHWND();
        ASSERT_NE(shadow, nullptr);
        EXPECT_NE(GetWindowLongPtrW(window, GWLP_WNDPROC), procedure);
    }
    EXPECT_EQ(GetWindowLongPtrW(window, GWLP_WNDPROC), procedure);
    EXPECT_FALSE(IsWindow(shadow));
    EXPECT_EQ(CShadowUI::FindShadow(window), nullptr);
    // Sends the window messages once more with the manager gone; a procedure left behind would now
    // work on a destroyed object.
    SetWindowPos(window, nullptr, 70, 70, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    DestroyWindow(window);
}

// Dialogs with shadows are made on worker threads while the UI thread makes
// its own: every thread creates shadowed windows, keeps them, looks their
// shadows up while the others add theirs, then destroys them.
const int kThreads = 4;
// Hosts are kept until the end of the loop, so up to 4 * 25 = 100 shadowed windows exist at once.
const int kWindowsPerThread = 25;

// Creates, pumps and destroys on the same thread, as Windows requires: a window's messages go to
// the thread that created it, and only that thread may destroy it. Mismatches are counted through
// param and judged by the test after the threads end.
DWORD WINAPI CreateShadowedWindows(void* param) {
    int* failures = static_cast<int*>(param);
    std::vector<std::unique_ptr<CPaintManagerUI>> managers;
    std::vector<std::unique_ptr<HostWindow>> hosts;
    for (int i = 0; i < kWindowsPerThread; ++i) {
        managers.emplace_back(new CPaintManagerUI);
        SetInstallerShadow(managers.back()->GetShadow());
        hosts.emplace_back(new HostWindow(*managers.back(), 60 + i, 40));
        ShowWindow(hosts.back()->Get(), SW_SHOWNOACTIVATE);
        managers.back()->AttachRoot(new CControlUI);
        skinuitest::PumpMessages();
        // Looks up all windows made so far, not just the newest, so an entry lost while other
        // threads register theirs is noticed: 1 + 2 + ... + 25 = 325 lookups per thread.
        for (size_t j = 0; j < hosts.size(); ++j)
            if (CShadowUI::FindShadow(hosts[j]->Get()) != managers[j]->GetShadow()) ++*failures;
    }
    // The handles are saved first because a host can no longer be asked for its handle once it is
    // reset.
    std::vector<HWND> gone;
    for (auto& host : hosts) {
        gone.push_back(host->Get());
        host.reset();
    }
    for (HWND hwnd : gone)
        if (CShadowUI::FindShadow(hwnd) != nullptr) ++*failures;
    return 0;
}

TEST(ShadowThreadsTest, WindowsWithShadowsComeAndGoOnSeveralThreadsAtOnce) {
    skinuitest::Watchdog watchdog(60000, "shadowed windows on several threads");
    // One counter per thread, so the workers need no lock; they are read only after the wait has
    // seen all threads end.
    int failures[kThreads] = {};
    HANDLE threads[kThreads] = {};
    for (int i = 0; i < kThreads; ++i)
        threads[i] = CreateThread(nullptr, 0, CreateShadowedWindows, &failures[i], 0, nullptr);
    for (HANDLE thread : threads) ASSERT_NE(thread, nullptr);
    EXPECT_EQ(WaitForMultipleObjects(kThreads, threads, TRUE, INFINITE), WAIT_OBJECT_0);
    for (HANDLE thread : threads) CloseHandle(thread);
    for (int i = 0; i < kThreads; ++i) EXPECT_EQ(failures[i], 0) << "thread " << i;
}

}  // namespace
}  // namespace SkinUI
