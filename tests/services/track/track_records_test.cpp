#include "services/track/track_records.h"

#include <gtest/gtest.h>

#include "tests/services/track/track_test_support.h"

namespace {

using tracktest::TrackRecordsTest;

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

}  // namespace
