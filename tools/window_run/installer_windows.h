#pragma once
// The installer's windows as the autopilot sees them from its own thread:
// the top-level windows of this process, what the controls of a skinned
// window show, and the offer the main window would make on a close. A
// skinned window belongs to the thread that made it (the UI thread, or the
// worker thread that opened a box), so everything read from its window
// object runs on that thread: the window is subclassed once, and a
// registered message sent to it carries the work there.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

struct InstallerWindow {
    HWND hwnd = nullptr;
    std::wstring className;
    bool visible = false;
    bool enabled = false;
};

// Every top-level window of this process, in z-order from the top.
std::vector<InstallerWindow> ListInstallerWindows();

// Runs work on the thread that owns the window and returns once it ran;
// false when the window is gone or its thread did not take the work within
// timeoutMs (a thread that waits without pumping messages).
bool CallOnWindowThread(HWND hwnd, const std::function<void()>& work, DWORD timeoutMs);

// A named control of a skinned window, as its thread sees it.
struct ControlView {
    bool found = false;
    bool visible = false;
    bool enabled = false;
    RECT rect = {};  // client coordinates
    std::wstring text;
};

// False when the window cannot be asked (no skinned window, or busy).
bool ReadControl(HWND hwnd, const std::wstring& name, ControlView& view);

// The page the main window shows: "start", "download", "failed", or empty.
// False when the window cannot be asked.
bool ReadPage(HWND hwnd, std::wstring& page);

// The download's progress bar in percent; false when it cannot be read.
bool ReadProgressPercent(HWND hwnd, int& percent);

// The member-benefit offer the main window knows: 0 none (or not yet), 1 a
// value offer, 2 free membership benefits. The window's close on the start
// page and on the privacy-mode download page shows the box of this offer, and
// the offer arrives from the web while the window is up. False when the
// window cannot be asked.
bool ReadOfferType(HWND main, int& type);

// The caption and the texts of a system box (class "#32770"), one line.
std::wstring ReadSystemBoxText(HWND box);
// The button of a system box whose text (without "&") is text.
HWND FindSystemBoxButton(HWND box, const std::wstring& text);

// Writes a PNG of the window: a skinned window as it paints itself (with its
// transparency when keepAlpha, for a window laid over another), a system box
// as the screen shows it (PrintWindow's picture when the screen cannot be
// read). False when nothing could be taken.
bool SaveWindowPicture(HWND hwnd, const std::wstring& path, bool keepAlpha, int& width, int& height);

// A user's left click at a point of the window's client area: the cursor
// moves there, then the mouse messages arrive as the system posts them.
void ClickAt(HWND hwnd, POINT client);

// The pointer moves off the installer's windows (to the screen's bottom-right
// corner), and the window is told on its own thread that it left, as the
// system tells it: what it showed for a resting pointer (a hot control, a
// tooltip) goes. A picture then shows the window as a user whose pointer is
// elsewhere sees it, not what the last click left under the pointer.
void ParkPointer(HWND hwnd);
