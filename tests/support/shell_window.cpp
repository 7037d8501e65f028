/*
 * Looks up SetShellWindow in user32 at run time and registers a small popup with it when
 * GetShellWindow finds none. On either early return m_window stays null, which leaves the
 * destructor nothing to destroy.
 */
#include "tests/support/shell_window.h"

namespace testsupport {

ShellWindowStandIn::ShellWindowStandIn() {
    if (GetShellWindow()) return;
    // SetShellWindow is not in the import libraries.
    using SetShellWindowFn = BOOL(WINAPI*)(HWND);
    auto setShellWindow = reinterpret_cast<SetShellWindowFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetShellWindow")));
    if (!setShellWindow) return;
    m_window = CreateWindowExW(0, L"STATIC", L"shell", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    if (m_window) setShellWindow(m_window);
}

ShellWindowStandIn::~ShellWindowStandIn() {
    if (m_window) DestroyWindow(m_window);
}

}  // namespace testsupport
