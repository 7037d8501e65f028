/*
 * Takes a named mutex on construction and gives it back on destruction.
 */
#include "foundation/system/named_lock.h"

#include <windows.h>

NamedLock::NamedLock(const std::wstring& name, unsigned long waitMs)
{
    m_mutex = CreateMutexW(nullptr, FALSE, name.c_str());
    if (!m_mutex) {
        m_error = GetLastError();
        return;
    }
    m_waitResult = WaitForSingleObject(m_mutex, waitMs);
    m_held = m_waitResult == WAIT_OBJECT_0 || m_waitResult == WAIT_ABANDONED;
}

NamedLock::~NamedLock()
{
    // A mutex belongs to a thread, so the object must be destroyed on the thread that made it.
    if (m_held)
        ReleaseMutex(m_mutex);
    if (m_mutex)
        CloseHandle(m_mutex);
}
