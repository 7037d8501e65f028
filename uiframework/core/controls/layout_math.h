#pragma once
// Small arithmetic the layouts share.

namespace SkinUI {

inline int MinLength(int a, int b) { return a < b ? a : b; }
inline int MaxLength(int a, int b) { return a > b ? a : b; }

// value held to low..high; where a skin gives a minimum above the maximum,
// the maximum wins.
inline int ClampLength(int value, int low, int high) {
    if (value < low) value = low;
    if (value > high) value = high;
    return value;
}

}  // namespace SkinUI
