#pragma once
// The result handlers' waits: the pause before an installer runs again
// (up to 10 s by failure category) and the wait for a package that was
// already downloaded. Each ends early once the run stops. They live here,
// apart from the handlers, so that tests can take the time out of them.
#include <windows.h>

#include <functional>

using ResultWaitFn = std::function<void(DWORD ms, const std::function<bool()>& stopped)>;

// Waits ms milliseconds in steps of 100 ms, or until stopped() is true.
void WaitUnlessStopped(DWORD ms, const std::function<bool()>& stopped);

// Replaces the wait; an empty function puts the real one back. Set it only
// while no window runs.
void SetResultWaitFn(ResultWaitFn wait);
