/*
 * Ends the process when an input runs too long or commits too much memory. Begin records the
 * starting time and memory, the thread in Run compares each sample with them, and End switches the
 * comparison off and returns the peak. These values are shared between the two threads and guarded
 * by m_lock.
 */
#include "tools/skin_fuzz/input_watch.h"

#include <cstdio>

#include "tools/skin_fuzz/memory_meter.h"

namespace skinfuzz {

namespace {

// Short enough to catch a block of gigabytes while it is being filled.
const DWORD kSampleMs = 5;

}  // namespace

InputWatch::InputWatch(DWORD milliseconds, size_t bytes)
    : m_limitMs(milliseconds), m_limitBytes(bytes), m_stop(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    // Made before the thread starts, since Run enters it on its first sample.
    InitializeCriticalSection(&m_lock);
    m_thread = CreateThread(nullptr, 0, &InputWatch::Run, this, 0, nullptr);
}

// The thread is waited for before the event and the lock go, because it uses both.
InputWatch::~InputWatch() {
    SetEvent(m_stop);
    if (m_thread) {
        WaitForSingleObject(m_thread, INFINITE);
        CloseHandle(m_thread);
    }
    CloseHandle(m_stop);
    DeleteCriticalSection(&m_lock);
}

void InputWatch::Begin() {
    const size_t base = CommittedPrivateBytes();
    EnterCriticalSection(&m_lock);
    m_base = base;
    m_peak = 0;
    m_began = GetTickCount64();
    m_active = true;
    LeaveCriticalSection(&m_lock);
}

size_t InputWatch::End() {
    const size_t now = CommittedPrivateBytes();
    EnterCriticalSection(&m_lock);
    m_active = false;
    // A last sample catches an input that finished between two ticks. Comparing first keeps the
    // unsigned subtraction from wrapping when memory has shrunk below the base.
    if (now > m_base && now - m_base > m_peak) m_peak = now - m_base;
    const size_t peak = m_peak;
    LeaveCriticalSection(&m_lock);
    return peak;
}

DWORD WINAPI InputWatch::Run(void* self) {
    InputWatch* watch = static_cast<InputWatch*>(self);
    // A timeout is the sampling tick; any other result ends the thread.
    while (WaitForSingleObject(watch->m_stop, kSampleMs) == WAIT_TIMEOUT) {
        const size_t now = CommittedPrivateBytes();
        EnterCriticalSection(&watch->m_lock);
        UINT verdict = 0;
        if (watch->m_active) {
            if (now > watch->m_base && now - watch->m_base > watch->m_peak) watch->m_peak = now - watch->m_base;
            if (watch->m_peak > watch->m_limitBytes) verdict = kExitTooLarge;
            // Tested last, so time wins when both bounds are passed.
            if (GetTickCount64() - watch->m_began > watch->m_limitMs) verdict = kExitTooSlow;
        }
        LeaveCriticalSection(&watch->m_lock);
        if (verdict != 0) {
            fprintf(stderr, "skin_fuzz: the input %s its bound\n",
                    verdict == kExitTooSlow ? "ran past the time of" : "committed memory past");
            // TerminateProcess skips the C runtime's own flushing.
            fflush(stderr);
            TerminateProcess(GetCurrentProcess(), verdict);
        }
    }
    return 0;
}

}  // namespace skinfuzz
