#include "app/main_window/progress_math.h"

#include <algorithm>
#include <cmath>

double MapDownloadProgress(int64_t total, int64_t downloaded, int taskCount, int activeCount, bool privacy,
                           double threshold)
{
    if (total <= 0 || taskCount <= 0) return 0.0;
    const double share = static_cast<double>(activeCount) / taskCount;
    double p = share * static_cast<double>(downloaded) * 100.0 / static_cast<double>(total);
    if (!privacy) return p * 0.7;
    // A task that has not reported its sizes yet may be the large one: a
    // small package that ends first must not carry the page into its install
    // phase, which it never leaves. Until every task knows its size the
    // download stays under its threshold.
    if (activeCount < taskCount) p = std::min(p, std::nextafter(threshold, 0.0));
    if (threshold > p) return 80.0 * std::pow(p / threshold, 0.6);
    return 80.0 + 10.0 * (p - threshold) / (100.0 - threshold);
}

float NextCreep(float creep, bool privacy, int installTimeEstimate)
{
    const int estimate = installTimeEstimate > 0 ? installTimeEstimate : 240;
    const float step = (privacy ? 10.0f : 30.0f) / static_cast<float>(estimate);
    return std::min(creep + step, privacy ? 9.0f : 28.0f);
}

double NextTextProgress(double current, double progress)
{
    double next = current;
    if (next >= 93.0) {
        next += std::max((99.99 - next) * 0.015, 0.003);
    } else if (progress > next) {
        next = progress;
    }
    return std::min(next, 99.99);
}

RemainingTime ComputeRemainingTime(uint64_t packageSize, int shownProgress)
{
    const int64_t base = std::clamp<int64_t>(static_cast<int64_t>(packageSize / 3145728ULL), 60, 300);
    // The share not shown yet, in whole percent: integer arithmetic gives the
    // same seconds on every build (in floating point, 90 % of 100 s left 9 s,
    // and the 32-bit program's intermediate precision cut other values to a
    // second less than the 64-bit twin's).
    const int64_t left = std::max<int64_t>(0, 100 - shownProgress);
    const int remaining = static_cast<int>(left * base / 100);
    return RemainingTime{remaining / 60, remaining % 60};
}
