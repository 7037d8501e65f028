/*
 * Checks the shared store of track values and bound products, and the entries that give up on a
 * lock instead of blocking. Values go in through typed setters and come back as text from
 * GetTrackValue, which shows the conversion. The last test holds one lock at a time on a second
 * thread and watches what the trying calls do meanwhile.
 */
#include "services/track/track_records.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "tests/services/track/track_test_support.h"

namespace {

using tracktest::TrackRecordsTest;

// Negative numbers wrap to the unsigned range of their width: -5 as an int becomes 4294967296 - 5
// = 4294967291. A key never set reads as empty text.
TEST_F(TrackRecordsTest, NumbersAreStoredAsUnsignedText) {
    SetTrackInt("closetype", -1);
    SetTrackInt("downcode", -5);
    SetTrackInt("downstatus", 2);
    SetTrackInt64("downstart", -1);
    SetTrackInt64("packagesize", 5000000000LL);
    EXPECT_EQ(GetTrackValue("closetype"), "4294967295");
    EXPECT_EQ(GetTrackValue("downcode"), "4294967291");
    EXPECT_EQ(GetTrackValue("downstatus"), "2");
    EXPECT_EQ(GetTrackValue("downstart"), "18446744073709551615");
    EXPECT_EQ(GetTrackValue("packagesize"), "5000000000");
    EXPECT_EQ(GetTrackValue("installcode"), "");
}

TEST_F(TrackRecordsTest, BindSettersCreateTheEntryAndKeepOtherFields) {
    SetBindTaskMd5List(42, L"abc;def");
    SetBindDownloadError(42, 7);
    SetBindTaskForce(42, true);
    ASSERT_EQ(g_bindTasks.size(), 1u);
    const BindTaskStat& stat = g_bindTasks[42];
    EXPECT_EQ(stat.md5List, L"abc;def");
    EXPECT_EQ(stat.downloadError, 7);
    EXPECT_EQ(stat.force, 1);
    EXPECT_EQ(stat.installError, 0);
}

// The crash filter's entries: a lock that stays held (as one held by the
// faulting thread does) is waited for only briefly and then left alone, with
// nothing written; once it is free, they do their work.
TEST_F(TrackRecordsTest, CrashEntriesSkipALockThatStaysHeld) {
    const struct {
        const char* name;
        std::mutex* lock;
    } locks[] = {{"values", &g_trackValueLock}, {"cdn", &g_trackCdnLock}, {"bind", &g_bindTaskLock},
                 {"remarks", &g_trackRemarkLock}, {"texts", &g_trackTextLock}};
    for (const auto& held : locks) {
        SetTrackInt("closetype", 1);
        // Manual-reset events: once set they stay set, so it does not matter which thread reaches
        // its wait first.
        HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        HANDLE taken = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        std::thread holder([&] {
            std::lock_guard<std::mutex> guard(*held.lock);
            SetEvent(taken);
            WaitForSingleObject(release, INFINITE);
        });
        WaitForSingleObject(taken, INFINITE);
        const bool valuesHeld = held.lock == &g_trackValueLock;
        // Only the values lock stops this setter; with another one held the 5 is stored.
        EXPECT_EQ(!valuesHeld, TrySetTrackInt("closetype", 5, 50)) << held.name;
        // One held lock is enough for the answer to be false, whichever of the five it is.
        EXPECT_FALSE(TrackLocksAvailable(50)) << held.name;
        SetEvent(release);
        holder.join();
        CloseHandle(release);
        CloseHandle(taken);
        EXPECT_EQ(valuesHeld ? "1" : "5", GetTrackValue("closetype")) << held.name;
        EXPECT_TRUE(TrackLocksAvailable(50)) << held.name;
    }
    // With the lock free even a wait of 0 succeeds, and -1 wraps as it does in SetTrackInt.
    EXPECT_TRUE(TrySetTrackInt("closetype", -1, 0));
    EXPECT_EQ("4294967295", GetTrackValue("closetype"));
}

}  // namespace
