/*
 * Feeds keyboard and mouse input to windows under test and runs the message queue until it is
 * empty. Keys are posted and wait for PumpMessages, while mouse messages are sent and handled
 * before SendMouse returns. The watchdog waits on a thread of its own, so it still works when the
 * test's thread is stuck.
 */
#include "tests/uiframework/support/message_pump.h"

#include <cstdio>

#include "uiframework/core/paint/paint_manager.h"

namespace skinuitest {

namespace {

bool g_timersHeld = false;

}  // namespace

void HoldQueuedTimers(bool hold) { g_timersHeld = hold; }

void PumpMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // Only queued timer messages are dropped here; a WM_TIMER that a test sends goes straight
        // to the window procedure and never passes this loop.
        if (g_timersHeld && msg.message == WM_TIMER) continue;
        if (SkinUI::CPaintManagerUI::FilterQueuedMessage(&msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

LRESULT SendMouse(HWND hwnd, UINT message, WPARAM wParam, int x, int y) {
    POINT screen = {x, y};
    ClientToScreen(hwnd, &screen);
    SetCursorPos(screen.x, screen.y);
    return SendMessageW(hwnd, message, wParam, MAKELPARAM(x, y));
}

namespace {

void SetShiftState(bool down) {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    // The high bit marks a key as down. The general and the left Shift entry are set together, so
    // code asking for either gets the same answer.
    keys[VK_SHIFT] = down ? 0x80 : 0;
    keys[VK_LSHIFT] = down ? 0x80 : 0;
    SetKeyboardState(keys);
}

}  // namespace

void PostKey(HWND hwnd, UINT virtualKey, bool shift) {
    SetShiftState(shift);
    PostMessageW(hwnd, WM_KEYDOWN, virtualKey, 1);
}

void PostAltChar(HWND hwnd, wchar_t ch) {
    SetShiftState(false);
    // Bit 29 says that Alt is held, and the low bit is a repeat count of one.
    const LPARAM altDown = static_cast<LPARAM>(1u | (1u << 29));
    PostMessageW(hwnd, WM_SYSCHAR, ch, altDown);
}

Watchdog::Watchdog(DWORD milliseconds, const char* what)
    : m_disarmed(CreateEventW(nullptr, TRUE, FALSE, nullptr)), m_thread(nullptr), m_milliseconds(milliseconds),
      m_what(what) {
    m_thread = CreateThread(nullptr, 0, Run, this, 0, nullptr);
}

Watchdog::~Watchdog() {
    SetEvent(m_disarmed);
    if (m_thread) {
        // The thread reads this object's members, so it must have ended before they and the event
        // go away.
        WaitForSingleObject(m_thread, INFINITE);
        CloseHandle(m_thread);
    }
    CloseHandle(m_disarmed);
}

DWORD WINAPI Watchdog::Run(void* self) {
    Watchdog* dog = static_cast<Watchdog*>(self);
    if (WaitForSingleObject(dog->m_disarmed, dog->m_milliseconds) == WAIT_TIMEOUT) {
        fprintf(stderr, "watchdog: %s did not finish within %lu ms\n", dog->m_what,
                static_cast<unsigned long>(dog->m_milliseconds));
        fflush(stderr);
        ExitProcess(3);
    }
    return 0;
}

}  // namespace skinuitest
