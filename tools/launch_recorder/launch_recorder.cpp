// Stands in for the programs the installer hands pages and products to (the
// browsers, the started product): it appends its command line, as one UTF-8
// line, to "<its own path>.calls", so that a test copies it under the name
// it needs and reads what each copy was given. With the argument "--linger" it
// then stays running for up to two minutes, as a program that is in use.
#include <windows.h>

#include <string>

namespace {

const DWORD kLingerMs = 120000;

std::wstring OwnPath()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
        if (length == 0) return std::wstring();
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::string ToUtf8(const std::wstring& text)
{
    if (text.empty()) return std::string();
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string bytes(size > 0 ? size : 0, '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &bytes[0], size, nullptr,
                            nullptr);
    return bytes;
}

// One write of the whole line with append access, so that copies started at
// the same time never interleave their lines.
bool AppendLine(const std::wstring& path, const std::string& line)
{
    HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == line.size();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    const std::wstring commandLine = GetCommandLineW();
    const std::wstring own = OwnPath();
    if (own.empty() || !AppendLine(own + L".calls", ToUtf8(commandLine) + "\n")) return 1;
    if (commandLine.find(L" --linger") != std::wstring::npos) Sleep(kLingerMs);
    return 0;
}
