#pragma once
// What the start-up benchmark watches in the measured process from outside:
// its top-level windows, whether they have been painted, and whether the
// thread that owns them is back in its message loop.
#include <windows.h>

#include <string>

namespace startupbench {

// The first top-level window of the process whose class name is className
// (or, with prefix set, begins with it); visibleOnly skips hidden windows.
// Null when there is none.
HWND FindProcessWindow(DWORD processId, const std::wstring& className, bool prefix, bool visibleOnly);

// True when the window is visible and neither it nor any of its visible
// descendants has an update region left.
bool NothingLeftToPaint(HWND hwnd);

// Sends WM_NULL and waits for the answer, which comes only once the window's
// thread takes messages again, that is after the paint it was doing.
bool MessageRoundTrip(HWND hwnd, UINT timeoutMs);

}  // namespace startupbench
