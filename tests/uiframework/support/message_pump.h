#pragma once
// Input for window tests: delivering what is queued the way the framework's
// message loop does (through its queued-message filters), placing the cursor
// before a sent mouse message, and a watchdog that ends a test which would
// otherwise hang in a modal loop.
#include <windows.h>

namespace skinuitest {

// Dispatches every queued message of this thread; messages the framework's
// filters consume are not dispatched.
void PumpMessages();

// While held, the timer messages the system queues are dropped by
// PumpMessages: a test that fires its controls' timers itself (sending
// WM_TIMER) then sees no tick of its own come in between, however slow the
// machine.
void HoldQueuedTimers(bool hold);

// Moves the real cursor onto a client point of the window (hover tracking
// and WM_SETCURSOR read it) and sends the mouse message there.
LRESULT SendMouse(HWND hwnd, UINT message, WPARAM wParam, int x, int y);

// Posts a key press (WM_KEYDOWN), or with PostAltChar the WM_SYSCHAR of Alt
// and the character, to the window; with shift the thread's key state shows
// Shift held until the next call. Pump to deliver.
void PostKey(HWND hwnd, UINT virtualKey, bool shift = false);
void PostAltChar(HWND hwnd, wchar_t ch);

// Ends the process with a message on stderr unless disarmed within the time.
class Watchdog {
public:
    Watchdog(DWORD milliseconds, const char* what);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    static DWORD WINAPI Run(void* self);
    HANDLE m_disarmed;
    HANDLE m_thread;
    DWORD m_milliseconds;
    const char* m_what;
};

}  // namespace skinuitest
