#include "foundation/system/elevation.h"

#include <windows.h>

#include <atomic>

namespace {

std::atomic<ElevationAnswer> g_answer{ElevationAnswer::Token};

bool IsTokenElevated() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return true;
    TOKEN_ELEVATION elevation = {};
    DWORD size = 0;
    const bool elevated = !GetTokenInformation(token, TokenElevation, &elevation, sizeof(elevation), &size) ||
                          elevation.TokenIsElevated != 0;
    CloseHandle(token);
    return elevated;
}

}  // namespace

bool IsRunningElevated() {
    switch (g_answer.load()) {
    case ElevationAnswer::Elevated:
        return true;
    case ElevationAnswer::NotElevated:
        return false;
    case ElevationAnswer::Token:
        break;
    }
    return IsTokenElevated();
}

void SetElevationAnswer(ElevationAnswer answer) {
    g_answer.store(answer);
}
