#include "tools/startup_bench/file_lines.h"

#include <windows.h>

#include <cstdio>

#include "foundation/system/plain_file.h"
#include "tools/startup_bench/probe_clock.h"
#include "uiframework/core/base/framework_log.h"
#include "uiframework/core/base/text_conversion.h"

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
    // The framework log itself, on a scratch file: a line costs here what it
    // costs the installer's windows.
    const std::string name = SkinUI::WideToAnsi(path.c_str());
    double perLine = 0;
    {
        // The files as the installer gives them to the framework.
        SkinUI::SetFrameworkLogPlace(folder, {&OpenPlainFile, &RenamePlainFile});
        SkinUI::FrameworkLog log(name);
        log.Start();
        const double start = NowMs();
        for (int i = 0; i < lines; ++i)
            SkinUI::FrameworkLog::Write(&log, 3, "[INFO] %lu - startup probe line %d", GetCurrentThreadId(), i);
        perLine = (NowMs() - start) / lines;
    }
    // Every line must have reached the file, or the figure means nothing.
    const bool written = CountLines(path) == lines;
    // The closed log moved its lines to a dated archive beside it.
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((path + L".*").c_str(), &found);
    long archived = 0;
    if (search != INVALID_HANDLE_VALUE) {
        const std::wstring dir = path.substr(0, path.find_last_of(L'\\') + 1);
        do {
            archived += CountLines(dir + found.cFileName);
            DeleteFileW((dir + found.cFileName).c_str());
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    DeleteFileW(path.c_str());
    return written || archived == lines ? perLine : 0;
}

}  // namespace startupbench
