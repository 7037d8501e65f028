/*
 * Keeps tests from hanging on modal loops and waits, and reads back drawn pixels. A ModalCloser
 * starts a thread that sleeps on an event; destroying the closer in time sets the event and the
 * thread leaves quietly. Otherwise the thread posts WM_CLOSE to the watched window and, if the
 * closer still isn't destroyed within the grace period, ends the process. The watched window or
 * thread can be changed while the timer runs, so those fields are guarded by a lock.
 */
#include "tests/uiframework/support/window_capture.h"

#include <cstdio>

#include "tests/uiframework/support/message_pump.h"

namespace skinuitest {

ModalCloser::ModalCloser(DWORD milliseconds, const char* what, DWORD graceMilliseconds)
    : m_disarmed(::CreateEventW(nullptr, TRUE, FALSE, nullptr)), m_thread(nullptr), m_milliseconds(milliseconds),
      m_grace(graceMilliseconds), m_what(what), m_hwnd(nullptr), m_threadId(0), m_fired(0) {
    ::InitializeCriticalSection(&m_lock);
    // Started last, because Run uses the event and the lock. The event is manual-reset, so it
    // stays set for whichever wait sees it.
    m_thread = ::CreateThread(nullptr, 0, Run, this, 0, nullptr);
}

ModalCloser::~ModalCloser() {
    ::SetEvent(m_disarmed);
    // The thread works on this object's members, so it must have ended before the event and lock
    // are destroyed.
    if (m_thread) {
        ::WaitForSingleObject(m_thread, INFINITE);
        ::CloseHandle(m_thread);
    }
    ::CloseHandle(m_disarmed);
    ::DeleteCriticalSection(&m_lock);
}

void ModalCloser::Watch(HWND hwnd) {
    ::EnterCriticalSection(&m_lock);
    m_hwnd = hwnd;
    ::LeaveCriticalSection(&m_lock);
}

void ModalCloser::WatchThread(DWORD threadId, const wchar_t* className) {
    ::EnterCriticalSection(&m_lock);
    m_threadId = threadId;
    m_className = className ? className : L"";
    ::LeaveCriticalSection(&m_lock);
}

bool ModalCloser::Fired() const { return m_fired != 0; }

std::vector<uint32_t> SelectedDibPixels(HDC source, const SIZE& size) {
    std::vector<uint32_t> pixels;
    DIBSECTION dib = {};
    HBITMAP bitmap = static_cast<HBITMAP>(GetCurrentObject(source, OBJ_BITMAP));
    // GetObject fills a whole DIBSECTION only for a DIB section; for another kind of bitmap the
    // result stays empty.
    if (GetObjectW(bitmap, sizeof(dib), &dib) == sizeof(dib) && dib.dsBm.bmBits) {
        const int height = dib.dsBm.bmHeight;
        const uint32_t* bits = static_cast<const uint32_t*>(dib.dsBm.bmBits);
        // Rows are read as stored bottom-up and returned top-down: with a height of 10, y = 0
        // reads stored row 9.
        for (int y = 0; y < size.cy; ++y)
            for (int x = 0; x < size.cx; ++x) pixels.push_back(bits[(height - 1 - y) * dib.dsBm.bmWidth + x]);
    }
    return pixels;
}

namespace {

struct TThreadSearch {
    const std::wstring* className;
    HWND found;
};

BOOL CALLBACK FindThreadWindow(HWND hwnd, LPARAM data) {
    TThreadSearch* search = reinterpret_cast<TThreadSearch*>(data);
    wchar_t name[256] = {};
    ::GetClassNameW(hwnd, name, 256);
    // An empty class name accepts the first visible window; returning FALSE stops the enumeration
    // there.
    if (::IsWindowVisible(hwnd) && (search->className->empty() || *search->className == name)) {
        search->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

// Copies the fields under the lock and searches after leaving it. A watched window that no longer
// exists falls back to the thread search.
HWND ModalCloser::Target() {
    ::EnterCriticalSection(&m_lock);
    HWND hwnd = m_hwnd;
    const DWORD threadId = m_threadId;
    const std::wstring className = m_className;
    ::LeaveCriticalSection(&m_lock);
    if (hwnd && ::IsWindow(hwnd)) return hwnd;
    if (threadId) {
        TThreadSearch search = {&className, nullptr};
        ::EnumThreadWindows(threadId, FindThreadWindow, reinterpret_cast<LPARAM>(&search));
        return search.found;
    }
    return nullptr;
}

DWORD WINAPI ModalCloser::Run(void* self) {
    ModalCloser* closer = static_cast<ModalCloser*>(self);
    if (::WaitForSingleObject(closer->m_disarmed, closer->m_milliseconds) != WAIT_TIMEOUT) return 0;
    ::InterlockedExchange(&closer->m_fired, 1);
    HWND target = closer->Target();
    fprintf(stderr, "modal closer: %s did not finish within %lu ms; closing window %p\n", closer->m_what,
            static_cast<unsigned long>(closer->m_milliseconds), static_cast<void*>(target));
    fflush(stderr);
    // Posted rather than sent, so a stuck window can't block this thread. Fired is already set by
    // then, so code resumed by the close sees it.
    if (target) ::PostMessageW(target, WM_CLOSE, kTimedOutResult, 0);
    if (::WaitForSingleObject(closer->m_disarmed, closer->m_grace) == WAIT_TIMEOUT) {
        fprintf(stderr, "modal closer: %s still stuck after closing; ending the process\n", closer->m_what);
        fflush(stderr);
        ::ExitProcess(3);
    }
    return 0;
}

bool WaitPumping(HANDLE handle, DWORD milliseconds) {
    const DWORD start = ::GetTickCount();
    for (;;) {
        // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 gives 32
        // ms.
        const DWORD elapsed = ::GetTickCount() - start;
        // One last poll, so a handle signalled while messages were being pumped still counts.
        if (elapsed >= milliseconds) return ::WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
        const DWORD wait = ::MsgWaitForMultipleObjects(1, &handle, FALSE, milliseconds - elapsed, QS_ALLINPUT);
        if (wait == WAIT_OBJECT_0) return true;
        // With one handle, this value means that messages are waiting; the loop then waits only
        // for the time left.
        if (wait == WAIT_OBJECT_0 + 1) {
            PumpMessages();
            continue;
        }
        if (wait == WAIT_TIMEOUT) return false;
        return false;
    }
}

}  // namespace skinuitest
