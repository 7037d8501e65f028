#include "tests/uiframework/support/stack_meter.h"

#include <windows.h>

#include <process.h>

#include <cstdint>

namespace skinuitest {

namespace {

const unsigned char kPattern = 0xA5;
// Stays clear of the guard region at the low end and of the frame that fills.
const size_t kLowMargin = 64 * 1024;
const size_t kHighMargin = 4096;

struct Job {
    const std::function<void()>* work;
    size_t used;
    bool done;
};

// The lowest address from which memory is committed and accessible all the
// way up to address (the system may keep it as several regions).
uintptr_t CommittedBelow(uintptr_t address) {
    MEMORY_BASIC_INFORMATION region = {};
    if (VirtualQuery(reinterpret_cast<void*>(address), &region, sizeof(region)) == 0) return address;
    uintptr_t base = reinterpret_cast<uintptr_t>(region.BaseAddress);
    while (base > 0 && VirtualQuery(reinterpret_cast<void*>(base - 1), &region, sizeof(region)) != 0 &&
           region.State == MEM_COMMIT && (region.Protect & (PAGE_GUARD | PAGE_NOACCESS)) == 0) {
        base = reinterpret_cast<uintptr_t>(region.BaseAddress);
    }
    return base;
}

__attribute__((noinline)) unsigned __stdcall MeterThread(void* param) {
    Job* job = static_cast<Job*>(param);
    volatile unsigned char mark = 0;
    // The committed part of the stack below mark: the filling stays inside
    // it, clear of its low end and of this frame.
    const uintptr_t low = CommittedBelow(reinterpret_cast<uintptr_t>(&mark)) + kLowMargin;
    const uintptr_t start = reinterpret_cast<uintptr_t>(&mark) - kHighMargin;
    for (uintptr_t at = low; at < start; ++at) *reinterpret_cast<volatile unsigned char*>(at) = kPattern;
    (*job->work)();
    uintptr_t deepest = low;
    while (deepest < start && *reinterpret_cast<volatile unsigned char*>(deepest) == kPattern) ++deepest;
    if (low >= start) return 0;
    job->used = static_cast<size_t>(reinterpret_cast<uintptr_t>(&mark) - deepest);
    job->done = true;
    return 0;
}

}  // namespace

size_t MeasureStackUse(const std::function<void()>& work) {
    Job job = {&work, 0, false};
    // A stack that is surely larger than the work needs: the figure is the
    // point of the exercise, not the limit.
    const unsigned size = 8u * 1024 * 1024;
    HANDLE thread = reinterpret_cast<HANDLE>(
        _beginthreadex(nullptr, size, &MeterThread, &job, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
    if (thread == nullptr) return 0;
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return job.done ? job.used : 0;
}

}  // namespace skinuitest
