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

namespace skinuitest {

// Pixels top-down as 0xAARRGGBB.
struct WindowPixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    bool IsValid() const { return width > 0 && height > 0 && !pixels.empty(); }
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // The colour without alpha (GDI drawing leaves the alpha byte as it finds it).
    uint32_t RgbAt(int x, int y) const { return At(x, y) & 0x00FFFFFFu; }
};

// Sends WM_PRINTCLIENT (PRF_CLIENT | PRF_CHILDREN | PRF_ERASEBKGND) into a
// 32-bit top-down DIB of the client size, prefilled with fill, and returns
// its pixels; empty when the window has no client area. With opaque the
// alpha byte of every pixel is set to 0xFF (for a picture of the window).
WindowPixels CaptureClient(HWND hwnd, uint32_t fill = 0xFF000000u, bool opaque = true);

// The top-left size.cx by size.cy pixels of the bottom-up DIB section
// selected into source (the picture a window hands to UpdateLayeredWindow),
// top-down as 0xAARRGGBB; empty when source holds no DIB section.
std::vector<uint32_t> SelectedDibPixels(HDC source, const SIZE& size);

// The capture as PNG bytes; written to a file with testsupport::WriteFileBytes.
std::string EncodePng(const WindowPixels& capture);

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
