/*
 * Decides whether a process is elevated, consulting a process-wide atomic override first and the
 * process token only while that override is Token.
 */
#include "foundation/system/elevation.h"

#include <windows.h>

#include <atomic>

namespace {

std::atomic<ElevationAnswer> g_answer{ElevationAnswer::Token};

}  // namespace

bool IsTokenElevated(HANDLE token) {
    TOKEN_ELEVATION elevation = {};
    DWORD size = 0;
    // A failed query must be tested first: the structure is then still zeroed and would read as
    // not elevated.
    return !GetTokenInformation(token, TokenElevation, &elevation, sizeof(elevation), &size) ||
           elevation.TokenIsElevated != 0;
}

bool IsRunningElevated() {
    switch (g_answer.load()) {
    case ElevationAnswer::Elevated:
        return true;
    case ElevationAnswer::NotElevated:
        return false;
    case ElevationAnswer::Token:
        break;
    }
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return true;
    const bool elevated = IsTokenElevated(token);
    CloseHandle(token);
    return elevated;
}

void SetElevationAnswer(ElevationAnswer answer) {
    g_answer.store(answer);
}
