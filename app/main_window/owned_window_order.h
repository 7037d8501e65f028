#pragma once
// Whether the screen shows an owned window (the main window's mask) above its
// owner by itself. Windows keeps an owned window above its owner in the
// windows' order and shows them so, whatever is activated. Wine (which
// ntdll's wine_get_version tells) maps or activates a window on top of the
// screen's stack, over the windows it owns, while its own order of the
// windows may still put them above: there the order cannot say what the
// screen shows. Tests choose the answer here.
#include <windows.h>

// True where the windows' order is what the screen shows.
bool ScreenFollowsWindowOrder();

// Tests only: 1 or 0 answers ScreenFollowsWindowOrder so from now on; -1 (the
// default) lets the system answer.
void SetScreenFollowsWindowOrderForTest(int answer);

// Whether the owned window lies above its owner in the order of the
// top-level windows: it is met on the way up from the owner to the top.
bool LiesAboveOwner(HWND owned, HWND owner);
