/*
 * Blocks the calling thread for a given time, or for less once a cancel signal is set. The signal
 * pairs an atomic flag with an event: the event wakes a blocked wait, while the flag decides what
 * the wait returns. A process-wide handler, when installed, takes the place of the blocking step
 * only.
 */
#include "download/engine_sleep.h"

#include <windows.h>

#include <algorithm>
#include <atomic>

namespace ns_FYR {

namespace {

std::atomic<SleepHandler> g_sleepHandler{nullptr};

// Without an event the cancel is polled at this step.
constexpr uint32_t kCancelPollMs = 20;

} // namespace

CancelSignal::CancelSignal() : m_event(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
}

CancelSignal::~CancelSignal()
{
    if (m_event != nullptr) {
        CloseHandle(static_cast<HANDLE>(m_event));
    }
}

void CancelSignal::Set()
{
    // Flag before event: a wait woken by the event reads the flag for its result and must find it
    // set.
    m_set.store(true);
    if (m_event != nullptr) {
        SetEvent(static_cast<HANDLE>(m_event));
    }
}

void EngineSleep(uint32_t milliseconds)
{
    EngineSleep(milliseconds, nullptr);
}

bool EngineSleep(uint32_t milliseconds, const CancelSignal* cancel)
{
    if (cancel != nullptr && cancel->IsSet()) {
        return false;
    }
    const SleepHandler handler = g_sleepHandler.load();
    if (handler != nullptr) {
        handler(milliseconds);
    } else if (cancel == nullptr) {
        Sleep(milliseconds);
    } else if (cancel->m_event != nullptr) {
        WaitForSingleObject(static_cast<HANDLE>(cancel->m_event), milliseconds);
    } else {
        // With 50 ms to wait the steps are 20, 20 and 10.
        const ULONGLONG deadline = GetTickCount64() + milliseconds;
        for (ULONGLONG now = GetTickCount64(); now < deadline && !cancel->IsSet(); now = GetTickCount64()) {
            Sleep(static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, kCancelPollMs)));
        }
    }
    return cancel == nullptr || !cancel->IsSet();
}

void SetEngineSleepHandler(SleepHandler handler)
{
    g_sleepHandler.store(handler);
}

} // namespace ns_FYR
