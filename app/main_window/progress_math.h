#pragma once
// The arithmetic of the download page's progress, apart from the window so
// that it can be checked as tables. Fractions are computed in floating point.
#include <cstdint>

// The bar value of a download report: the download percentage p (scaled down
// while only activeCount of taskCount tasks know their size) mapped to 0..70,
// or in privacy mode eased to 80 at the threshold and 90 at the end; there
// it stays under the threshold (so under 80) while some task's size is not
// known.
double MapDownloadProgress(int64_t total, int64_t downloaded, int taskCount, int activeCount, bool privacy,
                           double threshold);

// The creep after the download: (10 in privacy mode, else 30) / estimate
// more per second, capped at 9 (privacy) or 28.
float NextCreep(float creep, bool privacy, int installTimeEstimate);

// The percentage text's next value: follows the progress up to 93, then
// approaches 99.99 by 1.5 % of the rest per tick (at least 0.003); never above
// 99.99 and never down.
double NextTextProgress(double current, double progress);

struct RemainingTime {
    int minutes;
    int seconds;
};
// The time left: the package size / 3 MiB seconds held to 60..300, times the
// share not shown yet, in whole seconds cut down.
RemainingTime ComputeRemainingTime(uint64_t packageSize, int shownProgress);
