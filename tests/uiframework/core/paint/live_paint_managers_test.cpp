// The list of live paint managers is shared by every thread with skinned
// windows: the queued-message filters of one thread look a window up in it
// while another thread (a modal dialog on a worker thread) attaches and ends
// managers.
#include <gtest/gtest.h>

#include <windows.h>

#include <process.h>

#include <vector>

#include "tests/uiframework/core/paint/message_taker.h"
#include "tests/uiframework/support/message_pump.h"
#include "uiframework/core/paint/paint_manager.h"

using namespace SkinUI;

namespace {

// Managers of the other thread listed before this thread's manager: each one
// that ends moves it one place down the list while this thread looks for it.
const int kManagersBefore = 2000;

struct TOtherThread {
    HANDLE attached = nullptr;  // its managers are in the list
    HANDLE go = nullptr;        // this thread's manager is in the list too: end them
    volatile LONG finished = 0;
    int count = 0;
};

unsigned __stdcall AttachAndEndManagers(void* param) {
    TOtherThread* other = static_cast<TOtherThread*>(param);
    HWND window = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP, 0, 0, 20, 20, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    std::vector<CPaintManagerUI*> managers;
    if (window) {
        for (int i = 0; i < kManagersBefore; ++i) {
            CPaintManagerUI* manager = new CPaintManagerUI;
            manager->AttachWindow(window, L"other");
            managers.push_back(manager);
        }
    }
    other->count = static_cast<int>(managers.size());
    SetEvent(other->attached);
    WaitForSingleObject(other->go, INFINITE);
    for (CPaintManagerUI* manager : managers) delete manager;  // first listed first
    if (window) DestroyWindow(window);
    InterlockedExchange(&other->finished, 1);
    return 0;
}

}  // namespace

TEST(LivePaintManagersTest, AWindowsManagerIsFoundWhileAnotherThreadEndsItsManagers) {
    skinuitest::Watchdog watchdog(240000, "the live paint managers test");
    HWND top = CreateWindowExW(0, L"STATIC", L"filtered", WS_POPUP, 0, 0, 40, 40, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(top, nullptr);

    TOtherThread other;
    other.attached = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    other.go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, AttachAndEndManagers, &other, 0, nullptr));
    ASSERT_NE(thread, nullptr);
    WaitForSingleObject(other.attached, INFINITE);
    ASSERT_EQ(other.count, kManagersBefore);

    CPaintManagerUI own;
    own.AttachWindow(top, L"own");
    skinuitest::CMessageTaker taker(WM_NULL);  // takes every WM_NULL of its window
    own.AddPreMessageFilter(&taker);
    MSG msg = {};
    msg.hwnd = top;
    msg.message = WM_NULL;
    ASSERT_TRUE(CPaintManagerUI::FilterQueuedMessage(&msg));

    // Every look-up while the other managers end must still find this
    // window's manager.
    SetEvent(other.go);
    long lookups = 0;
    long missed = 0;
    while (!other.finished) {
        if (!CPaintManagerUI::FilterQueuedMessage(&msg)) ++missed;
        ++lookups;
    }
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    CloseHandle(other.attached);
    CloseHandle(other.go);
    EXPECT_EQ(missed, 0) << "of " << lookups << " look-ups";
    EXPECT_TRUE(CPaintManagerUI::FilterQueuedMessage(&msg));
    own.RemovePreMessageFilter(&taker);
    DestroyWindow(top);
}
