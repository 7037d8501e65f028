// Stands in for the .NET check program NFWCHK.exe in tests. The test chooses
// through the environment, which the installer's hidden start passes on:
//   IXO_CHECKER_EXIT_CODE  the exit code (0 when unset)
//   IXO_CHECKER_REPORT     a file that receives the program's own path on the
//                          first line, its working folder on the second;
//                          "config locked" when the configuration
//                          file beside it ("<own path>.config") cannot be
//                          opened for writing, else "config writable"; then
//                          that file's bytes, or "no config" when there is none
#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

std::wstring Environment(const wchar_t* name)
{
    wchar_t value[1024];
    const DWORD length = GetEnvironmentVariableW(name, value, 1024);
    return length > 0 && length < 1024 ? std::wstring(value, length) : std::wstring();
}

bool ReadWholeFile(const std::wstring& path, std::string& bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) bytes.append(buffer, read);
    CloseHandle(file);
    return true;
}

void WriteReport(const std::wstring& reportPath)
{
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring selfPath(self, length);
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, selfPath.c_str(), static_cast<int>(selfPath.size()), nullptr,
                                          0, nullptr, nullptr);
    std::string report(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, selfPath.c_str(), static_cast<int>(selfPath.size()), &report[0], bytes, nullptr,
                        nullptr);
    report += "\n";
    wchar_t folder[MAX_PATH] = {};
    const DWORD folderLength = GetCurrentDirectoryW(MAX_PATH, folder);
    const std::wstring working(folder, folderLength < MAX_PATH ? folderLength : 0);
    const int folderBytes = WideCharToMultiByte(CP_UTF8, 0, working.c_str(), static_cast<int>(working.size()),
                                                nullptr, 0, nullptr, nullptr);
    std::string folderText(static_cast<size_t>(folderBytes > 0 ? folderBytes : 0), '\0');
    if (folderBytes > 0)
        WideCharToMultiByte(CP_UTF8, 0, working.c_str(), static_cast<int>(working.size()), &folderText[0],
                            folderBytes, nullptr, nullptr);
    report += folderText + "\n";
    HANDLE writer = CreateFileW((selfPath + L".config").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    report += writer == INVALID_HANDLE_VALUE ? "config locked\n" : "config writable\n";
    if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
    std::string config;
    report += ReadWholeFile(selfPath + L".config", config) ? config : std::string("no config\n");

    HANDLE file = CreateFileW(reportPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, report.data(), static_cast<DWORD>(report.size()), &written, nullptr);
    CloseHandle(file);
}

} // namespace

int wmain()
{
    const std::wstring reportPath = Environment(L"IXO_CHECKER_REPORT");
    if (!reportPath.empty()) WriteReport(reportPath);
    return static_cast<int>(std::wcstol(Environment(L"IXO_CHECKER_EXIT_CODE").c_str(), nullptr, 0));
}
