// CWindowWnd: the modal loop (results, owner, WM_QUIT, worker threads), the
// placement operations, and the skin failure path in a child process.
#include <gtest/gtest.h>

#include <process.h>

#include <string>

#include "tests/uiframework/core/window/window_test_kit.h"
#include "tests/uiframework/support/message_pump.h"
#include "tests/uiframework/support/window_capture.h"
#include "uiframework/core/window/window_wnd.h"

using namespace SkinUI;
using skinuitest::ModalCloser;
using windowtest::TestWindow;

namespace {

// The skin's size equals the 160 x 90 that most tests pass to CreateAt, so their expected sizes
// can be worked out from either.
const wchar_t kSmallSkin[] = L"<Window size=\"160,90\"><VerticalLayout bkcolor=\"#FF406080\"/></Window>";

// Custom messages the test windows answer through TestWindow::onCustom.
const UINT kMsgClose = WM_APP + 100;       // Close(wParam), after recording the owner's state
const UINT kMsgDestroy = WM_APP + 101;     // DestroyWindow, no WM_CLOSE
const UINT kMsgQuit = WM_APP + 102;        // PostQuitMessage(wParam)
const UINT kMsgSignal = WM_APP + 103;      // SetEvent((HANDLE)wParam)

// Set by a test that wants the owner's state recorded; while it is null, the close message records
// -1.
HWND g_owner = nullptr;
// -1 means nothing was recorded, 0 that the owner was disabled and 1 that it was enabled at the
// moment the close message was handled.
int g_ownerEnabledInLoop = -1;

// The tests post these messages before they call ShowModal. They wait in the queue until the modal
// loop takes them out, so each action happens inside the loop.
LRESULT OnCustom(TestWindow& window, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case kMsgClose:
        // Recorded before Close, because the owner is enabled again once the window is really
        // closing.
        g_ownerEnabledInLoop = g_owner ? (IsWindowEnabled(g_owner) ? 1 : 0) : -1;
        window.Close(static_cast<UINT>(wParam));
        break;
    case kMsgDestroy: DestroyWindow(window.GetHWND()); break;
    case kMsgQuit: PostQuitMessage(static_cast<int>(wParam)); break;
    // The event handle travels in wParam, so the sender needs no shared variable for it.
    case kMsgSignal: SetEvent(reinterpret_cast<HANDLE>(wParam)); break;
    }
    return 0;
}

// A plain native owner window of the UI thread.
class OwnerWindow {
public:
    // STATIC is a system class, so nothing has to be registered. The window belongs to the thread
    // that creates it, and that thread has to handle messages sent to it.
    OwnerWindow() {
        m_hwnd = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP | WS_VISIBLE, 20, 20, 300, 200, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    }
    // Destroying an owner also destroys the windows it owns. The tests declare the owner before
    // the dialog, so it is destroyed after the dialog's object.
    ~OwnerWindow() { DestroyWindow(m_hwnd); }
    HWND Get() const { return m_hwnd; }

private:
    HWND m_hwnd;
};

// A window of CWindowWnd alone, with a real frame.
class PlainWindow : public CWindowWnd {
public:
    int destroyed = 0;

protected:
    const wchar_t* GetWndClassName() const override { return L"SkinUIPlainWindowTest"; }
    void OnDestroyed(HWND) override { ++destroyed; }
};

// A superclass of the system's STATIC class.
class StaticSuperclass : public CWindowWnd {
public:
    // Counted before the message is passed on, which shows that the object sees the messages and
    // that the base class's procedure still gets its turn.
    int messages = 0;
    int destroyed = 0;

protected:
    const wchar_t* GetWndClassName() const override { return L"SkinUIStaticSuperclassTest"; }
    // Naming a base class makes the new window class build on that class's procedure.
    const wchar_t* GetBaseClassName() const override { return L"STATIC"; }
    LRESULT ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        ++messages;
        return CWindowWnd::ProcessMessage(message, wParam, lParam);
    }
    void OnDestroyed(HWND) override { ++destroyed; }
};

// The tests share the thread's message queue and the two globals above, so both are put back to a
// known state around each test.
class ShowModalTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_owner = nullptr;
        g_ownerEnabledInLoop = -1;
    }
    void TearDown() override {
        // Nothing of one test's quit may reach the next.
        MSG msg;
        // The filter takes out quits only. A quit left behind would end the next test's modal loop
        // at once with 0.
        while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        skinuitest::PumpMessages();
    }
};

}  // namespace

TEST_F(ShowModalTest, ReturnsTheResultGivenToCloseWithTheOwnerDisabledMeanwhile) {
    OwnerWindow owner;
    ASSERT_NE(owner.Get(), nullptr);
    g_owner = owner.Get();
    TestWindow dialog(kSmallSkin);
    dialog.onCustom = OnCustom;
    HWND hwnd = dialog.CreateAt(40, 40, 160, 90, owner.Get());
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(GetWindow(hwnd, GW_OWNER), owner.Get());
    // Ends the wait if the loop does not finish within 20 seconds. Fired is checked afterwards so
    // that a result brought about by this helper does not count as a pass.
    ModalCloser closer(20000, "ShowModal with Close(7)");
    closer.Watch(hwnd);
    PostMessageW(hwnd, kMsgClose, 7, 0);
    EXPECT_EQ(dialog.ShowModal(), 7u);
    EXPECT_FALSE(closer.Fired());
    // Disabled while the loop ran, enabled again by the time ShowModal has returned, as the next
    // line checks.
    EXPECT_EQ(g_ownerEnabledInLoop, 0);
    EXPECT_TRUE(IsWindowEnabled(owner.Get()));
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(dialog.destroyedCount, 1);
    EXPECT_EQ(dialog.GetHWND(), nullptr);
}

TEST_F(ShowModalTest, AWindowThatRefusesToCloseKeepsItsOwnerDisabled) {
    OwnerWindow owner;
    g_owner = owner.Get();
    TestWindow dialog(kSmallSkin);
    dialog.onCustom = OnCustom;
    // One WM_CLOSE is refused. The first close carries 3 and is turned down; then the owner's
    // state is recorded and Close(8) goes through, which makes two closes and the result 8. If a
    // refused close already enabled the owner, the recorded state would be 1.
    dialog.refuseCloses = 1;
    HWND hwnd = dialog.CreateAt(40, 40, 160, 90, owner.Get());
    ASSERT_NE(hwnd, nullptr);
    ModalCloser closer(20000, "ShowModal with a refused close");
    closer.Watch(hwnd);
    PostMessageW(hwnd, WM_CLOSE, 3, 0);   // refused
    PostMessageW(hwnd, kMsgClose, 8, 0);  // records the owner, then Close(8)
    EXPECT_EQ(dialog.ShowModal(), 8u);
    EXPECT_FALSE(closer.Fired());
    EXPECT_EQ(dialog.closeCount, 2);
    EXPECT_EQ(g_ownerEnabledInLoop, 0);
    EXPECT_TRUE(IsWindowEnabled(owner.Get()));
}

TEST_F(ShowModalTest, ReturnsZeroWhenTheWindowIsDestroyedWithoutWmClose) {
    OwnerWindow owner;
    TestWindow dialog(kSmallSkin);
    dialog.onCustom = OnCustom;
    HWND hwnd = dialog.CreateAt(40, 40, 160, 90, owner.Get());
    ASSERT_NE(hwnd, nullptr);
    ModalCloser closer(20000, "ShowModal with DestroyWindow");
    closer.Watch(hwnd);
    PostMessageW(hwnd, kMsgDestroy, 0, 0);
    // The result comes from WM_CLOSE. DestroyWindow skips that message, so there is no result to
    // hand back and 0 is returned, while the owner is still enabled again.
    EXPECT_EQ(dialog.ShowModal(), 0u);
    EXPECT_FALSE(closer.Fired());
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_TRUE(IsWindowEnabled(owner.Get()));
}

TEST_F(ShowModalTest, TheLastWmCloseResultCountsAndTheCloseButtonGivesOne) {
    TestWindow dialog(L"<Window size=\"160,90\"><VerticalLayout><TestButton name=\"closebtn\"/></VerticalLayout>"
                      L"</Window>");
    HWND hwnd = dialog.CreateAt(40, 40, 160, 90);
    ASSERT_NE(hwnd, nullptr);
    ModalCloser closer(20000, "ShowModal with the close button");
    closer.Watch(hwnd);
    // With the notification queued, the click is handled inside the loop. Handled on the spot, it
    // would close the window before ShowModal had started.
    dialog.GetPaintManager().SendNotify(dialog.Find(L"closebtn"), L"click", 0, 0, true);  // queued
    EXPECT_EQ(dialog.ShowModal(), 1u);
    EXPECT_FALSE(closer.Fired());
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(ShowModalTest, WmQuitEndsTheLoopDestroysTheWindowAndIsPostedAgain) {
    OwnerWindow owner;
    HWND hwnd = nullptr;
    int destroyed = 0;
    {
        TestWindow dialog(kSmallSkin);
        dialog.onCustom = OnCustom;
        hwnd = dialog.CreateAt(40, 40, 160, 90, owner.Get());
        ASSERT_NE(hwnd, nullptr);
        ModalCloser closer(20000, "ShowModal with WM_QUIT");
        closer.Watch(hwnd);
        PostMessageW(hwnd, kMsgQuit, 42, 0);
        // The quit code 42 is not the modal result: a loop ended by WM_QUIT returns 0, and the
        // code stays with the quit that is posted again.
        EXPECT_EQ(dialog.ShowModal(), 0u);
        EXPECT_FALSE(closer.Fired());
        // The window went while its object could still take its last messages.
        EXPECT_FALSE(IsWindow(hwnd));
        // Copied out because the dialog is gone after the block.
        destroyed = dialog.destroyedCount;
        EXPECT_EQ(dialog.GetHWND(), nullptr);
        EXPECT_TRUE(IsWindowEnabled(owner.Get()));
    }
    EXPECT_EQ(destroyed, 1);
    // The outer loop sees the quit with its code.
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 42u);
    // Messages for the old handle reach nothing (the object has ended).
    PostMessageW(hwnd, WM_PAINT, 0, 0);
    skinuitest::PumpMessages();
}

TEST_F(ShowModalTest, AQuitInsideNestedModalLoopsEndsThemAll) {
    OwnerWindow owner;
    TestWindow outer(kSmallSkin);
    HWND outerHwnd = outer.CreateAt(40, 40, 160, 90, owner.Get());
    ASSERT_NE(outerHwnd, nullptr);
    // Static, because the handler below captures nothing and can reach only variables of static
    // storage duration.
    static TestWindow* s_inner = nullptr;
    // Starts at 99, so the 0 expected later proves that the inner ShowModal really returned.
    static UINT s_innerResult = 99;
    TestWindow inner(kSmallSkin, L"SkinUIWindowTestInner");
    HWND innerHwnd = inner.CreateAt(60, 60, 160, 90, outerHwnd);
    ASSERT_NE(innerHwnd, nullptr);
    s_inner = &inner;
    inner.onCustom = OnCustom;
    // The outer loop opens the inner one; the inner quits.
    outer.onCustom = [](TestWindow&, UINT message, WPARAM, LPARAM) -> LRESULT {
        if (message == kMsgClose) {
            // Posted before the inner loop starts, so the inner loop is the one that takes the
            // quit.
            PostMessageW(s_inner->GetHWND(), kMsgQuit, 5, 0);
            s_innerResult = s_inner->ShowModal();
        }
        return 0;
    };
    ModalCloser closer(20000, "nested ShowModal with WM_QUIT");
    closer.WatchThread(GetCurrentThreadId(), L"SkinUIWindowTestInner");
    PostMessageW(outerHwnd, kMsgClose, 0, 0);
    // The quit passes outwards: the inner loop takes it, returns 0 and posts it again, the outer
    // loop does the same, and the test then finds it with its code 5.
    EXPECT_EQ(outer.ShowModal(), 0u);
    EXPECT_FALSE(closer.Fired());
    EXPECT_EQ(s_innerResult, 0u);
    EXPECT_FALSE(IsWindow(innerHwnd));
    EXPECT_FALSE(IsWindow(outerHwnd));
    EXPECT_TRUE(IsWindowEnabled(owner.Get()));
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 5u);
    // Each loop puts back the one quit it took, so no second one may be left.
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

// The object deletes itself when its window goes, inside ShowModal. The loop therefore must not
// touch it after that, and the checks below use only the handle, the owner and a static counter.
TEST_F(ShowModalTest, AWindowThatDeletesItselfEndsTheLoopUntouched) {
    struct Case {
        UINT message;
        WPARAM wParam;
        UINT expected;
        bool quit;
        const char* how;
    } cases[] = {
        {kMsgClose, 5, 5u, false, "Close(5)"},
        {kMsgDestroy, 0, 0u, false, "DestroyWindow"},
        {kMsgQuit, 6, 0u, true, "WM_QUIT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        OwnerWindow owner;
        g_owner = owner.Get();
        // The counter is shared by all windows of the class, so each case compares against the
        // value from before it.
        const int deletedBefore = windowtest::SelfDeletingWindow::DeletedCount();
        windowtest::SelfDeletingWindow* dialog = new windowtest::SelfDeletingWindow(kSmallSkin);
        dialog->onCustom = OnCustom;
        HWND hwnd = dialog->CreateAt(40, 40, 160, 90, owner.Get());
        ASSERT_NE(hwnd, nullptr);
        ModalCloser closer(20000, c.how);
        closer.Watch(hwnd);
        PostMessageW(hwnd, c.message, c.wParam, 0);
        EXPECT_EQ(dialog->ShowModal(), c.expected);
        EXPECT_FALSE(closer.Fired());
        EXPECT_FALSE(IsWindow(hwnd));
        EXPECT_EQ(windowtest::SelfDeletingWindow::DeletedCount(), deletedBefore + 1);
        EXPECT_TRUE(IsWindowEnabled(owner.Get()));
        MSG msg;
        // Comparing with FALSE turns the BOOL into a bool that can be matched with the expected
        // flag. The call also removes the quit, which would otherwise end the next case's loop.
        EXPECT_EQ(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE, c.quit);
        if (c.quit) {
            EXPECT_EQ(msg.wParam, c.wParam);
        }
    }
}

TEST_F(ShowModalTest, WithoutAWindowReturnsZeroAtOnce) {
    TestWindow dialog(kSmallSkin);
    EXPECT_EQ(dialog.ShowModal(), 0u);
    dialog.Close(3);  // nothing to close
    dialog.ShowWindow(true);
    MSG msg;
    // With no window there is nobody to receive a close, so Close must not have posted one. Such a
    // message would be found in this thread's queue.
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_CLOSE, WM_CLOSE, PM_NOREMOVE));
}

namespace {

// Shared by two threads without a lock. The worker writes hwnd before the event is signalled, and
// result and destroyed before it ends; the UI thread reads each of them only after the matching
// wait.
struct WorkerModal {
    HWND owner = nullptr;
    HANDLE inLoop = nullptr;
    HWND hwnd = nullptr;
    UINT result = 0;
    bool ownerDisabledInLoop = false;
    int destroyed = 0;
};

unsigned __stdcall RunWorkerModal(void* param) {
    WorkerModal* job = static_cast<WorkerModal*>(param);
    TestWindow dialog(kSmallSkin, L"SkinUIWindowTestWorker");
    dialog.onCustom = OnCustom;
    job->hwnd = dialog.CreateAt(60, 60, 160, 90, job->owner);
    if (!job->hwnd) {
        // Signalled on failure too, so that the UI thread stops waiting and fails on the null
        // handle at once instead of after 20 seconds.
        SetEvent(job->inLoop);
        return 1;
    }
    // Handled inside the loop: the owner is disabled by then.
    PostMessageW(job->hwnd, kMsgSignal, reinterpret_cast<WPARAM>(job->inLoop), 0);
    job->result = dialog.ShowModal();
    // Read while the dialog still exists on this thread's stack.
    job->destroyed = dialog.destroyedCount;
    return 0;
}

}  // namespace

TEST_F(ShowModalTest, RunsOnAWorkerThreadWhileTheUiThreadPumps) {
    OwnerWindow owner;
    ASSERT_NE(owner.Get(), nullptr);
    WorkerModal job;
    job.owner = owner.Get();
    // A manual-reset event that starts unsignalled and stays signalled once set.
    job.inLoop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ModalCloser closer(30000, "a worker thread's modal window");
    unsigned threadId = 0;
    // _beginthreadex prepares the C runtime for the thread and leaves its handle open, so the
    // handle has to be closed at the end. The job lives on this stack, and the thread works on it
    // until it ends.
    HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, RunWorkerModal, &job, 0, &threadId));
    ASSERT_NE(thread, nullptr);
    closer.WatchThread(threadId, L"SkinUIWindowTestWorker");
    // The worker's EnableWindow on the owner is a message to this thread.
    ASSERT_TRUE(skinuitest::WaitPumping(job.inLoop, 20000));
    ASSERT_NE(job.hwnd, nullptr);
    EXPECT_FALSE(IsWindowEnabled(owner.Get()));
    // Another thread only posts to the window.
    PostMessageW(job.hwnd, WM_CLOSE, 9, 0);
    // The wait pumps messages because the worker enables the owner again before it ends, and that
    // call needs this thread to answer. A plain wait would block both threads.
    ASSERT_TRUE(skinuitest::WaitPumping(thread, 20000));
    EXPECT_FALSE(closer.Fired());
    // The wParam of a WM_CLOSE is the modal result, also when the message comes from another
    // thread.
    EXPECT_EQ(job.result, 9u);
    EXPECT_EQ(job.destroyed, 1);
    EXPECT_TRUE(IsWindowEnabled(owner.Get()));
    CloseHandle(thread);
    CloseHandle(job.inLoop);
}

TEST(WindowPlacementTest, ResizeClientKeepsTheWidthGivenMinusOne) {
    PlainWindow window;
    // A framed window, so its client area is smaller than 320 x 150. ResizeClient has to allow for
    // the frame to reach the client size asked for.
    HWND hwnd = window.Create(nullptr, L"plain", WS_OVERLAPPEDWINDOW, 0, 30, 30, 320, 150);
    ASSERT_NE(hwnd, nullptr);
    RECT before = {};
    GetClientRect(hwnd, &before);
    // -1 leaves that side as it is. A client rectangle starts at 0, 0, so right and bottom are its
    // width and height.
    window.ResizeClient(-1, 200);
    RECT after = {};
    GetClientRect(hwnd, &after);
    EXPECT_EQ(after.right, before.right);
    EXPECT_EQ(after.bottom, 200);
    window.ResizeClient(250, -1);
    GetClientRect(hwnd, &after);
    EXPECT_EQ(after.right, 250);
    // The height of 200 comes from the call before: each call keeps the current size of the other
    // side, not the one from creation.
    EXPECT_EQ(after.bottom, 200);
    DestroyWindow(hwnd);
    EXPECT_EQ(window.destroyed, 1);
    EXPECT_EQ(window.GetHWND(), nullptr);
}

TEST(WindowPlacementTest, ResizeClientOfASkinnedWindow) {
    TestWindow window(kSmallSkin);
    HWND hwnd = window.CreateAt(30, 30, 160, 90);
    ASSERT_NE(hwnd, nullptr);
    window.ResizeClient(-1, 200);
    RECT rc = {};
    GetClientRect(hwnd, &rc);
    // The client area is as wide as the window was created, so the skinned window's frame takes
    // nothing from the width.
    EXPECT_EQ(rc.right, 160);
    EXPECT_EQ(rc.bottom, 200);
    DestroyWindow(hwnd);
}

TEST(WindowPlacementTest, CenterWindowCentresOnTheOwnerWithinTheWorkArea) {
    OwnerWindow owner;  // 20,20 300 x 200
    TestWindow window(kSmallSkin);
    HWND hwnd = window.CreateAt(0, 0, 160, 90, owner.Get());
    ASSERT_NE(hwnd, nullptr);
    window.CenterWindow();
    RECT rc = {};
    GetWindowRect(hwnd, &rc);
    RECT ownerRect = {};
    GetWindowRect(owner.Get(), &ownerRect);
    // 80 and 45 are half of the window's 160 x 90. For the owner at 20, 20 with 300 x 200 the
    // centre is 170, 120, which puts the window at 90, 75.
    EXPECT_EQ(rc.left, (ownerRect.left + ownerRect.right) / 2 - 80);
    EXPECT_EQ(rc.top, (ownerRect.top + ownerRect.bottom) / 2 - 45);
    EXPECT_EQ(rc.right - rc.left, 160);
    DestroyWindow(hwnd);

    // No owner: the work area; a window larger than it starts at its left.
    TestWindow free(kSmallSkin, L"SkinUIWindowTestFree");
    hwnd = free.CreateAt(5, 5, 160, 90);
    ASSERT_NE(hwnd, nullptr);
    free.CenterWindow();
    RECT work = {};
    // SPI_GETWORKAREA gives the primary monitor's area without the taskbar.
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    GetWindowRect(hwnd, &rc);
    EXPECT_EQ(rc.left, (work.left + work.right) / 2 - 80);
    EXPECT_EQ(rc.top, (work.top + work.bottom) / 2 - 45);
    DestroyWindow(hwnd);
}

TEST(WindowPlacementTest, ShowWindowHidesAndShows) {
    TestWindow window(kSmallSkin);
    HWND hwnd = window.CreateAt(30, 30, 160, 90);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_FALSE(IsWindowVisible(hwnd));
    window.ShowWindow(true, false);
    EXPECT_TRUE(IsWindowVisible(hwnd));
    window.ShowWindow(false);
    EXPECT_FALSE(IsWindowVisible(hwnd));
    DestroyWindow(hwnd);
    // The handle is gone by now, and the call has to return without doing anything.
    window.ShowWindow(true);  // no window: nothing
}

TEST(WindowClassTest, ASuperclassKeepsTheSystemClassesProcedureAndTheObjectInItsProperty) {
    StaticSuperclass window;
    HWND hwnd = window.Create(nullptr, L"superclassed text", WS_POPUP, 0, 10, 10, 100, 30);
    ASSERT_NE(hwnd, nullptr);
    // The object is kept in a window property because the user data slot may belong to the
    // superclassed control; the next line checks that the slot stays at 0. The cast matters
    // because the property is compared as an untyped pointer, which has to be the one to the
    // CWindowWnd part.
    EXPECT_EQ(GetPropW(hwnd, L"WndX"), static_cast<CWindowWnd*>(&window));
    EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), 0);
    // Messages arrive during creation already, so the object must be connected to the window
    // before Create returns.
    EXPECT_GT(window.messages, 0);
    // The STATIC procedure answers the text.
    wchar_t text[64] = {};
    GetWindowTextW(hwnd, text, 64);
    EXPECT_STREQ(text, L"superclassed text");
    SetWindowTextW(hwnd, L"changed");
    GetWindowTextW(hwnd, text, 64);
    EXPECT_STREQ(text, L"changed");
    DestroyWindow(hwnd);
    EXPECT_EQ(window.destroyed, 1);
    EXPECT_EQ(window.GetHWND(), nullptr);
    // A second window of the same class: the class exists already.
    StaticSuperclass second;
    HWND again = second.Create(nullptr, L"again", WS_POPUP, 0, 10, 10, 100, 30);
    ASSERT_NE(again, nullptr);
    DestroyWindow(again);
}

namespace {

// A window of CWindowWnd alone that deletes itself after its last message,
// as the controls' native pop-ups do; its WM_CREATE fails.
class FailingSelfDeletingWindow : public CWindowWnd {
public:
    // Operators of the class itself, so that both the test's new and the "delete this" below go
    // through the guarded pair.
    static void* operator new(size_t size) { return windowtest::GuardedObjectAllocate(size); }
    static void operator delete(void* block, size_t size) { windowtest::GuardedObjectRelease(block, size); }
    // Static, because the object that counts is gone by the time the test reads the number.
    static int deleted;

protected:
    const wchar_t* GetWndClassName() const override { return L"SkinUIFailingWindowTest"; }
    LRESULT ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Returning -1 from WM_CREATE makes Windows destroy the window and give back a null
        // handle. The destruction messages still arrive, so OnDestroyed runs while Create is on
        // the stack.
        if (message == WM_CREATE) return -1;
        return CWindowWnd::ProcessMessage(message, wParam, lParam);
    }
    void OnDestroyed(HWND) override {
        ++deleted;
        // Has to be the last thing done with the object, and it requires that the object came from
        // new.
        delete this;
    }
};

int FailingSelfDeletingWindow::deleted = 0;

}  // namespace

TEST(WindowClassTest, AWindowWhoseCreationFailsMayHaveDeletedItsObject) {
    FailingSelfDeletingWindow* window = new FailingSelfDeletingWindow;
    // The object is deleted before Create returns, so Create has to give back null without reading
    // a member, and the test does not use the pointer again.
    EXPECT_EQ(window->Create(nullptr, L"fails", WS_POPUP, 0, 0, 0, 10, 10), nullptr);
    EXPECT_EQ(FailingSelfDeletingWindow::deleted, 1);
}

TEST(WindowClassTest, AFailedRegistrationCreatesNothing) {
    struct NoSuchBase : public CWindowWnd {
        const wchar_t* GetWndClassName() const override { return L"SkinUINoSuchBaseTest"; }
        const wchar_t* GetBaseClassName() const override { return L"NoSuchSystemClassAnywhere"; }
    } broken;
    // The base class named does not exist, so there is no procedure to build on and registration
    // fails. Create then has to stop before making a window and leave the handle null.
    EXPECT_FALSE(broken.RegisterSuperclass());
    EXPECT_EQ(broken.Create(nullptr, L"x", WS_POPUP, 0, 0, 0, 10, 10), nullptr);
    EXPECT_EQ(broken.GetHWND(), nullptr);
}

// ---- the skin failure path, in a child process ---------------------------

namespace {

// Tells the child test that it was started by the parent; a child process inherits the environment
// by default.
const wchar_t kChildVariable[] = L"SKINUI_WINDOW_TEST_SKIN_FAILURE_CHILD";
const wchar_t kMissingSkin[] = L"no_such_skin_file.xml";

// Input and output of the window search: the process to look in, and the box once it is found.
struct TBoxSearch {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK FindChildBox(HWND hwnd, LPARAM data) {
    TBoxSearch* search = reinterpret_cast<TBoxSearch*>(data);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    wchar_t className[64] = {};
    wchar_t caption[64] = {};
    GetClassNameW(hwnd, className, 64);
    GetWindowTextW(hwnd, caption, 64);
    // All three have to match. #32770 is the system's class for dialogs, so class and caption
    // alone could also fit a box shown by some other process.
    if (pid == search->processId && wcscmp(className, L"#32770") == 0 && wcscmp(caption, L"SkinUI") == 0) {
        search->found = hwnd;
        // FALSE stops the enumeration; TRUE asks for the next window.
        return FALSE;
    }
    return TRUE;
}

struct TTextSearch {
    std::wstring expected;
    bool found;
};

BOOL CALLBACK FindBoxText(HWND hwnd, LPARAM data) {
    TTextSearch* search = reinterpret_cast<TTextSearch*>(data);
    wchar_t text[512] = {};
    GetWindowTextW(hwnd, text, 512);
    // The whole text has to match, not just a part of it. Buttons and other children of the box
    // fail the comparison and are passed over.
    if (search->expected == text) {
        search->found = true;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

// Runs only as the child of the test below: a window whose skin cannot be
// loaded; the framework shows its message box and ends the process with 1.
TEST(SkinFailureChild, ShowsTheMessageBoxAndExits) {
    wchar_t flag[8] = {};
    // The function returns 0 when the variable is not set, as in an ordinary run of the whole test
    // program. Without the skip, such a run would show the box and end.
    if (GetEnvironmentVariableW(kChildVariable, flag, 8) == 0) GTEST_SKIP() << "runs only as the child of the skin failure test";
    TestWindow window(kMissingSkin);
    window.CreateAt(10, 10, 100, 100);
    // Reached only if Create comes back, since the expected path ends the process inside it.
    ADD_FAILURE() << "Create returned after a skin that cannot be loaded";
}

TEST(SkinFailureTest, AMissingSkinShowsTheMessageBoxAndEndsTheProcessWithOne) {
    skinuitest::Watchdog watchdog(120000, "the skin failure test");
    wchar_t self[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    // The quotes keep a path with spaces in one piece, and the filter makes the child run the one
    // test above.
    std::wstring commandLine = std::wstring(L"\"") + self + L"\" --gtest_filter=SkinFailureChild.*";
    ASSERT_TRUE(SetEnvironmentVariableW(kChildVariable, L"1"));
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    // CreateProcessW may write into the command line, so it gets the string's own buffer and not a
    // constant.
    const BOOL started = CreateProcessW(self, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                        &process);
    // Cleared straight after the start and before the result is asserted, so a failed start does
    // not leave the variable set for the tests that follow.
    SetEnvironmentVariableW(kChildVariable, nullptr);
    ASSERT_TRUE(started);
    CloseHandle(process.hThread);

    TBoxSearch search = {process.dwProcessId, nullptr};
    const DWORD start = GetTickCount();
    // The difference of two unsigned tick counts stays right even if the counter wraps in between.
    while (!search.found && GetTickCount() - start < 60000) {
        // Serves as the pause between two searches and also ends the loop early if the child exits
        // without showing a box.
        if (WaitForSingleObject(process.hProcess, 100) == WAIT_OBJECT_0) break;
        EnumWindows(FindChildBox, reinterpret_cast<LPARAM>(&search));
    }
    if (!search.found) {
        // A child that is still running would outlive the test, so it is ended with a code of its
        // own, 99. The handle is closed before FAIL, which leaves the function.
        TerminateProcess(process.hProcess, 99);
        WaitForSingleObject(process.hProcess, 10000);
        CloseHandle(process.hProcess);
        FAIL() << "the child showed no message box captioned SkinUI";
    }
    // The box says what failed; its icon is the error icon.
    TTextSearch text = {std::wstring(L"\u52A0\u8F7D\u8D44\u6E90\u6587\u4EF6\u5931\u8D25\uFF1A") + kMissingSkin, false};
    // The box can be found before its controls carry their texts, so the search is repeated: 1200
    // tries with 50 ms between them make about 60 seconds.
    for (int i = 0; i < 1200 && !text.found; ++i) {
        EnumChildWindows(search.found, FindBoxText, reinterpret_cast<LPARAM>(&text));
        if (!text.found) Sleep(50);
    }
    EXPECT_TRUE(text.found) << "within 60 s no text of the box read the expected message";
    // The box has no owner window.
    EXPECT_EQ(GetWindow(search.found, GW_OWNER), nullptr);
    // Dismissed as a user would: its OK button.
    PostMessageW(search.found, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    // The exit code is read only after the process has ended; before that, GetExitCodeProcess
    // would report it as still active.
    if (WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 99);
        WaitForSingleObject(process.hProcess, 10000);
        CloseHandle(process.hProcess);
        FAIL() << "the child did not end after its message box was dismissed";
    }
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    EXPECT_EQ(code, 1u);
}
