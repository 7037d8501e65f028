#include "foundation/system/own_program_file.h"

#include <windows.h>

#include <cstdio>
#include <mutex>
#include <string>

#include "foundation/system/exe_path.h"
#include "foundation/system/image_file_match.h"
#include "foundation/system/image_start_copy.h"

namespace {

std::mutex g_lock;
HANDLE g_held = INVALID_HANDLE_VALUE;
bool g_proven = false;
// The held file's bytes, read once and proven: every copy is written from
// them, never from a second read, which could see other bytes.
std::string g_bytes;
std::string g_problem = "the program's file is not held";

// The whole held file, read through its handle; false with g_problem set.
bool ReadHeldBytes(std::string* bytes) {
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(g_held, &size) || size.QuadPart <= 0 || size.QuadPart > 0x7fffffff) {
        g_problem = "the held file's size cannot be read, err=[" + std::to_string(GetLastError()) + "]";
        return false;
    }
    bytes->assign(static_cast<size_t>(size.QuadPart), '\0');
    // Each read names its offset: the handle's position is nobody's promise.
    size_t done = 0;
    while (done < bytes->size()) {
        OVERLAPPED at = {};
        at.Offset = static_cast<DWORD>(done);
        const DWORD want = static_cast<DWORD>(bytes->size() - done < (1u << 20) ? bytes->size() - done : (1u << 20));
        DWORD got = 0;
        if (!ReadFile(g_held, &(*bytes)[done], want, &got, &at) || got == 0) {
            g_problem = "the held file cannot be read, err=[" + std::to_string(GetLastError()) + "]";
            bytes->clear();
            return false;
        }
        done += got;
    }
    return true;
}

// Reads the held file once and compares those bytes with the running image
// (g_lock held). The file cannot have changed since the hold, and neither has
// the image, so the answer is the same whenever it is asked; it is asked
// first when a start from the file is due, not at start-up, where reading
// every page of the program would delay the window. A file that is not the
// image is let go.
bool ProveHeldFile() {
    if (g_proven) return true;
    if (g_held == INVALID_HANDLE_VALUE) return false;
    std::string bytes;
    std::string reason;
    if (!ReadHeldBytes(&bytes)) return false;
    if (!BytesHoldLoadedImage(bytes, reinterpret_cast<const unsigned char*>(GetModuleHandleW(nullptr)),
                              ProgramImageAtStart(), &reason)) {
        CloseHandle(g_held);
        g_held = INVALID_HANDLE_VALUE;
        g_problem = "the file at the program's path is not the running program: " + reason;
        return false;
    }
    g_bytes.swap(bytes);
    g_proven = true;
    g_problem.clear();
    return true;
}

}  // namespace

bool HoldOwnProgramFile() {
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_held != INVALID_HANDLE_VALUE) return true;
    const std::wstring path = GetExePath();
    if (path.empty()) {
        g_problem = "the program's path is unknown";
        return false;
    }
    // Kept open for the process's whole life; the system closes it at exit.
    g_held = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
    if (g_held == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        char text[64];
        snprintf(text, sizeof(text), "the program's file cannot be opened, err=[%lu]", error);
        g_problem = text;
        SetLastError(error);
        return false;
    }
    return true;
}

bool ProveOwnProgramFile() {
    std::lock_guard<std::mutex> guard(g_lock);
    return ProveHeldFile();
}

std::string OwnProgramFileProblem() {
    std::lock_guard<std::mutex> guard(g_lock);
    return g_problem;
}

bool ReadHeldProgramFile(std::string* bytes, std::string* reason) {
    std::lock_guard<std::mutex> guard(g_lock);
    if (!ProveHeldFile()) {
        if (reason) *reason = g_problem;
        return false;
    }
    *bytes = g_bytes;
    return true;
}
