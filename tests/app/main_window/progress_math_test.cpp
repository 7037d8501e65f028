// The download page's arithmetic as tables: the engine's bytes mapped onto
// the bar in both modes, the creep after the download, the percentage text's
// approach to 99.99 and the remaining time at its bounds.
#include "app/main_window/progress_math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const int64_t kMiB = 1024 * 1024;

TEST(ProgressMathTest, MapsTheDownloadOntoTheBar) {
    struct Case {
        int64_t total, done;
        int tasks, sized;
        bool privacy;
        double threshold;
        double expected;
    } const cases[] = {
        // Ordinary mapping: 70 points for the download.
        {1000, 0, 1, 1, false, 40, 0.0},
        {1000, 500, 1, 1, false, 40, 35.0},
        {1000, 1000, 1, 1, false, 40, 70.0},
        // Tasks without sizes scale the share down, in floating point: one
        // of three tasks sized gives a third, not 0.
        {1000, 1000, 3, 1, false, 40, 70.0 / 3},
        {1000, 500, 2, 1, false, 40, 17.5},
        {1000, 200, 3, 2, true, 40, 80.0 * std::pow(1.0 / 3, 0.6)},  // p = 13.33
        // Privacy mode: eased to 80 at the threshold, then 10 points more.
        {1000, 200, 1, 1, true, 40, 80.0 * std::pow(0.5, 0.6)},
        {1000, 400, 1, 1, true, 40, 80.0},
        {1000, 700, 1, 1, true, 40, 85.0},
        {1000, 1000, 1, 1, true, 40, 90.0},
        {1000, 0, 1, 1, true, 40, 0.0},
        {1000, 100, 1, 1, true, 10, 80.0},
        {1000, 1000, 1, 1, true, 80, 90.0},
        {1000, 900, 1, 1, true, 80, 85.0},
        // Sizes beyond 4 GiB stay exact.
        {6000 * kMiB, 3000 * kMiB, 1, 1, false, 40, 35.0},
        // Nothing known yet: nothing shown.
        {0, 0, 1, 0, false, 40, 0.0},
        {1000, 10, 0, 0, true, 40, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "total " << c.total << " done " << c.done << " tasks " << c.sized << "/"
                                        << c.tasks << " privacy " << c.privacy << " threshold " << c.threshold);
        EXPECT_NEAR(MapDownloadProgress(c.total, c.done, c.tasks, c.sized, c.privacy, c.threshold), c.expected,
                    1e-9);
    }
}

// A small package that ends before the large one has reported its size must
// not reach 80, the privacy page's install phase (which locks its close button
// and folder for good); once every task knows its size the mapping is whole.
TEST(ProgressMathTest, InPrivacyModeATaskWithoutItsSizeHoldsTheBarUnderTheInstallPhase) {
    struct Case {
        int64_t total, done;
        int tasks, sized;
        int expected;
    } const cases[] = {
        {1000, 1000, 2, 1, 79},  // the dependent done, the product not yet sized: p = 50
        {1000, 1000, 3, 2, 79},  // p = 66.67
        {1000, 400, 2, 1, 52},   // p = 20, under the threshold: as it was
        {2000, 1000, 2, 2, 81},  // every task sized: p = 50
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "done " << c.done << " of " << c.total << ", " << c.sized << " of "
                                        << c.tasks << " tasks sized");
        EXPECT_EQ(static_cast<int>(MapDownloadProgress(c.total, c.done, c.tasks, c.sized, true, 40)), c.expected);
    }
}

TEST(ProgressMathTest, TheCreepFillsItsRangeInTheEstimatedTimeAndStops) {
    struct Case {
        float creep;
        bool privacy;
        int estimate;
        float expected;
    } cases[] = {
        {0.0f, false, 240, 0.125f},
        {0.0f, false, 120, 0.25f},
        {0.0f, false, 600, 0.05f},
        {27.9f, false, 240, 28.0f},
        {28.0f, false, 240, 28.0f},
        {0.0f, true, 240, 10.0f / 240},
        {8.99f, true, 100, 9.0f},
        {9.0f, true, 100, 9.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "creep " << c.creep << " privacy " << c.privacy << " estimate "
                                        << c.estimate);
        EXPECT_FLOAT_EQ(NextCreep(c.creep, c.privacy, c.estimate), c.expected);
    }
    // With the default estimate the shown value 70 + creep reaches 98 after
    // about 224 ticks.
    float creep = 0.0f;
    int ticks = 0;
    while (70 + static_cast<int>(creep) < 98 && ticks < 1000) {
        creep = NextCreep(creep, false, 240);
        ++ticks;
    }
    EXPECT_EQ(ticks, 224);
}

TEST(ProgressMathTest, ThePercentageFollowsUpTo93ThenApproaches99Point99) {
    struct Case {
        double current, progress, expected;
    } cases[] = {
        {0.0, 50.25, 50.25},
        {50.0, 40.0, 50.0},  // never down
        {92.99, 95.0, 95.0},
        {93.0, 99.0, 93.0 + (99.99 - 93.0) * 0.015},
        {99.5, 10.0, 99.5 + (99.99 - 99.5) * 0.015},
        {99.9, 0.0, 99.903},  // at least 0.003 a tick
        {99.989, 0.0, 99.99},
        {99.99, 100.0, 99.99},
        {0.0, 100.0, 99.99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "current " << c.current << " progress " << c.progress);
        EXPECT_NEAR(NextTextProgress(c.current, c.progress), c.expected, 1e-9);
    }
    // It never shows 100: after an hour of ticks it is still below.
    double text = 93.0;
    for (int i = 0; i < 3600; ++i) text = NextTextProgress(text, 100.0);
    EXPECT_LE(text, 99.99);
    EXPECT_GT(text, 99.98);
}

TEST(ProgressMathTest, TheRemainingTimeIsThePackagesShareHeldToOneToFiveMinutes) {
    const uint64_t k3MiB = 3 * kMiB;
    struct Case {
        uint64_t packageSize;
        int shown;
        int minutes, seconds;
    } cases[] = {
        {30 * kMiB, 0, 1, 0},        // base 10 s, held to 60
        {60 * k3MiB - 1, 0, 1, 0},   // 59 s, held to 60
        {60 * k3MiB, 0, 1, 0},
        {61 * k3MiB, 0, 1, 1},
        {100 * k3MiB, 50, 0, 50},
        {300 * k3MiB, 0, 5, 0},
        {301 * k3MiB, 0, 5, 0},      // held to 300
        {2048 * kMiB, 0, 5, 0},
        {2048 * kMiB, 25, 3, 45},
        {2048 * kMiB, 99, 0, 3},
        {100 * k3MiB, 90, 0, 10},    // exact: no second lost to a floating-point cut
        {100 * k3MiB, 67, 0, 33},
        {2048 * kMiB, 100, 0, 0},
        {2048 * kMiB, 120, 0, 0},    // never below 0
        {0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "package " << c.packageSize << " shown " << c.shown);
        const RemainingTime left = ComputeRemainingTime(c.packageSize, c.shown);
        EXPECT_EQ(left.minutes, c.minutes);
        EXPECT_EQ(left.seconds, c.seconds);
    }
}

}  // namespace
