/*
 * Looks for and checks the windows of a process through enumeration callbacks, which take their
 * data through LPARAM, write the result back through it, and return FALSE to stop at the first
 * hit.
 */
#include "tools/startup_bench/process_windows.h"

#include <cwchar>

namespace startupbench {

namespace {

struct WindowSearch {
    DWORD processId;
    const std::wstring* className;
    bool prefix;
    bool visibleOnly;
    HWND found;
};

BOOL CALLBACK MatchTopLevel(HWND hwnd, LPARAM param)
{
    auto* search = reinterpret_cast<WindowSearch*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd, &owner);
    if (owner != search->processId) return TRUE;
    if (search->visibleOnly && !IsWindowVisible(hwnd)) return TRUE;
    wchar_t name[256] = {};
    GetClassNameW(hwnd, name, 256);
    const std::wstring& wanted = *search->className;
    // An empty prefix compares zero characters and so matches every class; without prefix the
    // whole name must be equal, case included.
    const bool matches = search->prefix ? wcsncmp(name, wanted.c_str(), wanted.size()) == 0 : wanted == name;
    if (!matches) return TRUE;
    search->found = hwnd;
    return FALSE;
}

BOOL CALLBACK FindPendingPaint(HWND hwnd, LPARAM param)
{
    if (!IsWindowVisible(hwnd) || !GetUpdateRect(hwnd, nullptr, FALSE)) return TRUE;
    *reinterpret_cast<bool*>(param) = true;
    return FALSE;
}

}  // namespace

HWND FindProcessWindow(DWORD processId, const std::wstring& className, bool prefix, bool visibleOnly)
{
    WindowSearch search = {processId, &className, prefix, visibleOnly, nullptr};
    EnumWindows(&MatchTopLevel, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool NothingLeftToPaint(HWND hwnd)
{
    if (!IsWindowVisible(hwnd) || GetUpdateRect(hwnd, nullptr, FALSE)) return false;
    bool pending = false;
    // The walk covers grandchildren and deeper too, so the callback need not recurse.
    EnumChildWindows(hwnd, &FindPendingPaint, reinterpret_cast<LPARAM>(&pending));
    return !pending;
}

bool MessageRoundTrip(HWND hwnd, UINT timeoutMs)
{
    DWORD_PTR answer = 0;
    // Zero means a timeout or a failed send alike; the answer itself carries nothing for WM_NULL.
    return SendMessageTimeoutW(hwnd, WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs, &answer) != 0;
}

}  // namespace startupbench
