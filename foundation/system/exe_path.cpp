/*
 * Reads the running program's path from the system and cuts the file name from it.
 */
#include "foundation/system/exe_path.h"

#include <windows.h>

#include <vector>

std::wstring GetExePath()
{
    // Grow the buffer until the path fits: long paths exceed MAX_PATH.
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return std::wstring();
        // A truncated path returns the full buffer size, so only a smaller length proves that the
        // path fitted.
        if (length < buffer.size())
            return std::wstring(buffer.data(), length);
        if (buffer.size() >= 32768)
            return std::wstring();
        buffer.resize(buffer.size() * 2);
    }
}

std::wstring GetExeFileName()
{
    std::wstring path = GetExePath();
    size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}
