/*
 * Holds one lazily created map behind one mutex. Registration claims a window for a shadow, and
 * lookups in either direction see that claim until the same shadow withdraws it.
 */
#include "uiframework/core/shadow/shadow_registry.h"

#include <map>
#include <mutex>

namespace SkinUI {

namespace {

struct TShadowRegistry {
    std::mutex lock;
    std::map<HWND, CShadowUI*> shadows;
};

TShadowRegistry& Registry() {
    static TShadowRegistry* registry = new TShadowRegistry;  // never freed: procedures may run at exit
    return *registry;
}

}  // namespace

bool RegisterShadowWindow(HWND parent, CShadowUI* shadow) {
    TShadowRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.lock);
    // An existing entry stays untouched and gives false, even when it already names this same
    // shadow.
    return registry.shadows.insert(std::make_pair(parent, shadow)).second;
}

void UnregisterShadowWindow(HWND parent, const CShadowUI* shadow) {
    TShadowRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.lock);
    auto it = registry.shadows.find(parent);
    // The owner check keeps a shadow whose registration was refused from deleting the entry of the
    // shadow that holds the window.
    if (it != registry.shadows.end() && it->second == shadow) registry.shadows.erase(it);
}

CShadowUI* FindShadowOfWindow(HWND parent) {
    TShadowRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.lock);
    auto it = registry.shadows.find(parent);
    return it == registry.shadows.end() ? nullptr : it->second;
}

HWND FindWindowOfShadow(const CShadowUI* shadow) {
    TShadowRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.lock);
    // The map is keyed by window, so the reverse lookup has to walk the entries.
    for (const auto& entry : registry.shadows)
        if (entry.second == shadow) return entry.first;
    return nullptr;
}

}  // namespace SkinUI
