#pragma once
// The process-wide map from a window to the shadow that has taken over its
// window procedure: the procedure finds its shadow here for every message.
// Windows with shadows are made on the UI thread and on the worker threads
// that open dialogs, so every call takes the map's lock; none holds it while
// a window procedure runs. The map lives as long as the process.
#include <windows.h>

namespace SkinUI {

class CShadowUI;

// Adds the entry; false (nothing changed) when the window already has one.
bool RegisterShadowWindow(HWND parent, CShadowUI* shadow);
// Removes the window's entry when it names this shadow.
void UnregisterShadowWindow(HWND parent, const CShadowUI* shadow);
// The window's shadow, null when none.
CShadowUI* FindShadowOfWindow(HWND parent);
// The window whose entry names this shadow, null when none.
HWND FindWindowOfShadow(const CShadowUI* shadow);

}  // namespace SkinUI
