#include "tests/uiframework/support/stack_meter.h"

#include <windows.h>

#include <process.h>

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

__attribute__((noinline)) unsigned __stdcall MeterThread(void* param) {
    Job* job = static_cast<Job*>(param);
    const NT_TIB* tib = reinterpret_cast<const NT_TIB*>(NtCurrentTeb());
    volatile unsigned char mark = 0;
    volatile unsigned char* low = static_cast<volatile unsigned char*>(tib->StackLimit) + kLowMargin;
    volatile unsigned char* start = &mark - kHighMargin;
    for (volatile unsigned char* p = low; p < start; ++p) *p = kPattern;
    (*job->work)();
    volatile unsigned char* deepest = low;
    while (deepest < start && *deepest == kPattern) ++deepest;
    job->used = static_cast<size_t>(&mark - deepest);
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
