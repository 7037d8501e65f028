// Finding and ending the running copies of a program, against
// lingering copies of the launch recorder that the test starts itself. Only
// ids of those copies are ever handed to TerminateAllRunningProcesses.
#include "installer/running_processes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/system/text_convert.h"
#include "tests/services/support/web_services.h"
#include "tests/support/test_paths.h"

namespace {

class RunningProcessesTest : public ::testing::Test {
protected:
    ~RunningProcessesTest() override
    {
        // Whatever a failed test left running: only the test's own children.
        for (const PROCESS_INFORMATION& child : m_children) {
            if (WaitForSingleObject(child.hProcess, 0) == WAIT_TIMEOUT && TerminateProcess(child.hProcess, 1))
                WaitForSingleObject(child.hProcess, 5000);  // before the scratch folder goes
            CloseHandle(child.hProcess);
        }
    }

    // Starts a copy of the recorder at the scratch folder's relative path,
    // lingering, and waits until it runs; its process id.
    DWORD Start(const std::wstring& relativePath)
    {
        const std::wstring path = m_dir.File(relativePath);
        CreateDirectoryW(path.substr(0, path.rfind(L'\\')).c_str(), nullptr);
        EXPECT_TRUE(CopyFileW(testsupport::WinePath(IXO_LAUNCH_RECORDER).c_str(), path.c_str(), FALSE));
        std::wstring commandLine = L"\"" + path + L"\" --linger";
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION child = {};
        if (!CreateProcessW(path.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &child)) {
            ADD_FAILURE() << "cannot start " << UnicodeToAnsi(path) << ": " << GetLastError();
            return 0;
        }
        CloseHandle(child.hThread);
        m_children.push_back(child);
        // The recorder writes its call first, then lingers.
        for (int waited = 0; testsupport::ReadFileBytes(path + L".calls").empty() && waited < 20000; waited += 20)
            Sleep(20);
        EXPECT_EQ(WaitForSingleObject(child.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));
        return child.dwProcessId;
    }

    HANDLE Handle(DWORD id) const
    {
        for (const PROCESS_INFORMATION& child : m_children)
            if (child.dwProcessId == id) return child.hProcess;
        return nullptr;
    }

    static std::vector<DWORD> Sorted(std::vector<DWORD> ids)
    {
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    std::vector<DWORD> Found(const std::wstring& path, bool expectedResult)
    {
        std::vector<DWORD> ids = {4242};  // cleared first
        EXPECT_EQ(GetRunningProcesses(path, ids), expectedResult) << UnicodeToAnsi(path);
        return Sorted(ids);
    }

    testsupport::ScratchDir m_dir;
    std::vector<PROCESS_INFORMATION> m_children;
};

TEST_F(RunningProcessesTest, FindsEveryOtherProcessWhosePathContainsTheGivenText)
{
    const DWORD product = Start(L"app\\Quillory.exe");
    const DWORD helper = Start(L"app\\QuilloryHelper.exe");
    const DWORD elsewhere = Start(L"other\\Quillory.exe");

    EXPECT_EQ(Found(m_dir.File(L"app\\Quillory.exe"), true), Sorted({product}));
    // A longer path with the same beginning counts.
    EXPECT_EQ(Found(m_dir.File(L"app\\Quillory"), true), Sorted({product, helper}));
    EXPECT_EQ(Found(m_dir.Path(), true), Sorted({product, helper, elsewhere}));
    EXPECT_EQ(Found(m_dir.File(L"app\\Quillory2.exe"), false), std::vector<DWORD>());
    // Every path contains the empty text, yet it names no program.
    EXPECT_EQ(Found(L"", false), std::vector<DWORD>());

    // The own process is left out.
    wchar_t own[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameW(nullptr, own, MAX_PATH), 0u);
    const std::vector<DWORD> ids = Found(own, false);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), GetCurrentProcessId()), 0);
}

TEST_F(RunningProcessesTest, TerminatesTheFoundProcessesAndWaitsForThemWithinTheBound)
{
    const DWORD product = Start(L"app\\Quillory.exe");
    const DWORD helper = Start(L"app\\QuilloryHelper.exe");
    const DWORD elsewhere = Start(L"other\\Quillory.exe");

    std::vector<DWORD> ids;
    ASSERT_TRUE(GetRunningProcesses(m_dir.File(L"app\\Quillory"), ids));
    ASSERT_EQ(Sorted(ids), Sorted({product, helper}));  // never any other process

    testsupport::CapturedLog log;
    // The wait is bounded at 5 s; the bound here only tells that bounded wait
    // from a hang, with room for a busy machine's work around it.
    const ULONGLONG start = GetTickCount64();
    TerminateAllRunningProcesses(ids);
    EXPECT_LT(GetTickCount64() - start, 5000u + 25000u) << "the wait for the ended processes outlasted its bound";

    for (DWORD id : {product, helper}) {
        ASSERT_EQ(WaitForSingleObject(Handle(id), 0), static_cast<DWORD>(WAIT_OBJECT_0)) << id;
        DWORD exitCode = 1;
        EXPECT_TRUE(GetExitCodeProcess(Handle(id), &exitCode));
        EXPECT_EQ(exitCode, 0u);
        EXPECT_TRUE(log.Contains("[INFO] TerminateAllRunningProcesses: terminated PID=[" + std::to_string(id) + "]."));
    }
    EXPECT_EQ(WaitForSingleObject(Handle(elsewhere), 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_FALSE(GetRunningProcesses(m_dir.File(L"app\\"), ids));
}

}  // namespace
