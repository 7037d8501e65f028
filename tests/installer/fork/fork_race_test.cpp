// The race of whoever may rename files in the folder the installer was
// started from (a user's downloads folder, with the program elevated): once
// the process exists, the running program is renamed and another program put
// at its name before the installer holds its own file. The fork must never
// start that program; an untouched start still forks.
//
// A copy of this test program plays the installer: started as a child, it
// waits for the go before it holds its file, then forks through the product's
// own code. Its fork, a copy of it again, records its command line beside
// itself as the launch recorder does, which is what is put at the name.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/log/simple_log.h"
#include "foundation/system/exe_path.h"
#include "foundation/system/own_program_file.h"
#include "installer/fork_instance.h"
#include "installer/ixo_mgr.h"
#include "tests/app/startup/self_child.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/test_paths.h"
#include "tests/support/wait_until.h"

namespace forkrace {

const wchar_t kChildMode[] = L"fork-race";
const wchar_t kModeVariable[] = L"IXO_STARTUP_CHILD";
// The name of the event the child waits for before it holds its file.
const wchar_t kGoVariable[] = L"IXO_FORK_RACE_GO";
// Bounds for a machine four times slower than a busy one.
const DWORD kChildLimitMs = 180000;
const DWORD kForkLimitMs = 120000;

std::wstring EnvironmentValue(const wchar_t* name)
{
    wchar_t value[128] = {};
    const DWORD length = GetEnvironmentVariableW(name, value, 128);
    return length > 0 && length < 128 ? std::wstring(value, length) : std::wstring();
}

std::string Utf8(const std::wstring& text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string bytes(size > 0 ? size : 0, '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &bytes[0], size, nullptr,
                            nullptr);
    return bytes;
}

// The child's part: the installer's start-up as far as the fork.
void ForkAfterTheGo()
{
    const HANDLE go = OpenEventW(SYNCHRONIZE, FALSE, EnvironmentValue(kGoVariable).c_str());
    ASSERT_NE(go, nullptr);
    ASSERT_EQ(WaitForSingleObject(go, kChildLimitMs), WAIT_OBJECT_0);
    CloseHandle(go);

    simpleLog log(Utf8(GetExePath() + L".log"));
    log.SetRotate(0);
    g_simpleLog = &log;
    simpleLog::Log();
    if (!HoldOwnProgramFile())
        log.Write(LOG_WARN, "[WARN] own program file not held: %s.", OwnProgramFileProblem().c_str());
    IxoMgr mgr{DownloadManagerFactory()};
    mgr.hasForkDependents = true;
    mgr.UpdateRunConfig([](RunConfig& config) { config.AgreeExtInstall = L"1"; });
    SetForkProcessLauncher(nullptr);
    mgr.ForkInstallDependent();
    g_simpleLog = nullptr;
}

TEST(ForkRaceChild, ForksAfterTheGo)
{
    if (startuptest::ChildMode() != kChildMode) GTEST_SKIP() << "runs as a child of ForkRace";
    const std::wstring commandLine = GetCommandLineW();
    if (commandLine.find(L"OnlyForkInstallDependent=1") == std::wstring::npos) {
        ForkAfterTheGo();
        return;
    }
    // Started as the fork instance.
    ASSERT_TRUE(testsupport::WriteFileBytes(GetExePath() + L".calls", Utf8(commandLine) + "\n"));
}

struct Child {
    HANDLE process = nullptr;
    ~Child()
    {
        if (!process) return;
        if (WaitForSingleObject(process, 0) == WAIT_TIMEOUT) TerminateProcess(process, 1);
        CloseHandle(process);
    }
};

TEST(ForkRace, AProgramPutAtTheNameBeforeTheHoldNeverStartsAnUntouchedStartForks)
{
    struct Case {
        const char* name;
        bool planted;
    };
    const Case cases[] = {{"planted", true}, {"untouched", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScratchDir dir;
        const std::wstring program = dir.File(L"QuilloryInstaller.exe");
        ASSERT_TRUE(CopyFileW(GetExePath().c_str(), program.c_str(), FALSE));
        const std::wstring goName = L"Local\\ixo-fork-race-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                    std::to_wstring(GetTickCount()) + (c.planted ? L"-planted" : L"-untouched");
        const HANDLE go = CreateEventW(nullptr, TRUE, FALSE, goName.c_str());
        ASSERT_NE(go, nullptr);

        Child child;
        {
            testsupport::ScopedEnvironment mode(kModeVariable, kChildMode);
            testsupport::ScopedEnvironment filter(L"GTEST_FILTER", L"ForkRaceChild.*");
            testsupport::ScopedEnvironment goVariable(kGoVariable, goName.c_str());
            std::wstring line = L"\"" + program + L"\"";
            std::vector<wchar_t> buffer(line.begin(), line.end());
            buffer.push_back(L'\0');
            STARTUPINFOW startup = {};
            startup.cb = sizeof(startup);
            PROCESS_INFORMATION process = {};
            ASSERT_TRUE(CreateProcessW(program.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                       &startup, &process))
                << GetLastError();
            CloseHandle(process.hThread);
            child.process = process.hProcess;
        }
        if (c.planted) {
            // The running program is moved aside and another put at its name.
            ASSERT_TRUE(MoveFileW(program.c_str(), (program + L".moved").c_str())) << GetLastError();
            ASSERT_TRUE(CopyFileW(testsupport::WinePath(IXO_LAUNCH_RECORDER).c_str(), program.c_str(), TRUE)) << GetLastError();
        }
        SetEvent(go);
        ASSERT_EQ(WaitForSingleObject(child.process, kChildLimitMs), WAIT_OBJECT_0);
        DWORD exitCode = 1;
        GetExitCodeProcess(child.process, &exitCode);
        CloseHandle(go);
        const std::string log = testsupport::ReadFileBytes(program + L".log");
        EXPECT_EQ(exitCode, 0u) << log;

        const std::wstring calls = program + L".calls";
        if (c.planted) {
            EXPECT_NE(log.find("[ERROR] Fork install dependent, reason=[the file at the program's path is not the "
                               "running program: "),
                      std::string::npos)
                << log;
            EXPECT_NE(log.find("[ERROR] Fork install dependent, the program's own file is not held or was replaced: "
                               "no fork started."),
                      std::string::npos)
                << log;
            EXPECT_EQ(log.find("[INFO] Fork install dependent:"), std::string::npos) << log;
            EXPECT_EQ(GetFileAttributesW(calls.c_str()), INVALID_FILE_ATTRIBUTES) << "the planted program started";
        } else {
            EXPECT_EQ(log.find("own program file not held"), std::string::npos) << log;
            EXPECT_TRUE(testsupport::WaitUntil(
                [&] { return testsupport::ReadFileBytes(calls).find("\"OnlyForkInstallDependent=1\"") != std::string::npos; },
                kForkLimitMs))
                << log;
            EXPECT_EQ(testsupport::ReadFileBytes(calls).rfind(Utf8(L"\"" + program + L"\" "), 0), 0u)
                << testsupport::ReadFileBytes(calls);
        }
    }
}

}  // namespace forkrace
