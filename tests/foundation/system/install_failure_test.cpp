/*
 * Table-driven checks of the category given to an installer exit code and of the delay before a
 * retry.
 */
#include "foundation/system/install_failure.h"

#include <climits>

#include <gtest/gtest.h>

namespace {

TEST(InstallFailureTest, Categories) {
    const struct {
        int exitCode;
        int category;
    } cases[] = {
        {0, 0}, {2, 1}, {5, 1}, {7, 2}, {8, 2}, {1, 3}, {3, 3}, {4, 3}, {6, 3},
        {9, 4}, {-1, 4}, {INT_MIN, 4}, {1603, 4}, {INT_MAX, 4},
    };
    for (const auto& c : cases) EXPECT_EQ(c.category, GetInstallErrorCategory(c.exitCode)) << c.exitCode;
}

// The expected delay is the exit code's base times attempt + 1, capped at 10000 ms. Code 7 at
// attempt 2 gives 3000 * 3 = 9000, and at attempt 3 the 12000 is cut to 10000. Attempts count from
// 0, so INT_MAX + 1 would overflow an int.
TEST(InstallFailureTest, RetryDelays) {
    const struct {
        int exitCode;
        int attempt;
        int delayMs;
    } cases[] = {
        {1, 0, 2000}, {3, 1, 4000}, {4, 3, 8000}, {1, 9, 10000},   // base 2000
        {2, 0, 500},  {2, 3, 2000}, {5, 19, 10000},                 // base 500
        {7, 0, 3000}, {7, 2, 9000}, {7, 3, 10000},                  // base 3000
        {8, 0, 5000}, {8, 1, 10000},                                // base 5000
        {0, 0, 1000}, {6, 4, 5000}, {9, 0, 1000}, {-1, 2, 3000},    // base 1000
        {1603, 10, 10000},
        {8, INT_MAX, 10000}, {2, INT_MAX - 1, 10000},               // no overflow
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.delayMs, GetInstallRetryDelay(c.exitCode, c.attempt)) << c.exitCode << " / " << c.attempt;
    }
}

}  // namespace
