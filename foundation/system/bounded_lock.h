#pragma once
// Taking a lock with a bounded wait, for code that must go on even when the
// lock's holder never lets go: the crash filter runs while the faulting
// thread, or a thread it stopped, may hold any lock of the program.
#include <windows.h>

// Takes the lock, waiting at most waitMs (INFINITE: as long as it takes).
// True when it is held; the caller then unlocks it. Works with any lock
// that has try_lock, the standard mutexes included.
template <typename Lockable>
bool LockWithin(Lockable& lock, DWORD waitMs) {
    if (waitMs == INFINITE) {
        lock.lock();
        return true;
    }
    const ULONGLONG end = GetTickCount64() + waitMs;
    for (;;) {
        if (lock.try_lock()) return true;
        if (GetTickCount64() >= end) return false;
        Sleep(1);
    }
}
