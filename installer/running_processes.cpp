#include "installer/running_processes.h"

#include <tlhelp32.h>

#include <algorithm>

#include "foundation/log/simple_log.h"
#include "foundation/system/text_convert.h"

namespace {

const DWORD kTerminateWaitMs = 5000;

// Owns one kernel handle; both invalid values mean "none".
class ScopedHandle {
public:
    explicit ScopedHandle(HANDLE handle = nullptr) : m_handle(handle) {}
    ~ScopedHandle()
    {
        if (Valid()) CloseHandle(m_handle);
    }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;
    HANDLE Get() const { return m_handle; }
    bool Valid() const { return m_handle != nullptr && m_handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_handle;
};

// The program path of the process; "" when it cannot be opened or read. The
// limited query right and the image name also answer for a 64-bit process
// asked by the 32-bit program, where reading its module list fails.
std::wstring ProcessImagePath(DWORD id)
{
    ScopedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
    if (!process.Valid()) return std::wstring();
    wchar_t path[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    if (!QueryFullProcessImageNameW(process.Get(), 0, path, &size)) return std::wstring();
    return std::wstring(path, size);
}

}  // namespace

bool GetRunningProcesses(const std::wstring& exePath, std::vector<DWORD>& ids)
{
    if (g_simpleLog)
        g_simpleLog->Write(LOG_INFO, "[INFO] GetRunningProcesses, exePath=[%s]", UnicodeToAnsi(exePath).c_str());
    ids.clear();
    // Every path contains the empty text: without this, every process of the
    // machine would be taken for the product and ended.
    if (exePath.empty()) {
        if (g_simpleLog) g_simpleLog->Write(LOG_WARN, "[WARN] GetRunningProcesses, empty path matches nothing.");
        return false;
    }

    ScopedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.Valid()) {
        if (g_simpleLog)
            g_simpleLog->Write(LOG_ERROR, "[ERROR] GetRunningProcesses, snapshot failed, error=[%d].",
                               static_cast<int>(GetLastError()));
        return false;
    }
    const DWORD self = GetCurrentProcessId();
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more; more = Process32NextW(snapshot.Get(), &entry)) {
        if (entry.th32ProcessID == self) continue;
        const std::wstring path = ProcessImagePath(entry.th32ProcessID);
        if (path.empty() || path.find(exePath) == std::wstring::npos) continue;
        if (g_simpleLog)
            g_simpleLog->Write(LOG_INFO, "[INFO] GetRunningProcesses, found PID=[%d], path=[%s]",
                               static_cast<int>(entry.th32ProcessID), UnicodeToAnsi(path).c_str());
        ids.push_back(entry.th32ProcessID);
    }
    if (g_simpleLog)
        g_simpleLog->Write(LOG_INFO, "[INFO] GetRunningProcesses, found [%d] matching processes.",
                           static_cast<int>(ids.size()));
    return !ids.empty();
}

void TerminateAllRunningProcesses(const std::vector<DWORD>& ids)
{
    std::vector<HANDLE> ended;
    for (DWORD id : ids) {
        HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id);
        if (!process) {
            if (g_simpleLog)
                g_simpleLog->Write(LOG_ERROR, "[ERROR] TerminateAllRunningProcesses: failed to open PID=[%d], error=[%d].",
                                   static_cast<int>(id), static_cast<int>(GetLastError()));
            continue;
        }
        if (TerminateProcess(process, 0)) {
            if (g_simpleLog)
                g_simpleLog->Write(LOG_INFO, "[INFO] TerminateAllRunningProcesses: terminated PID=[%d].",
                                   static_cast<int>(id));
            ended.push_back(process);
        } else {
            if (g_simpleLog)
                g_simpleLog->Write(LOG_ERROR,
                                   "[ERROR] TerminateAllRunningProcesses: failed to terminate PID=[%d], error=[%d].",
                                   static_cast<int>(id), static_cast<int>(GetLastError()));
            CloseHandle(process);
        }
    }

    // One wait takes at most MAXIMUM_WAIT_OBJECTS handles: wait group by
    // group, all groups within the one time limit.
    const ULONGLONG deadline = GetTickCount64() + kTerminateWaitMs;
    for (size_t first = 0; first < ended.size(); first += MAXIMUM_WAIT_OBJECTS) {
        const DWORD count = static_cast<DWORD>(std::min<size_t>(MAXIMUM_WAIT_OBJECTS, ended.size() - first));
        const ULONGLONG now = GetTickCount64();
        const DWORD wait = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
        WaitForMultipleObjects(count, ended.data() + first, TRUE, wait);
    }
    for (HANDLE process : ended) CloseHandle(process);
}
