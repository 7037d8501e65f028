#pragma once
// Sums of lengths that skins and texts may set to any value ("dest",
// "corner", "{x n}", a control's size): taken in 64 bits and clamped to the
// int range, or to a narrower bound, so that nothing wraps. Signed overflow
// is undefined, and a wrapped coordinate lands on the far side of a window.
#include <climits>

namespace SkinUI {

inline int ClampToRange(long long value, long long low, long long high) {
    return static_cast<int>(value < low ? low : value > high ? high : value);
}

inline int ClampToInt(long long value) { return ClampToRange(value, INT_MIN, INT_MAX); }

}  // namespace SkinUI
