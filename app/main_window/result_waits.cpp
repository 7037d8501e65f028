/*
 * Waits through one replaceable function kept in a static; the default asks stopped() before each
 * sleep.
 */
#include "app/main_window/result_waits.h"

namespace {

void SleepUnlessStopped(DWORD ms, const std::function<bool()>& stopped)
{
    // The last step is shortened: 250 ms sleeps 100, 100 and 50.
    for (DWORD waited = 0; waited < ms && !stopped(); waited += 100) Sleep(ms - waited < 100 ? ms - waited : 100);
}

ResultWaitFn& CurrentWait()
{
    static ResultWaitFn wait = SleepUnlessStopped;
    return wait;
}

}  // namespace

void WaitUnlessStopped(DWORD ms, const std::function<bool()>& stopped)
{
    CurrentWait()(ms, stopped);
}

void SetResultWaitFn(ResultWaitFn wait)
{
    CurrentWait() = wait ? std::move(wait) : ResultWaitFn(SleepUnlessStopped);
}
