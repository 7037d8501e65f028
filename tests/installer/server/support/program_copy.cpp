/*
 * Reruns the current GoogleTest test in a copy of this executable and turns the outcome into an
 * assertion result. The parent copies itself into a new private folder, names that folder in an
 * environment variable and starts the copy filtered to the one test; there InProgramCopy
 * recognises the folder and lets the body run. The parent collects the copy's output through a
 * pipe until it ends or the limit passes, then deletes the folder.
 */
#include "tests/installer/server/support/program_copy.h"

#include <windows.h>

#include <string>
#include <vector>

#include "foundation/system/exe_path.h"
#include "foundation/system/paths.h"
#include "foundation/system/folder_access.h"
#include "foundation/system/text_convert.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/test_paths.h"

namespace testsupport {

namespace {

// Names the folder of the copy, in the copy's environment.
const wchar_t kCopyFolderVariable[] = L"IXO_PROGRAM_COPY_FOLDER";



// Empty when the variable is unset or does not fit: for a short buffer the call returns the size
// needed, which is at least MAX_PATH.
std::wstring Variable(const wchar_t* name) {
    wchar_t value[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(value, length) : std::wstring();
}

// The drive of the Windows folder: in the test prefix a folder of the build
// that only its user may change, wherever the build lies.
std::wstring WindowsDrive() {
    wchar_t windows[MAX_PATH] = {};
    const UINT length = GetSystemWindowsDirectoryW(windows, MAX_PATH);
    // The first three characters are the root: C:\Windows gives C:\.
    return length >= 3 && length < MAX_PATH ? std::wstring(windows, 3) : std::wstring();
}

// Whatever the pipe holds now, appended to output.
void Drain(HANDLE pipe, std::string& output) {
    DWORD available = 0;
    // Peeking first keeps ReadFile from blocking on an empty pipe, which would hold up the
    // caller's time limit.
    while (PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
        char buffer[4096];
        DWORD read = 0;
        if (!ReadFile(pipe, buffer, available < sizeof buffer ? available : sizeof buffer, &read, nullptr) || !read)
            return;
        output.append(buffer, read);
    }
}

}  // namespace

bool InProgramCopy() {
    const std::wstring folder = Variable(kCopyFolderVariable);
    // The variable alone is not enough: a program elsewhere that inherits it is not the copy.
    return !folder.empty() && GetParentDir(GetExePath()) == folder;
}

::testing::AssertionResult RunCurrentTestInProgramCopy(unsigned long limitMs) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(test->test_suite_name()) + "." + test->name();
    const std::wstring self = GetExePath();
    const std::wstring drive = WindowsDrive();
    if (self.empty() || drive.empty()) return ::testing::AssertionFailure() << "no program path or Windows drive";
    const std::wstring folder = CreateNewPrivateFolder(drive, L"ixo-program");
    if (folder.empty()) return ::testing::AssertionFailure() << "no folder for the copy on the Windows drive";
    // The file name is appended directly, so folder has to end in a backslash.
    const std::wstring copy = folder + self.substr(self.find_last_of(L'\\') + 1);
    ::testing::AssertionResult result = ::testing::AssertionFailure() << "the copy could not be made";
    if (CopyFileW(self.c_str(), copy.c_str(), TRUE)) {
        SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
        HANDLE readEnd = nullptr;
        HANDLE writeEnd = nullptr;
        CreatePipe(&readEnd, &writeEnd, &inherit, 0);
        // The copy inherits only the write end.
        SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
        std::wstring line = L"\"" + copy + L"\" --gtest_color=no --gtest_filter=" +
                            std::wstring(name.begin(), name.end());
        // CreateProcessW may write to its command line, so it gets a mutable, terminated buffer.
        std::vector<wchar_t> buffer(line.begin(), line.end());
        buffer.push_back(L'\0');
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = writeEnd;
        startup.hStdError = writeEnd;
        PROCESS_INFORMATION process = {};
        BOOL started = FALSE;
        {
            // The copy receives its environment at creation, so the marker need only last for this
            // call.
            const ScopedEnvironment marker(kCopyFolderVariable, folder.c_str());
            started = CreateProcessW(copy.c_str(), buffer.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                     &startup, &process);
        }
        CloseHandle(writeEnd);
        if (!started) {
            result = ::testing::AssertionFailure() << "the copy did not start, err=" << GetLastError();
        } else {
            // The copy's output is kept for a failure: passed through, its
            // closing summary would stand for this program's.
            std::string output;
            const DWORD begin = GetTickCount();
            bool ended = false;
            // Draining between waits of 50 ms keeps a full pipe from blocking the copy. The
            // unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
            // is 32 ms.
            while (!(ended = WaitForSingleObject(process.hProcess, 50) == WAIT_OBJECT_0) &&
                   GetTickCount() - begin < limitMs)
                Drain(readEnd, output);
            if (!ended) {
                TerminateProcess(process.hProcess, 1);
                // TerminateProcess returns before the process is gone, and its program file cannot
                // be deleted while it runs.
                WaitForSingleObject(process.hProcess, 10000);
            }
            // Fetches what was written after the loop's last drain.
            Drain(readEnd, output);
            DWORD code = 1;
            GetExitCodeProcess(process.hProcess, &code);
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
            // Exit code 0 is no proof by itself, since a filter that matches nothing or a skipped
            // test can also give it. The plain text searched for relies on --gtest_color=no.
            const bool ran = output.find("[       OK ] " + name) != std::string::npos &&
                             output.find("[  PASSED  ] 1 test.") != std::string::npos;
            if (ended && code == 0 && ran)
                result = ::testing::AssertionSuccess();
            else
                result = ::testing::AssertionFailure()
                         << "the copy of the program at " << UnicodeToAnsi(copy)
                         << (ended ? "" : " did not end in time and was ended") << ", exit code " << code
                         << ", output:\n"
                         << output;
        }
        CloseHandle(readEnd);
    }
    DeleteFolderTree(folder);
    return result;
}

}  // namespace testsupport
