// The races of whoever may change the road to the installer (a user's
// downloads folder, with the program elevated). Before the hold: the running
// program is renamed and another program put at its name. After it: the
// folder the program was started from is a link, re-pointed continuously
// between the program's folder and one holding another program while forks
// are due. The fork must never start that other program; real forks still
// start, from a copy of the proven program, in the system folder, and the
// copy goes when the fork ends.
//
// A copy of this test program plays the installer: started as a child, it
// forks through the product's own code. Its fork, a copy of it again,
// records its command line, working folder and path in a folder the test
// names. The launch recorder plays the other program (it records beside
// itself).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/log/simple_log.h"
#include "foundation/system/exe_path.h"
#include "foundation/system/own_program_file.h"
#include "foundation/system/system_programs.h"
#include "installer/fork_instance.h"
#include "installer/fork_program_copy.h"
#include "installer/ixo_mgr.h"
#include "tests/app/startup/self_child.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/test_paths.h"
#include "tests/support/unix_links.h"
#include "tests/support/wait_until.h"

namespace forkrace {

// The child forks once after the go; a started fork records.
const wchar_t kChildMode[] = L"fork-race";
// The child holds its file, says so, and forks kFlipForks times after the go.
const wchar_t kFlipMode[] = L"fork-flip";
const wchar_t kModeVariable[] = L"IXO_STARTUP_CHILD";
// The names of the events the child waits for and sets.
const wchar_t kGoVariable[] = L"IXO_FORK_RACE_GO";
const wchar_t kReadyVariable[] = L"IXO_FORK_RACE_READY";
// The folder where the forks record their starts.
const wchar_t kRecordVariable[] = L"IXO_FORK_RACE_RECORD";
const int kFlipForks = 16;
// Bounds for a machine four times slower than a busy one.
const DWORD kChildLimitMs = 300000;
const DWORD kForkLimitMs = 240000;

std::wstring EnvironmentValue(const wchar_t* name)
{
    std::vector<wchar_t> value(32768);
    const DWORD length = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
    return length > 0 && length < value.size() ? std::wstring(value.data(), length) : std::wstring();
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

bool PathExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The last bytes of a program file, in hexadecimal: past the sections, where
// a change leaves the running program as it is.
std::string TailOf(const std::wstring& program)
{
    const std::string bytes = testsupport::ReadFileBytes(program);
    const size_t length = bytes.size() < 16 ? bytes.size() : 16;
    std::string hex;
    for (size_t at = bytes.size() - length; at < bytes.size(); ++at) {
        char pair[3];
        snprintf(pair, sizeof(pair), "%02x", static_cast<unsigned char>(bytes[at]));
        hex += pair;
    }
    return hex;
}

// The fork's part: its command line, working folder, own path and the tail
// of its own file, a line each, in a file of its own, which appears whole
// under its final name.
void RecordFork()
{
    wchar_t folder[MAX_PATH] = {};
    const DWORD length = GetCurrentDirectoryW(MAX_PATH, folder);
    const std::wstring record =
        EnvironmentValue(kRecordVariable) + L"fork-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
    ASSERT_TRUE(testsupport::WriteFileBytes(record + L".part", Utf8(GetCommandLineW()) + "\n" +
                                                                   Utf8(std::wstring(folder, length)) + "\n" +
                                                                   Utf8(GetExePath()) + "\n" +
                                                                   TailOf(GetExePath()) + "\n"));
    ASSERT_TRUE(MoveFileW((record + L".part").c_str(), record.c_str()));
}

struct ForkRecord {
    std::string commandLine;
    std::string workingFolder;
    std::string program;
    std::string tail;
};

std::vector<ForkRecord> ReadForkRecords(const std::wstring& folder)
{
    std::vector<ForkRecord> records;
    WIN32_FIND_DATAW entry = {};
    const HANDLE find = FindFirstFileW((folder + L"fork-*.txt").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return records;
    do {
        const std::string text = testsupport::ReadFileBytes(folder + entry.cFileName);
        ForkRecord record;
        const size_t first = text.find('\n');
        const size_t second = text.find('\n', first + 1);
        const size_t third = text.find('\n', second + 1);
        const size_t fourth = text.find('\n', third + 1);
        if (fourth == std::string::npos) continue;
        record.commandLine = text.substr(0, first);
        record.workingFolder = text.substr(first + 1, second - first - 1);
        record.program = text.substr(second + 1, third - second - 1);
        record.tail = text.substr(third + 1, fourth - third - 1);
        records.push_back(record);
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return records;
}

// The folder a recorded program's copy lies in, as a wide path.
std::wstring CopyFolderOf(const ForkRecord& record)
{
    const std::string folder = record.program.substr(0, record.program.find_last_of('\\') + 1);
    return std::wstring(folder.begin(), folder.end());
}

// The installer's start-up as far as the fork: the program log beside the
// records, the program's own file held, a manager with a fork dependent and
// the agreement, and the real launcher.
class ChildInstaller {
public:
    ChildInstaller() : m_log(Utf8(EnvironmentValue(kRecordVariable) + L"child.log"))
    {
        m_log.SetRotate(0);
        g_simpleLog = &m_log;
        simpleLog::Log();
        m_mgr.hasForkDependents = true;
        m_mgr.UpdateRunConfig([](RunConfig& config) { config.AgreeExtInstall = L"1"; });
        SetForkProcessLauncher(nullptr);
    }
    ~ChildInstaller() { g_simpleLog = nullptr; }
    void Hold()
    {
        if (!HoldOwnProgramFile())
            m_log.Write(LOG_WARN, "[WARN] own program file not held: %s.", OwnProgramFileProblem().c_str());
    }
    bool Fork() { return m_mgr.ForkInstallDependent(); }

private:
    simpleLog m_log;
    IxoMgr m_mgr{DownloadManagerFactory()};
};

void WaitForEvent(const wchar_t* variable)
{
    const HANDLE event = OpenEventW(SYNCHRONIZE, FALSE, EnvironmentValue(variable).c_str());
    ASSERT_NE(event, nullptr);
    ASSERT_EQ(WaitForSingleObject(event, kChildLimitMs), WAIT_OBJECT_0);
    CloseHandle(event);
}

void SignalEvent(const wchar_t* variable)
{
    const HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, EnvironmentValue(variable).c_str());
    ASSERT_NE(event, nullptr);
    SetEvent(event);
    CloseHandle(event);
}

TEST(ForkRaceChild, ForksAfterTheGo)
{
    const std::wstring mode = startuptest::ChildMode();
    if (mode != kChildMode && mode != kFlipMode) GTEST_SKIP() << "runs as a child of ForkRace";
    if (std::wstring(GetCommandLineW()).find(L"OnlyForkInstallDependent=1") != std::wstring::npos) {
        RecordFork();
        return;
    }
    if (mode == kChildMode) {
        WaitForEvent(kGoVariable);
        ChildInstaller installer;
        installer.Hold();
        installer.Fork();
        return;
    }
    // Held and proven while the road still leads to the program.
    ChildInstaller installer;
    installer.Hold();
    ASSERT_TRUE(ProveOwnProgramFile()) << OwnProgramFileProblem();
    SignalEvent(kReadyVariable);
    WaitForEvent(kGoVariable);
    int started = 0;
    for (int fork = 0; fork < kFlipForks; ++fork) started += installer.Fork() ? 1 : 0;
    EXPECT_EQ(started, kFlipForks);
    // The copies are removed by this process when their forks end: it lives
    // until they are gone.
    const std::wstring records = EnvironmentValue(kRecordVariable);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return ReadForkRecords(records).size() >= size_t(started); },
                                       kForkLimitMs));
    const std::vector<ForkRecord> forks = ReadForkRecords(records);
    EXPECT_TRUE(testsupport::WaitUntil(
        [&] {
            for (const ForkRecord& record : forks)
                if (PathExists(CopyFolderOf(record))) return false;
            return true;
        },
        kForkLimitMs));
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

struct Event {
    std::wstring name;
    HANDLE handle = nullptr;
    explicit Event(const wchar_t* what)
        : name(L"Local\\ixo-fork-race-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
               std::to_wstring(GetTickCount()) + L"-" + what),
          handle(CreateEventW(nullptr, TRUE, FALSE, name.c_str()))
    {
    }
    ~Event()
    {
        if (handle) CloseHandle(handle);
    }
};

// Starts program as a child in the given mode, in workingFolder, with the
// events and the record folder named in its environment.
bool StartChild(Child& child, const std::wstring& program, const wchar_t* mode, const Event& go, const Event* ready,
                const std::wstring& records, const std::wstring& workingFolder)
{
    testsupport::ScopedEnvironment modeVariable(kModeVariable, mode);
    testsupport::ScopedEnvironment filter(L"GTEST_FILTER", L"ForkRaceChild.*");
    testsupport::ScopedEnvironment goVariable(kGoVariable, go.name.c_str());
    testsupport::ScopedEnvironment readyVariable(kReadyVariable, ready ? ready->name.c_str() : L"");
    testsupport::ScopedEnvironment recordVariable(kRecordVariable, records.c_str());
    std::wstring line = L"\"" + program + L"\"";
    std::vector<wchar_t> buffer(line.begin(), line.end());
    buffer.push_back(L'\0');
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(program.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, workingFolder.c_str(),
                        &startup, &process))
        return false;
    CloseHandle(process.hThread);
    child.process = process.hProcess;
    return true;
}

DWORD ExitCodeAfterEnd(const Child& child)
{
    if (WaitForSingleObject(child.process, kChildLimitMs) != WAIT_OBJECT_0) return STILL_ACTIVE;
    DWORD exitCode = 1;
    GetExitCodeProcess(child.process, &exitCode);
    return exitCode;
}

std::string Lower(std::string text)
{
    for (char& c : text) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return text;
}

// A fork started from a copy of the program under the Windows folder's
// Temp, in the system folder, with the fork's arguments.
void ExpectRealFork(const ForkRecord& record)
{
    const std::string copyPrefix = Utf8(ForkCopyParent() + kForkCopyPrefix);
    EXPECT_EQ(Lower(record.program).rfind(Lower(copyPrefix), 0), 0u) << record.program;
    EXPECT_EQ(record.commandLine.rfind("\"" + record.program + "\" \"OnlyForkInstallDependent=1\" ", 0), 0u)
        << record.commandLine;
    std::string system = Utf8(SystemFolder());
    std::string working = record.workingFolder;
    while (!system.empty() && system.back() == '\\') system.pop_back();
    while (!working.empty() && working.back() == '\\') working.pop_back();
    EXPECT_EQ(Lower(working), Lower(system)) << "the fork's working folder";
}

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
        const std::wstring records = dir.File(L"records\\");
        ASSERT_TRUE(CreateDirectoryW(records.c_str(), nullptr));
        ASSERT_TRUE(CopyFileW(GetExePath().c_str(), program.c_str(), FALSE));
        Event go(c.planted ? L"planted" : L"untouched");
        ASSERT_NE(go.handle, nullptr);

        // The child works in the folder it was started from: the fork must
        // not.
        Child child;
        ASSERT_TRUE(StartChild(child, program, kChildMode, go, nullptr, records, dir.Path())) << GetLastError();
        if (c.planted) {
            // The running program is moved aside and another put at its name.
            ASSERT_TRUE(MoveFileW(program.c_str(), (program + L".moved").c_str())) << GetLastError();
            ASSERT_TRUE(CopyFileW(testsupport::WinePath(IXO_LAUNCH_RECORDER).c_str(), program.c_str(), TRUE))
                << GetLastError();
        }
        SetEvent(go.handle);
        const DWORD exitCode = ExitCodeAfterEnd(child);
        const std::string log = testsupport::ReadFileBytes(records + L"child.log");
        EXPECT_EQ(exitCode, 0u) << log;

        if (c.planted) {
            EXPECT_NE(log.find("[ERROR] Fork install dependent, no fork started: reason=[the program's own file is "
                               "not held or was replaced: the file at the program's path is not the running "
                               "program: "),
                      std::string::npos)
                << log;
            EXPECT_EQ(log.find("[INFO] Fork install dependent:"), std::string::npos) << log;
            EXPECT_FALSE(PathExists(program + L".calls")) << "the planted program started";
        } else {
            EXPECT_EQ(log.find("own program file not held"), std::string::npos) << log;
            EXPECT_TRUE(testsupport::WaitUntil([&] { return !ReadForkRecords(records).empty(); }, kForkLimitMs))
                << log;
            const std::vector<ForkRecord> forks = ReadForkRecords(records);
            ASSERT_EQ(forks.size(), 1u);
            ExpectRealFork(forks[0]);
            EXPECT_NE(log.find(" \"" + forks[0].program + "\" \"OnlyForkInstallDependent=1\""), std::string::npos)
                << log;
        }
    }
}

// The folder the installer was started from is a link, re-pointed
// continuously between the program's folder and one that holds the launch
// recorder under the program's name, while many forks are due.
TEST(ForkRace, ALinkAboveTheProgramRepointedWhileForksAreDueNeverStartsAnotherProgram)
{
    testsupport::ScratchDir road;
    const std::wstring real = road.File(L"real\\");
    const std::wstring planted = road.File(L"planted\\");
    const std::wstring records = road.File(L"records\\");
    for (const std::wstring& folder : {real, planted, records}) ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(CopyFileW(GetExePath().c_str(), (real + L"QuilloryInstaller.exe").c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(testsupport::WinePath(IXO_LAUNCH_RECORDER).c_str(),
                          (planted + L"QuilloryInstaller.exe").c_str(), FALSE));
    const std::wstring link = road.File(L"Downloads");
    // Removed before the scratch folder, whose removal would follow it.
    struct LinkGone {
        std::wstring link;
        ~LinkGone() { testsupport::RemoveUnixLink(link); }
    } linkGone{link};
    ASSERT_TRUE(testsupport::MakeUnixLink(real, link));

    Event go(L"flip-go");
    Event ready(L"flip-ready");
    ASSERT_NE(go.handle, nullptr);
    ASSERT_NE(ready.handle, nullptr);
    Child child;
    ASSERT_TRUE(StartChild(child, link + L"\\QuilloryInstaller.exe", kFlipMode, go, &ready, records, road.Path()))
        << GetLastError();
    const HANDLE waits[] = {ready.handle, child.process};
    ASSERT_EQ(WaitForMultipleObjects(2, waits, FALSE, kChildLimitMs), WAIT_OBJECT_0)
        << testsupport::ReadFileBytes(records + L"child.log");
    DWORD exitCode = 1;
    {
        testsupport::LinkFlipper flipper(real, planted, link);
        ASSERT_TRUE(flipper.Started()) << "the loop that re-points the link did not start";
        SetEvent(go.handle);
        exitCode = ExitCodeAfterEnd(child);
    }
    const std::string log = testsupport::ReadFileBytes(records + L"child.log");
    EXPECT_EQ(exitCode, 0u) << log;

    for (const std::wstring& folder : {real, planted}) {
        EXPECT_FALSE(PathExists(folder + L"QuilloryInstaller.exe.calls"))
            << "the planted program started: " << testsupport::ReadFileBytes(folder + L"QuilloryInstaller.exe.calls");
    }
    const std::vector<ForkRecord> forks = ReadForkRecords(records);
    EXPECT_EQ(forks.size(), size_t(kFlipForks)) << log;
    for (const ForkRecord& fork : forks) {
        SCOPED_TRACE(fork.program);
        ExpectRealFork(fork);
        EXPECT_FALSE(PathExists(CopyFolderOf(fork))) << "the copy was left behind";
    }
}

// The held program's file changed after its proof, past Windows sharing
// (another Unix process): every copy holds the bytes that were proven, read
// once, never the file's bytes of a later read.
TEST(ForkRace, AChangeToTheProgramAfterItsProofNeverReachesACopy)
{
    testsupport::ScratchDir dir;
    const std::wstring program = dir.File(L"QuilloryInstaller.exe");
    const std::wstring records = dir.File(L"records\\");
    ASSERT_TRUE(CreateDirectoryW(records.c_str(), nullptr));
    ASSERT_TRUE(CopyFileW(GetExePath().c_str(), program.c_str(), FALSE));
    const std::string bytes = testsupport::ReadFileBytes(program);
    ASSERT_GT(bytes.size(), 16u);
    const std::string proven = TailOf(program);

    Event go(L"changed-go");
    Event ready(L"changed-ready");
    ASSERT_NE(go.handle, nullptr);
    ASSERT_NE(ready.handle, nullptr);
    Child child;
    ASSERT_TRUE(StartChild(child, program, kFlipMode, go, &ready, records, dir.Path())) << GetLastError();
    const HANDLE waits[] = {ready.handle, child.process};
    ASSERT_EQ(WaitForMultipleObjects(2, waits, FALSE, kChildLimitMs), WAIT_OBJECT_0)
        << testsupport::ReadFileBytes(records + L"child.log");
    // Held and proven: the change comes now.
    const char last = bytes.back() == 'A' ? 'B' : 'A';
    ASSERT_TRUE(testsupport::OverwriteByteAsUnix(program, static_cast<long long>(bytes.size() - 1), last));
    ASSERT_NE(TailOf(program), proven) << "the change did not reach the held file";
    SetEvent(go.handle);
    const DWORD exitCode = ExitCodeAfterEnd(child);
    const std::string log = testsupport::ReadFileBytes(records + L"child.log");
    EXPECT_EQ(exitCode, 0u) << log;

    const std::vector<ForkRecord> forks = ReadForkRecords(records);
    EXPECT_EQ(forks.size(), size_t(kFlipForks)) << log;
    for (const ForkRecord& fork : forks) {
        SCOPED_TRACE(fork.program);
        ExpectRealFork(fork);
        EXPECT_EQ(fork.tail, proven) << "the copy holds bytes read after the proof";
    }
}

}  // namespace forkrace
