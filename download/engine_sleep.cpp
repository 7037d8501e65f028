#include "download/engine_sleep.h"

#include <windows.h>

#include <atomic>

namespace ns_FYR {

namespace {

std::atomic<SleepHandler> g_sleepHandler{nullptr};

} // namespace

void EngineSleep(uint32_t milliseconds)
{
    const SleepHandler handler = g_sleepHandler.load();
    if (handler != nullptr) {
        handler(milliseconds);
        return;
    }
    Sleep(milliseconds);
}

void SetEngineSleepHandler(SleepHandler handler)
{
    g_sleepHandler.store(handler);
}

} // namespace ns_FYR
