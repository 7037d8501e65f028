#pragma once
// Polls a condition that another thread or process will make true; false when
// it does not within the limit (a guard against hanging, not a speed check).
#include <windows.h>

namespace testsupport {

template <typename Condition>
bool WaitUntil(Condition condition, DWORD limitMs = 20000) {
    for (DWORD waited = 0; waited < limitMs; waited += 20) {
        if (condition()) return true;
        Sleep(20);
    }
    return condition();
}

}  // namespace testsupport
