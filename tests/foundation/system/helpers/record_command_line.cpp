// Writes its own command line, as UTF-16 without terminator, to
// "<own path>.cmdline" and exits with 0 (2 when it cannot write it).
#include <windows.h>

#include <cstdio>
#include <cwchar>

int main() {
    wchar_t self[MAX_PATH * 4] = {};
    DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH * 4 - 16);
    if (length == 0) return 2;
    wcscat(self, L".cmdline");
    FILE* file = _wfopen(self, L"wb");
    if (!file) return 2;
    const wchar_t* commandLine = GetCommandLineW();
    size_t count = wcslen(commandLine);
    bool ok = fwrite(commandLine, sizeof(wchar_t), count, file) == count;
    return fclose(file) == 0 && ok ? 0 : 2;
}
