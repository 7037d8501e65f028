#pragma once
// The start-up benchmark's clock: QueryPerformanceCounter in milliseconds.
#include <windows.h>

namespace startupbench {

inline double NowMs()
{
    static const LONGLONG frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f.QuadPart;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) * 1000.0 / static_cast<double>(frequency);
}

}  // namespace startupbench
