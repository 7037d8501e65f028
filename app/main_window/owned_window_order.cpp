/*
 * Combines a test override with a Wine check that is made once and cached, and walks the window
 * order upwards from an owner to look for its owned window.
 */
#include "app/main_window/owned_window_order.h"

#include <atomic>

namespace {

std::atomic<int> g_answerForTest{-1};

bool RunsOnWine()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace

bool ScreenFollowsWindowOrder()
{
    const int answer = g_answerForTest.load();
    if (answer >= 0) return answer != 0;
    static const bool follows = !RunsOnWine();
    return follows;
}

void SetScreenFollowsWindowOrderForTest(int answer)
{
    g_answerForTest.store(answer);
}

bool LiesAboveOwner(HWND owned, HWND owner)
{
    // The walk starts above the owner, so equal handles give false.
    for (HWND above = GetWindow(owner, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV)) {
        if (above == owned) return true;
    }
    return false;
}
