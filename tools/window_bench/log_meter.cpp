/*
 * Counts log lines by putting its own clock function into the log's seam, and times a line as the
 * average over a batch of probes.
 */
#include "tools/window_bench/log_meter.h"

#include <windows.h>

#include "uiframework/core/base/framework_log.h"
#include "uiframework/core/base/framework_log_seams.h"

namespace windowbench {

namespace {

// The backup threads read the clock too, hence the interlocked count.
volatile LONG g_lines = 0;

void CountingLocalTime(SYSTEMTIME* now) {
    InterlockedIncrement(&g_lines);
    GetLocalTime(now);
}

double NowMs() {
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

}  // namespace

void StartLogCounting() { SkinUI::GetFrameworkLogSeams().localTime = &CountingLocalTime; }

// Swapping 0 for 0 changes nothing, so this is an atomic read of the count.
long LogLinesSoFar() { return InterlockedCompareExchange(&g_lines, 0, 0); }

// With the counting clock installed, a difference of LogLinesSoFar taken across this call includes
// the probes.
double TimeOneLogLine(int lines) {
    if (!SkinUI::g_frameworkLog || lines <= 0) return 0;
    const double start = NowMs();
    for (int i = 0; i < lines; ++i)
        SkinUI::FrameworkLog::Write(SkinUI::g_frameworkLog, 3, "[INFO] %d - window_bench log probe %d",
                                    static_cast<int>(GetCurrentThreadId()), i);
    return (NowMs() - start) / lines;
}

}  // namespace windowbench
