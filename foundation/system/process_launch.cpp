#include "foundation/system/process_launch.h"

#include <windows.h>
#include <shellapi.h>

#include <atomic>
#include <vector>

#include "foundation/log/simple_log.h"
#include "foundation/system/elevation.h"
#include "foundation/system/paths.h"
#include "foundation/system/text_convert.h"

namespace {

constexpr DWORD kAuxiliaryWaitMs = 20000;

std::atomic<RunExeStartObserver> g_startObserver{nullptr};

// Owns one kernel handle; invalid values of both kinds mean "none".
class ScopedHandle {
public:
    explicit ScopedHandle(HANDLE handle = nullptr) : m_handle(handle) {}
    ~ScopedHandle() { Reset(); }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;

    HANDLE Get() const { return m_handle; }
    bool Valid() const { return m_handle != nullptr && m_handle != INVALID_HANDLE_VALUE; }
    void Reset() {
        if (Valid()) CloseHandle(m_handle);
        m_handle = nullptr;
    }
    HANDLE Release() {
        HANDLE handle = m_handle;
        m_handle = nullptr;
        return handle;
    }

private:
    HANDLE m_handle;
};

// The real Windows version: RtlGetVersion is not subject to the manifest
// compatibility shims that make GetVersionEx report older versions.
bool GetWindowsMajorVersion(DWORD& major) {
    using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (!ntdll) return false;
    auto rtlGetVersion =
        reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
    if (!rtlGetVersion) return false;
    OSVERSIONINFOW info = {};
    info.dwOSVersionInfoSize = sizeof(info);
    if (rtlGetVersion(&info) != 0) return false;
    major = info.dwMajorVersion;
    return true;
}

// An unquoted program path with blanks is ambiguous to CreateProcess: for
// "C:\My Tools\check.exe" it would first try to start "C:\My.exe". The longest
// prefix ending at a blank (or the end) that names an existing file is taken as
// the program and quoted.
std::wstring QuoteProgramPath(const std::wstring& commandLine) {
    if (commandLine.empty() || commandLine[0] == L'"') return commandLine;
    size_t end = commandLine.size();
    for (;;) {
        std::wstring candidate = commandLine.substr(0, end);
        if (candidate.find(L' ') == std::wstring::npos) return commandLine;
        if (IsExistingFile(candidate)) return L"\"" + candidate + L"\"" + commandLine.substr(end);
        size_t blank = commandLine.rfind(L' ', end - 1);
        if (blank == std::wstring::npos || blank == 0) return commandLine;
        end = blank;
    }
}

// CreateProcessW with a copy of the command line, which the call may write
// into.
bool CreateProcessWithShow(const std::wstring& program, const std::wstring& commandLine,
                           const std::wstring& workingFolder, WORD show, BOOL inheritHandles, DWORD flags,
                           PROCESS_INFORMATION* process) {
    std::vector<wchar_t> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back(L'\0');
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = show;
    *process = PROCESS_INFORMATION{};
    return CreateProcessW(program.empty() ? nullptr : program.c_str(), buffer.data(), nullptr, nullptr,
                          inheritHandles, flags, nullptr, workingFolder.c_str(), &startup, process) != FALSE;
}

// The program file itself as the application name, never looked up through
// an association or the search path; its command line the quoted path, then
// the parameters as given. The process handle, or null with the system's
// error in GetLastError.
HANDLE CreateProgramProcess(const std::wstring& path, const std::wstring& params,
                            const std::wstring& workingFolder) {
    // Without an application name the command line's first part would be
    // looked up along the search path.
    if (path.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    const std::wstring commandLine = L"\"" + path + L"\"" + (params.empty() ? std::wstring() : L" " + params);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessWithShow(path, commandLine, workingFolder, SW_SHOWNORMAL, FALSE, 0, &process))
        return nullptr;
    ScopedHandle thread(process.hThread);
    return process.hProcess;
}

// The shell's verb for the program ("runas", "open" before Vista, whose shell
// has no such verb). The process handle, or null with the system's error in
// GetLastError.
HANDLE ShellStartProcess(const std::wstring& path, const std::wstring& params, const std::wstring& workingFolder) {
    DWORD major = 0;
    const wchar_t* verb = GetWindowsMajorVersion(major) && major >= 6 ? L"runas" : L"open";

    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = verb;
    info.lpFile = path.c_str();
    info.lpParameters = params.empty() ? nullptr : params.c_str();
    info.lpDirectory = workingFolder.c_str();
    info.nShow = SW_SHOWNORMAL;
    const BOOL started = ShellExecuteExW(&info);
    ScopedHandle process(info.hProcess);
    return started ? process.Release() : nullptr;
}

// Logs a working folder that a launch refuses.
bool CheckWorkingFolder(const char* caller, const std::wstring& folder) {
    if (IsFullFolderPath(folder)) return true;
    if (g_simpleLog) {
        g_simpleLog->Write(LOG_ERROR, "[ERROR] %s refused, working folder is not a full path! folder=[%s].", caller,
                           UnicodeToAnsi(folder).c_str());
    }
    return false;
}

}  // namespace

bool IsFullFolderPath(const std::wstring& folder) {
    // Only a drive path names one folder whatever the current drive and
    // folder are: "\x" and "C:x" depend on them, and a share's owner decides
    // who changes it.
    const wchar_t drive = folder.empty() ? L'\0' : static_cast<wchar_t>(folder[0] | 0x20);
    if (folder.size() < 3 || drive < L'a' || drive > L'z' || folder[1] != L':' || folder[2] != L'\\') return false;
    if (folder.find(L'/') != std::wstring::npos || folder.find(L'\0') != std::wstring::npos) return false;
    size_t start = 3;
    while (start < folder.size()) {
        size_t end = folder.find(L'\\', start);
        if (end == std::wstring::npos) end = folder.size();
        const std::wstring level = folder.substr(start, end - start);
        if (level.empty() || level == L"." || level == L"..") return false;
        start = end + 1;
    }
    return true;
}

int RunExe(const std::wstring& path, const std::wstring& params, const std::wstring& workingFolder, bool doNotHold) {
    if (g_simpleLog) {
        g_simpleLog->Write(LOG_INFO, "[INFO] RunExe: \n path=[%s] \n param=[%s] \n hide=[%d], block=[%d].",
                           UnicodeToAnsi(path).c_str(), UnicodeToAnsi(params).c_str(), 0, 1);
    }
    if (!CheckWorkingFolder("RunExe", workingFolder)) return -1;

    ScopedHandle heldFile(doNotHold ? nullptr
                                    : CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!doNotHold && !heldFile.Valid()) {
        DWORD error = GetLastError();
        if (g_simpleLog) g_simpleLog->Write(LOG_ERROR, "[ERROR] RunExe failed! err=[%d]", static_cast<int>(error));
        return -1;
    }

    // The shell looks up how to run even a program in the classes view that
    // merges the user's own classes (exefile, .exe), which the user's
    // unelevated programs write: an elevated run creates the program's
    // process itself.
    const RunExeStart start = IsRunningElevated() ? RunExeStart::CreatedProcess : RunExeStart::ShellVerb;
    if (RunExeStartObserver observer = g_startObserver.load()) observer(start, path);
    ScopedHandle process(start == RunExeStart::CreatedProcess ? CreateProgramProcess(path, params, workingFolder)
                                                              : ShellStartProcess(path, params, workingFolder));
    if (!process.Valid()) {
        DWORD error = GetLastError();
        if (g_simpleLog) g_simpleLog->Write(LOG_ERROR, "[ERROR] RunExe failed! err=[%d]", static_cast<int>(error));
        return -1;
    }

    WaitForSingleObject(process.Get(), INFINITE);
    DWORD exitCode = 0;
    int result = GetExitCodeProcess(process.Get(), &exitCode) ? static_cast<int>(exitCode) : -1;
    heldFile.Reset();
    process.Reset();
    if (g_simpleLog) g_simpleLog->Write(LOG_INFO, "[INFO] RunExe ret=[%d].", result);
    return result;
}

void SetRunExeStartObserver(RunExeStartObserver observer) {
    g_startObserver.store(observer);
}

bool CreateHiddenProcess(const std::wstring& program, const std::wstring& commandLine,
                         const std::wstring& workingFolder, PROCESS_INFORMATION* process) {
    return CreateProcessWithShow(program, commandLine, workingFolder, SW_HIDE, TRUE, CREATE_NO_WINDOW, process);
}

bool StartShownProcess(const std::wstring& program, const std::wstring& commandLine,
                       const std::wstring& workingFolder, int show) {
    if (!CheckWorkingFolder("StartShownProcess", workingFolder)) {
        SetLastError(ERROR_DIRECTORY);
        return false;
    }
    PROCESS_INFORMATION process = {};
    if (!CreateProcessWithShow(program, commandLine, workingFolder, static_cast<WORD>(show), FALSE, 0, &process))
        return false;
    ScopedHandle processHandle(process.hProcess);
    ScopedHandle threadHandle(process.hThread);
    return true;
}

bool RunProcessAndWait(const std::wstring& commandLine, const std::wstring& workingFolder) {
    if (!CheckWorkingFolder("RunProcessAndWait", workingFolder)) return false;
    std::wstring quoted = QuoteProgramPath(commandLine);
    PROCESS_INFORMATION process = {};
    if (!CreateHiddenProcess(std::wstring(), quoted, workingFolder, &process)) {
        DWORD error = GetLastError();
        if (g_simpleLog) {
            g_simpleLog->Write(LOG_ERROR, "[ERROR] RunProcessAndWait, create process failed, err=[%d], cmd=[%s].",
                               static_cast<int>(error), UnicodeToAnsi(quoted).c_str());
        }
        return false;
    }
    ScopedHandle processHandle(process.hProcess);
    ScopedHandle threadHandle(process.hThread);

    if (WaitForSingleObject(processHandle.Get(), kAuxiliaryWaitMs) == WAIT_TIMEOUT) {
        if (g_simpleLog) {
            g_simpleLog->Write(LOG_WARN, "[WARN] RunProcessAndWait, time-out, terminating cmd=[%s].",
                               UnicodeToAnsi(quoted).c_str());
        }
        TerminateProcess(processHandle.Get(), static_cast<UINT>(-1));
        // Termination is asynchronous; the exit code is final only once the
        // process has ended.
        WaitForSingleObject(processHandle.Get(), 5000);
    }

    DWORD exitCode = 1;
    if (!GetExitCodeProcess(processHandle.Get(), &exitCode)) return false;
    return exitCode == 0;
}
