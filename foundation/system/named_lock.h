#pragma once
// A mutex that programs share by name, taken with a bounded wait: for work
// that several programs may start at the same moment and that may go on
// unguarded when the lock cannot be had.
#include <string>

class NamedLock {
public:
    // Opens the mutex of that name (making it when missing) and waits at most
    // waitMs for it. A holder that died leaves it to the next.
    NamedLock(const std::wstring& name, unsigned long waitMs);
    ~NamedLock();
    NamedLock(const NamedLock&) = delete;
    NamedLock& operator=(const NamedLock&) = delete;

    // Whether the lock is held (and released when this object goes).
    bool Held() const { return m_held; }
    // Whether the mutex could be opened at all; when not, Error() holds the
    // system's error code.
    bool Opened() const { return m_mutex != nullptr; }
    unsigned long Error() const { return m_error; }
    // The wait's result (WAIT_TIMEOUT when the lock stayed busy).
    unsigned long WaitResult() const { return m_waitResult; }

private:
    void* m_mutex = nullptr;  // the mutex's HANDLE
    bool m_held = false;
    unsigned long m_error = 0;
    unsigned long m_waitResult = 0xFFFFFFFF;  // WAIT_FAILED until it waited
};
