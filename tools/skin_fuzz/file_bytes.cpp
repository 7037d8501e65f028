/*
 * Moves whole files in one call each way and counts a partial transfer as failure.
 */
#include "tools/skin_fuzz/file_bytes.h"

#include <windows.h>

namespace skinfuzz {

bool ReadFileBytes(const std::wstring& path, size_t maxSize, std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size = {};
    // The size is checked before the buffer is made, so an oversized file costs no memory.
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart > 0 && static_cast<ULONGLONG>(size.QuadPart) <= maxSize;
    if (ok) {
        std::string read(static_cast<size_t>(size.QuadPart), '\0');
        DWORD got = 0;
        ok = ReadFile(file, &read[0], static_cast<DWORD>(read.size()), &got, nullptr) && got == read.size();
        // Swapped in only after a full read, which leaves the caller's bytes alone on failure.
        if (ok) bytes.swap(read);
    }
    CloseHandle(file);
    return ok;
}

bool WriteFileBytes(const std::wstring& path, const void* data, size_t size) {
    // CREATE_ALWAYS empties an existing file at once, so a failed write does not leave the old
    // contents.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr);
    CloseHandle(file);
    return ok && written == size;
}

}  // namespace skinfuzz
