// Writes its process id to "<own path>.pid", then sleeps for the number of
// milliseconds given as its first argument and exits with 0.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    wchar_t self[MAX_PATH * 4] = {};
    DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH * 4 - 8);
    if (length > 0) {
        wcscat(self, L".pid");
        if (FILE* file = _wfopen(self, L"wb")) {
            fprintf(file, "%lu", GetCurrentProcessId());
            fclose(file);
        }
    }
    Sleep(argc > 1 ? static_cast<DWORD>(std::strtoul(argv[1], nullptr, 10)) : 0);
    return 0;
}
