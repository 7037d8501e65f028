/*
 * Keeps one process-wide array of manager pointers behind one mutex. Adding and removing search
 * the array first, so a manager is listed at most once and removing an unlisted one does nothing.
 * Lookup walks the array under the same lock and asks each manager for its current window.
 */
#include "uiframework/core/paint/live_paint_managers.h"

#include <mutex>

#include "uiframework/core/base/ui_ptr_array.h"
#include "uiframework/core/paint/paint_manager.h"

namespace SkinUI {

namespace {

struct TLiveList {
    std::mutex lock;
    // Not owned: a manager takes itself out in its destructor.
    CUIPtrArray managers;
};

// Never destroyed: managers with static lifetime may end after it would be.
TLiveList& LiveList() {
    static TLiveList* list = new TLiveList;
    return *list;
}

}  // namespace

void AddLivePaintManager(CPaintManagerUI* manager) {
    TLiveList& list = LiveList();
    std::lock_guard<std::mutex> guard(list.lock);
    if (list.managers.Find(manager) < 0) list.managers.Add(manager);
}

void RemoveLivePaintManager(CPaintManagerUI* manager) {
    TLiveList& list = LiveList();
    std::lock_guard<std::mutex> guard(list.lock);
    const int index = list.managers.Find(manager);
    if (index >= 0) list.managers.Remove(index);
}

CPaintManagerUI* FindLivePaintManager(HWND hwnd) {
    if (!hwnd) return nullptr;
    TLiveList& list = LiveList();
    std::lock_guard<std::mutex> guard(list.lock);
    for (int i = 0; i < list.managers.GetSize(); ++i) {
        CPaintManagerUI* manager = static_cast<CPaintManagerUI*>(list.managers.GetAt(i));
        // The guard ends with this return, so the list does not keep the manager alive for the
        // caller.
        if (manager->GetPaintWindow() == hwnd) return manager;
    }
    return nullptr;
}

}  // namespace SkinUI
