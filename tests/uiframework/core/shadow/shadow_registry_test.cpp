/*
 * Checks the map between windows and their shadows, first its rules on one thread, then its
 * behaviour under concurrent use. Handles and shadow pointers are computed from a thread number
 * and an index, so threads never share an entry and any wrong answer comes from the registry.
 * Workers count their failures and return the total as their exit code.
 */
#include "uiframework/core/shadow/shadow_registry.h"

#include <gtest/gtest.h>

#include "tests/uiframework/support/message_pump.h"

namespace SkinUI {
namespace {

// Stand-in handles and shadows: the registry only compares them.
HWND FakeWindow(int thread, int i) { return reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x10000 * (thread + 1) + i * 4)); }
// Thread ranges lie 0x1000000 apart and 64 entries span only 512 bytes, so no two threads produce
// the same pointer.
CShadowUI* FakeShadow(int thread, int i) {
    return reinterpret_cast<CShadowUI*>(static_cast<ULONG_PTR>(0x1000000 * (thread + 1) + i * 8));
}

TEST(ShadowRegistryTest, OneShadowPerWindowAndOnlyItsOwnEntryIsRemoved) {
    const HWND window = FakeWindow(9, 1);
    EXPECT_TRUE(RegisterShadowWindow(window, FakeShadow(9, 1)));
    EXPECT_FALSE(RegisterShadowWindow(window, FakeShadow(9, 2)));
    EXPECT_EQ(FindShadowOfWindow(window), FakeShadow(9, 1));
    EXPECT_EQ(FindWindowOfShadow(FakeShadow(9, 1)), window);
    EXPECT_EQ(FindWindowOfShadow(FakeShadow(9, 2)), nullptr);
    // Removal needs the matching pair; naming another shadow must leave the entry alone.
    UnregisterShadowWindow(window, FakeShadow(9, 2));
    EXPECT_EQ(FindShadowOfWindow(window), FakeShadow(9, 1));
    UnregisterShadowWindow(window, FakeShadow(9, 1));
    EXPECT_EQ(FindShadowOfWindow(window), nullptr);
}

const int kRegistryThreads = 4;
const int kEntries = 64;
const int kRounds = 3000;

// Each thread adds, finds and removes entries of its own while the others
// do the same with theirs.
DWORD WINAPI ChurnRegistry(void* param) {
    // The thread number travels in the pointer value itself, so param must not be dereferenced.
    const int thread = static_cast<int>(reinterpret_cast<ULONG_PTR>(param) & 0xFF);
    int failures = 0;
    for (int round = 0; round < kRounds; ++round) {
        // From the second round on, this succeeds only if the previous round really removed the
        // entries, since a window accepts one shadow.
        for (int i = 0; i < kEntries; ++i)
            if (!RegisterShadowWindow(FakeWindow(thread, i), FakeShadow(thread, i))) ++failures;
        for (int i = 0; i < kEntries; ++i)
            if (FindShadowOfWindow(FakeWindow(thread, i)) != FakeShadow(thread, i)) ++failures;
        for (int i = 0; i < kEntries; ++i) UnregisterShadowWindow(FakeWindow(thread, i), FakeShadow(thread, i));
        for (int i = 0; i < kEntries; ++i)
            if (FindShadowOfWindow(FakeWindow(thread, i)) != nullptr) ++failures;
    }
    return static_cast<DWORD>(failures);
}

TEST(ShadowRegistryTest, ThreadsAddFindAndRemoveTheirEntriesAtOnce) {
    skinuitest::Watchdog watchdog(60000, "the shadow registry on several threads");
    HANDLE threads[kRegistryThreads] = {};
    for (int i = 0; i < kRegistryThreads; ++i)
        threads[i] = CreateThread(nullptr, 0, ChurnRegistry, reinterpret_cast<void*>(static_cast<ULONG_PTR>(i)), 0,
                                  nullptr);
    for (HANDLE thread : threads) ASSERT_NE(thread, nullptr);
    // Exit codes are final only after this wait; a running thread would report STILL_ACTIVE.
    EXPECT_EQ(WaitForMultipleObjects(kRegistryThreads, threads, TRUE, INFINITE), WAIT_OBJECT_0);
    for (int i = 0; i < kRegistryThreads; ++i) {
        // Starts at 1 so that a failing GetExitCodeThread fails the test too.
        DWORD failures = 1;
        GetExitCodeThread(threads[i], &failures);
        EXPECT_EQ(failures, 0u) << "thread " << i;
        CloseHandle(threads[i]);
    }
}

}  // namespace
}  // namespace SkinUI
