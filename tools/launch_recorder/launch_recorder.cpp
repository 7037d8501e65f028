// Stands in for the programs the installer hands pages and products to (the
// browsers, the started product): it appends its command line, as one UTF-8
// line, to "<its own path>.calls", so that a test copies it under the name
// it needs and reads what each copy was given. How it was started goes, one
// line per start, to "<its own path>.starts": the id of the process that
// started it, a tab, and the working folder it was given. With the argument
// "--linger" it then stays running for up to two minutes, as a program that
// is in use.
#include <windows.h>
#include <tlhelp32.h>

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

// The id of the process that created this one; 0 when it cannot be read.
DWORD ParentProcessId()
{
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    const DWORD self = GetCurrentProcessId();
    DWORD parent = 0;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == self) {
            parent = entry.th32ParentProcessID;
            break;
        }
    }
    CloseHandle(snapshot);
    return parent;
}

std::wstring WorkingFolder()
{
    const DWORD length = GetCurrentDirectoryW(0, nullptr);
    if (length == 0) return std::wstring();
    std::wstring folder(length, L'\0');
    const DWORD written = GetCurrentDirectoryW(length, &folder[0]);
    folder.resize(written < length ? written : 0);
    return folder;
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
    if (own.empty()) return 1;
    const std::string start = std::to_string(ParentProcessId()) + "\t" + ToUtf8(WorkingFolder()) + "\n";
    if (!AppendLine(own + L".starts", start) || !AppendLine(own + L".calls", ToUtf8(commandLine) + "\n")) return 1;
    if (commandLine.find(L" --linger") != std::wstring::npos) Sleep(kLingerMs);
    return 0;
}
