#pragma once
// The paint managers that have a window, in the order they were attached.
// The queued-message filters of every thread look a message's window up here
// while any thread may attach or end a manager (a modal dialog runs its loop
// on the thread that opens it, often a worker thread), so the list is read
// and changed only under its own lock.
#include <windows.h>

namespace SkinUI {

class CPaintManagerUI;

// Lists the manager unless it is listed already.
void AddLivePaintManager(CPaintManagerUI* manager);
void RemoveLivePaintManager(CPaintManagerUI* manager);
// The first listed manager whose paint window is the window, or null. Only
// the lookup is locked: the caller uses the manager on the window's own
// thread, the one that attaches and ends it.
CPaintManagerUI* FindLivePaintManager(HWND hwnd);

}  // namespace SkinUI
