#include "tools/startup_bench/file_lines.h"

#include <windows.h>

#include <cstdio>

#include "tools/startup_bench/probe_clock.h"

namespace startupbench {

long CountLines(const std::wstring& path)
{
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file) return -1;
    long lines = 0;
    char block[65536];
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof(block), file)) > 0) {
        for (size_t i = 0; i < got; ++i) lines += block[i] == '\n';
    }
    std::fclose(file);
    return lines;
}

double TimeLineAppends(const std::wstring& folder, int lines)
{
    if (lines <= 0) return 0;
    std::wstring path = folder;
    if (!path.empty() && path.back() != L'\\') path.push_back(L'\\');
    path += L"startup_probe_lines.log";
    HANDLE lock = CreateMutexW(nullptr, FALSE, nullptr);
    if (!lock) return 0;
    bool written = true;
    const double start = NowMs();
    for (int i = 0; i < lines && written; ++i) {
        WaitForSingleObject(lock, INFINITE);
        SYSTEMTIME now;
        GetLocalTime(&now);
        FILE* file = _wfopen(path.c_str(), L"a");
        written = file != nullptr;
        if (file) {
            std::fprintf(file, "[%4d-%02d-%02d %d:%02d:%02d] [INFO] %lu - startup probe line %d\n", now.wYear,
                         now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, GetCurrentThreadId(), i);
            std::fclose(file);
        }
        ReleaseMutex(lock);
    }
    const double perLine = (NowMs() - start) / lines;
    CloseHandle(lock);
    DeleteFileW(path.c_str());
    return written ? perLine : 0;
}

}  // namespace startupbench
