/*
 * Runs the current executable again as a child and waits for it within a limit. The mode travels
 * in an environment variable, set in this process while RunChild runs and inherited by the child,
 * where ChildMode reads it. The variable belongs to the whole process, so two calls at once would
 * mix their modes.
 */
#include "tests/app/startup/self_child.h"

#include <vector>

#include "tests/support/scoped_environment.h"

namespace startuptest {

namespace {

const wchar_t kModeVariable[] = L"IXO_STARTUP_CHILD";

}  // namespace

std::wstring SelfPath() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    // A path that fills the buffer was cut short, so it gives an empty string instead of a wrong
    // path.
    return std::wstring(path, length < MAX_PATH ? length : 0);
}

std::wstring ChildMode() {
    wchar_t mode[64] = {};
    const DWORD length = GetEnvironmentVariableW(kModeVariable, mode, 64);
    return length > 0 && length < 64 ? std::wstring(mode, length) : std::wstring();
}

ChildRun RunChild(const std::wstring& mode, const std::wstring& filter, const std::wstring& arguments,
                  DWORD limitMs) {
    ChildRun run;
    const std::wstring self = SelfPath();
    std::wstring line = L"\"" + self + L"\" --gtest_filter=" + filter + L" " + arguments;
    // CreateProcessW may write into the command line, so it gets a writable, terminated copy.
    std::vector<wchar_t> buffer(line.begin(), line.end());
    buffer.push_back(L'\0');
    testsupport::ScopedEnvironment childMode(kModeVariable, mode.c_str());
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    run.started = CreateProcessW(self.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                 &process) != FALSE;
    if (!run.started) return run;
    run.ended = WaitForSingleObject(process.hProcess, limitMs) == WAIT_OBJECT_0;
    if (!run.ended) {
        TerminateProcess(process.hProcess, 1);
        // TerminateProcess returns before the process is gone; without this wait the exit code
        // could still read as STILL_ACTIVE.
        WaitForSingleObject(process.hProcess, 5000);
    }
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return run;
}

}  // namespace startuptest
