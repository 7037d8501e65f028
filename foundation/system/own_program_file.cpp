#include "foundation/system/own_program_file.h"

#include <windows.h>

#include <mutex>

#include "foundation/system/exe_path.h"

namespace {

std::mutex g_lock;
HANDLE g_held = INVALID_HANDLE_VALUE;

bool SameFile(HANDLE a, HANDLE b) {
    BY_HANDLE_FILE_INFORMATION first = {};
    BY_HANDLE_FILE_INFORMATION second = {};
    return GetFileInformationByHandle(a, &first) && GetFileInformationByHandle(b, &second) &&
           !(second.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

}  // namespace

bool HoldOwnProgramFile() {
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_held != INVALID_HANDLE_VALUE) return true;
    const std::wstring path = GetExePath();
    if (path.empty()) return false;
    // Kept open for the process's whole life; the system closes it at exit.
    g_held = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
    return g_held != INVALID_HANDLE_VALUE;
}

bool IsHeldProgramFile(const std::wstring& path) {
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_held == INVALID_HANDLE_VALUE || path.empty()) return false;
    const HANDLE named = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (named == INVALID_HANDLE_VALUE) return false;
    const bool same = SameFile(g_held, named);
    CloseHandle(named);
    return same;
}

std::wstring HeldProgramPath() {
    const std::wstring path = GetExePath();
    return IsHeldProgramFile(path) ? path : std::wstring();
}
