#pragma once
// Window tests' eyes and hands around modal loops: a capture of what a
// window paints (through WM_PRINTCLIENT, so it works for hidden and covered
// windows and needs no screen) or hands to UpdateLayeredWindow, a PNG of such
// a capture for a person to look at, and a modal closer: a watchdog that, instead of ending the process,
// closes the modal window a test is stuck in.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/window_kit/window_picture.h"

namespace skinuitest {

// The capture and its PNG (tools/window_kit), which the window test
// driver shares: WindowPixels, CaptureClient(hwnd, fill, opaque) and
// EncodePng(capture); a PNG is written to a file with testsupport::WriteFileBytes.
using windowkit::CaptureClient;
using windowkit::EncodePng;
using windowkit::WindowPixels;

// The top-left size.cx by size.cy pixels of the bottom-up DIB section
// selected into source (the picture a window hands to UpdateLayeredWindow),
// top-down as 0xAARRGGBB; empty when source holds no DIB section.
std::vector<uint32_t> SelectedDibPixels(HDC source, const SIZE& size);

// Arms on construction; unless disarmed (destroyed) within the time it posts
// WM_CLOSE with wParam kTimedOutResult to the watched window (the window set
// by Watch, or any visible top-level window of the thread set by WatchThread
// that has the class name given), writes a line on stderr and remembers that
// it fired. Should the test still not finish within a further grace period,
// the process ends (exit code 3), as with Watchdog.
class ModalCloser {
public:
    static const UINT kTimedOutResult = 0xDEAD;

    ModalCloser(DWORD milliseconds, const char* what, DWORD graceMilliseconds = 10000);
    ~ModalCloser();
    ModalCloser(const ModalCloser&) = delete;
    ModalCloser& operator=(const ModalCloser&) = delete;

    void Watch(HWND hwnd);
    void WatchThread(DWORD threadId, const wchar_t* className);
    bool Fired() const;

private:
    static DWORD WINAPI Run(void* self);
    HWND Target();

    HANDLE m_disarmed;
    HANDLE m_thread;
    DWORD m_milliseconds;
    DWORD m_grace;
    const char* m_what;
    CRITICAL_SECTION m_lock;
    HWND m_hwnd;
    DWORD m_threadId;
    std::wstring m_className;
    volatile LONG m_fired;
};

// Waits for the handle while dispatching this thread's messages (a window of
// this thread may be sent messages by the thread waited for); true when it
// was signalled within the time.
bool WaitPumping(HANDLE handle, DWORD milliseconds);

}  // namespace skinuitest
