/*
 * Resolves two User32 exports by name and keeps each result, null included, in a function-local
 * static, so the lookup runs on the first call only.
 */
#include "uiframework/core/paint/layered_window_api.h"

namespace SkinUI {

namespace {

// GetModuleHandleW takes no reference and finds only a module that is already loaded.
FARPROC User32Function(const char* name) { return ::GetProcAddress(::GetModuleHandleW(L"User32.dll"), name); }

}  // namespace

UpdateLayeredWindowFn UpdateLayeredWindowFunction() {
    static UpdateLayeredWindowFn fn =
        reinterpret_cast<UpdateLayeredWindowFn>(reinterpret_cast<void*>(User32Function("UpdateLayeredWindow")));
    return fn;
}

SetLayeredWindowAttributesFn SetLayeredWindowAttributesFunction() {
    static SetLayeredWindowAttributesFn fn = reinterpret_cast<SetLayeredWindowAttributesFn>(
        reinterpret_cast<void*>(User32Function("SetLayeredWindowAttributes")));
    return fn;
}

}  // namespace SkinUI
