#include "tools/window_run/start_mark_file.h"

#include <windows.h>

#include <atomic>
#include <cstdio>

#include "app/startup/start_marks.h"

namespace {

struct Mark {
    LONGLONG counter;
    const char* step;
};

// Enough for a start and the marks that come again later (they are dropped).
const int kMaxMarks = 256;
Mark g_marks[kMaxMarks];
std::atomic<int> g_taken(0);
std::atomic<int> g_filled[kMaxMarks];

void KeepMarkAt(LONGLONG counter, const char* step)
{
    const int slot = g_taken.fetch_add(1);
    if (slot >= kMaxMarks) return;
    g_marks[slot] = Mark{counter, step};
    g_filled[slot].store(1, std::memory_order_release);
}

LONGLONG Now()
{
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}

void KeepMark(const char* step)
{
    KeepMarkAt(Now(), step);
}

// The first static constructor after the library search's (priority 101):
// the process is loaded, the other constructors are still to come.
struct LoadedAt {
    LONGLONG counter = Now();
};
const LoadedAt g_loadedAt __attribute__((init_priority(102)));

}  // namespace

void KeepStartMarks()
{
    SetStartMarkReceiver(&KeepMark);
    KeepMarkAt(g_loadedAt.counter, "process loaded");
    KeepMark("wmain");
}

bool WriteStartMarks(const std::wstring& path)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    FILE* file = _wfopen(path.c_str(), L"wb");
    if (!file) return false;
    const int taken = g_taken.load() < kMaxMarks ? g_taken.load() : kMaxMarks;
    for (int i = 0; i < taken; ++i) {
        if (!g_filled[i].load(std::memory_order_acquire)) continue;
        std::fprintf(file, "%.3f %s\n",
                     static_cast<double>(g_marks[i].counter) * 1000.0 / static_cast<double>(frequency.QuadPart),
                     g_marks[i].step);
    }
    return std::fclose(file) == 0;
}
