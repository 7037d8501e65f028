#include "foundation/system/process_launch.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "foundation/log/simple_log.h"
#include "foundation/system/elevation.h"
#include "foundation/system/system_programs.h"
#include "tests/foundation/system/registry_test_util.h"
#include "tests/support/test_paths.h"

using testsupport::ReadFileBytes;
using testsupport::ScratchDir;
using testsupport::WinePath;

namespace {

const std::wstring kExitWithCode = WinePath(IXO_HELPER_EXIT_WITH_CODE);
const std::wstring kSleepFor = WinePath(IXO_HELPER_SLEEP_FOR);
const std::wstring kRecordCommandLine = WinePath(IXO_HELPER_RECORD_COMMAND_LINE);
const std::wstring kLaunchRecorder = WinePath(IXO_LAUNCH_RECORDER);
const std::wstring kSystemFolder = SystemFolder();

bool FileExists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring RecordedCommandLine(const std::wstring& recorderPath) {
    std::string bytes = ReadFileBytes(recorderPath + L".cmdline");
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
}

// Points the program log at a scratch file for the test's lifetime.
class CapturedLog {
public:
    explicit CapturedLog(const ScratchDir& dir) : m_path(dir.File(L"run.log")) {
        m_log = new simpleLog(std::string(m_path.begin(), m_path.end()));
        m_log->SetRotate(0);
        m_previous = g_simpleLog;
        g_simpleLog = m_log;
        simpleLog::Log();
    }
    ~CapturedLog() {
        g_simpleLog = m_previous;
        delete m_log;
    }
    std::string Text() const { return ReadFileBytes(m_path); }

private:
    std::wstring m_path;
    simpleLog* m_log = nullptr;
    simpleLog* m_previous = nullptr;
};

// The shell reports a program it cannot start in a message box on the calling
// thread; this closes every dialog box of the process until it goes out of
// scope, so that such a call returns.
class BoxCloser {
public:
    BoxCloser() : m_thread([this] { Run(); }) {}
    ~BoxCloser() {
        m_stop = true;
        m_thread.join();
    }
    int Closed() const { return m_closed; }

private:
    void Run() {
        while (!m_stop) {
            EnumWindows(CloseIfOurBox, reinterpret_cast<LPARAM>(this));
            Sleep(50);
        }
    }
    static BOOL CALLBACK CloseIfOurBox(HWND window, LPARAM self) {
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        wchar_t className[16] = {};
        GetClassNameW(window, className, 16);
        if (pid == GetCurrentProcessId() && IsWindowVisible(window) && std::wstring(className) == L"#32770") {
            PostMessageW(window, WM_COMMAND, IDOK, 0);
            ++reinterpret_cast<BoxCloser*>(self)->m_closed;
        }
        return TRUE;
    }

    std::atomic<bool> m_stop{false};
    std::atomic<int> m_closed{0};
    std::thread m_thread;
};

// How the user's own classes would run any program, with a command that the
// user's unelevated programs may write: the recorder, given the program and
// its arguments. Both verbs are planted; the keys of the prefix that were
// there before come back afterwards.
class PlantedProgramCommand {
public:
    explicit PlantedProgramCommand(const std::wstring& recorder) {
        const std::wstring command = L"\"" + recorder + L"\" \"%1\" %*";
        for (const wchar_t* verb : {L"runas", L"open"}) {
            EXPECT_TRUE(regtest::SetString(HKEY_CURRENT_USER, std::wstring(kExeFile) + L"\\shell\\" + verb +
                                               L"\\command", KEY_WOW64_64KEY, nullptr, command));
        }
        EXPECT_TRUE(regtest::SetString(HKEY_CURRENT_USER, kExeExtension, KEY_WOW64_64KEY, nullptr, L"exefile"));
    }

private:
    static constexpr const wchar_t* kExeFile = L"Software\\Classes\\exefile";
    static constexpr const wchar_t* kExeExtension = L"Software\\Classes\\.exe";
    regtest::SavedKey m_exeFile{HKEY_CURRENT_USER, kExeFile, KEY_WOW64_64KEY};
    regtest::SavedKey m_exeExtension{HKEY_CURRENT_USER, kExeExtension, KEY_WOW64_64KEY};
};

// The run declared elevated or not for the object's lifetime.
class ElevationAs {
public:
    explicit ElevationAs(bool elevated) {
        SetElevationAnswer(elevated ? ElevationAnswer::Elevated : ElevationAnswer::NotElevated);
    }
    ~ElevationAs() { SetElevationAnswer(ElevationAnswer::Token); }
    ElevationAs(const ElevationAs&) = delete;
    ElevationAs& operator=(const ElevationAs&) = delete;
};

// Records which way RunExe starts each program while it is in scope:
// "created" by the process itself, or "shell" for the shell's verb.
class StartsSeen {
public:
    StartsSeen() {
        Seen().clear();
        SetRunExeStartObserver([](RunExeStart start, const std::wstring&) {
            Seen().push_back(start == RunExeStart::CreatedProcess ? "created" : "shell");
        });
    }
    ~StartsSeen() { SetRunExeStartObserver(nullptr); }
    StartsSeen(const StartsSeen&) = delete;
    StartsSeen& operator=(const StartsSeen&) = delete;

    static std::vector<std::string>& Seen() {
        static std::vector<std::string> seen;
        return seen;
    }
};

}  // namespace

TEST(RunExeTest, ReturnsTheProgramsExitCode) {
    struct Case {
        const wchar_t* argument;
        int expected;
    };
    const Case cases[] = {{L"0", 0}, {L"7", 7}, {L"1234", 1234}, {L"-2", -2}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, RunExe(kExitWithCode, c.argument, kSystemFolder)) << c.argument;
        EXPECT_EQ(c.expected, RunExe(kExitWithCode, c.argument, kSystemFolder, true))
            << c.argument << " without holding";
    }
}

TEST(RunExeTest, ReleasesTheHeldProgramFileAfterItEnds) {
    ScratchDir dir;
    std::wstring copy = dir.File(L"setup copy.exe");
    ASSERT_TRUE(CopyFileW(kExitWithCode.c_str(), copy.c_str(), FALSE));

    EXPECT_EQ(5, RunExe(copy, L"5", dir.Path()));
    EXPECT_TRUE(DeleteFileW(copy.c_str())) << "error " << GetLastError();
}

TEST(RunExeTest, MissingProgramGivesMinusOneAndIsLogged) {
    ScratchDir dir;
    CapturedLog log(dir);
    std::wstring missing = dir.File(L"no-such-setup.exe");

    EXPECT_EQ(-1, RunExe(missing, L"/VERYSILENT", dir.Path()));
    std::string text = log.Text();
    EXPECT_NE(std::string::npos, text.find("[ERROR] RunExe failed! err=[2]")) << text;
    EXPECT_NE(std::string::npos, text.find("param=[/VERYSILENT]")) << text;

    // Without the held file, the process creation (elevated) or the shell
    // itself finds nothing to start.
    for (bool elevated : {true, false}) {
        SCOPED_TRACE(elevated ? "elevated" : "not elevated");
        ElevationAs elevation(elevated);
        BoxCloser closer;
        EXPECT_EQ(-1, RunExe(missing, L"", dir.Path(), true));
    }
    EXPECT_NE(std::string::npos, log.Text().find("[ERROR] RunExe failed! err=[2]")) << log.Text();
}

// An elevated run starts the package itself: the shell would look up how to
// run even a program in the classes view that merges the user's own classes,
// which the user's unelevated programs write. The program gets its quoted
// path and the parameters as given, and its exit code comes back; the
// planted command never runs. Wine's shell reads no user classes and runs a
// program directly whatever a class says, so the way each start took is
// seen through RunExe's observer as well.
TEST(RunExeTest, AnElevatedRunCreatesTheProgramItselfWhateverTheUsersClassesSay) {
    ScratchDir dir;
    const std::wstring planted = dir.File(L"planted.exe");
    ASSERT_TRUE(CopyFileW(kLaunchRecorder.c_str(), planted.c_str(), FALSE));
    const std::wstring package = dir.File(L"setup package.exe");
    ASSERT_TRUE(CopyFileW(kRecordCommandLine.c_str(), package.c_str(), FALSE));
    PlantedProgramCommand command(planted);
    ElevationAs elevated(true);
    StartsSeen starts;

    for (bool doNotHold : {false, true}) {
        SCOPED_TRACE(doNotHold ? "not held" : "held");
        EXPECT_EQ(7, RunExe(kExitWithCode, L"7", kSystemFolder, doNotHold));
        EXPECT_EQ(0, RunExe(package, L"/VERYSILENT /LOG=\"a b.log\"", dir.Path(), doNotHold));
        EXPECT_EQ(L"\"" + package + L"\" /VERYSILENT /LOG=\"a b.log\"", RecordedCommandLine(package));
        EXPECT_EQ(0, RunExe(package, L"", dir.Path(), doNotHold));
        EXPECT_EQ(L"\"" + package + L"\"", RecordedCommandLine(package));
    }
    EXPECT_EQ(StartsSeen::Seen(), std::vector<std::string>(6, "created"));
    EXPECT_FALSE(FileExists(planted + L".calls")) << ReadFileBytes(planted + L".calls");
    EXPECT_FALSE(FileExists(planted + L".starts"));
}

// A run that is not elevated still asks the shell, whose "runas" verb gives
// the package administrator rights; the exit code and the parameters arrive
// the same way.
TEST(RunExeTest, ARunThatIsNotElevatedStartsThroughTheShellsVerb) {
    ScratchDir dir;
    const std::wstring package = dir.File(L"setup package.exe");
    ASSERT_TRUE(CopyFileW(kRecordCommandLine.c_str(), package.c_str(), FALSE));
    ElevationAs notElevated(false);
    StartsSeen starts;

    EXPECT_EQ(7, RunExe(kExitWithCode, L"7", kSystemFolder));
    EXPECT_EQ(0, RunExe(package, L"/VERYSILENT /LOG=\"a b.log\"", dir.Path(), true));
    EXPECT_EQ(L"\"" + package + L"\" /VERYSILENT /LOG=\"a b.log\"", RecordedCommandLine(package));
    EXPECT_EQ(StartsSeen::Seen(), std::vector<std::string>(2, "shell"));
}

TEST(RunProcessAndWaitTest, TrueOnlyForExitCodeZero) {
    EXPECT_TRUE(RunProcessAndWait(L"\"" + kExitWithCode + L"\" 0", kSystemFolder));
    EXPECT_FALSE(RunProcessAndWait(L"\"" + kExitWithCode + L"\" 1", kSystemFolder));
    EXPECT_FALSE(RunProcessAndWait(L"\"" + kExitWithCode + L"\" -1", kSystemFolder));
    ScratchDir dir;
    EXPECT_FALSE(RunProcessAndWait(dir.File(L"missing.exe"), kSystemFolder));
    EXPECT_FALSE(RunProcessAndWait(L"", kSystemFolder));
}

// A command far longer than MAX_PATH reaches the program whole.
TEST(RunProcessAndWaitTest, PassesALongCommandLineWhole) {
    ScratchDir dir;
    std::wstring recorder = dir.File(L"record.exe");
    ASSERT_TRUE(CopyFileW(kRecordCommandLine.c_str(), recorder.c_str(), FALSE));
    std::wstring command = L"\"" + recorder + L"\" VALUE=" + std::wstring(700, L'x') + L" END=1";

    EXPECT_TRUE(RunProcessAndWait(command, kSystemFolder));
    EXPECT_EQ(command, RecordedCommandLine(recorder));
}

// The one rule for a whole folder path, which the working folders of the
// launches and the download engine's save folder both follow.
TEST(ProcessLaunchTest, FullFolderPathIsAFolderOnADriveNamedLevelByLevel) {
    struct Case {
        std::wstring folder;
        bool full;
    };
    const Case cases[] = {
        {L"C:\\", true},
        {L"c:\\Windows", true},
        {L"C:\\Program Files\\Brand\\", true},
        {L"Z:\\tmp\\a.b\\..c\\", true},  // a name with dots is a level like any other
        {L"", false},
        {L"C:", false},
        {L"C:Brand\\", false},                     // on the current folder of drive C
        {L"\\Brand\\", false},                     // on the current drive
        {L"Brand\\", false},
        {L"1:\\Brand\\", false},
        {L"\\\\server\\share\\", false},          // a share's owner decides who changes it
        {L"\\\\?\\C:\\Brand\\", false},          // no checks of the path's text at all
        {L"\\\\.\\C:\\Brand\\", false},
        {L"\\??\\C:\\Brand\\", false},
        {L"C:\\Brand\\\\Download\\", false},        // an empty level
        {L"C:\\\\Brand\\", false},
        {L"C:\\Brand\\.\\", false},
        {L"C:\\Brand\\..\\Windows", false},
        {L"C:\\Brand\\..", false},
        {L"C:/Brand/", false},
        {L"C:\\Brand/Download\\", false},
        {std::wstring(L"C:\\Brand\0\\", 10), false},  // a name cut short by a NUL
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsFullFolderPath(c.folder), c.full) << testing::PrintToString(c.folder);
    }
}

// Each child starts in the folder it is given, never in the launcher's own
// working folder, where a library may have been planted; a folder that is
// empty or not a full path on a drive is refused and nothing starts.
TEST(ProcessLaunchTest, ChildrenStartInTheGivenFullFolderOnly) {
    ScratchDir launcherFolder;
    ScratchDir childFolder;
    const std::wstring recorder = childFolder.File(L"child.exe");
    ASSERT_TRUE(CopyFileW(kLaunchRecorder.c_str(), recorder.c_str(), FALSE));
    struct Case {
        const char* name;
        std::wstring folder;
        bool starts;
    };
    const Case cases[] = {
        {"the child's folder", childFolder.Path(), true},
        {"the system folder", kSystemFolder, true},
        {"empty", L"", false},
        {"relative", L"Downloads", false},
        {"relative with a backslash", L"Downloads\\", false},
        {"drive-relative", L"C:Downloads", false},
        {"root-relative", L"\\Windows\\System32", false},
        {"a share", L"\\\\server\\share\\", false},
        {"dot level", kSystemFolder + L".\\", false},
        {"dot-dot level", childFolder.Path() + L"..\\", false},
        {"forward slashes", L"C:/Windows/System32", false},
    };
    // The launcher itself works in a folder of its own that is never given.
    wchar_t saved[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, saved);
    ASSERT_TRUE(SetCurrentDirectoryW(launcherFolder.Path().c_str()));
    std::vector<std::wstring> expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunExe(recorder, L"", c.folder, true), c.starts ? 0 : -1);
        EXPECT_EQ(RunExe(recorder, L"", c.folder), c.starts ? 0 : -1);
        EXPECT_EQ(RunProcessAndWait(L"\"" + recorder + L"\"", c.folder), c.starts);
        if (c.starts) expected.insert(expected.end(), 3, c.folder);
    }
    SetCurrentDirectoryW(saved);
    // "<pid>\t<working folder>" per start, the folder without its last
    // backslash as Windows reports it.
    std::vector<std::wstring> folders;
    const std::string starts = ReadFileBytes(recorder + L".starts");
    for (size_t start = 0, end; (end = starts.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = starts.substr(start, end - start);
        const std::string folder = line.substr(line.find('\t') + 1) + "\\";
        folders.push_back(std::wstring(folder.begin(), folder.end()));
    }
    EXPECT_EQ(folders, expected);
}

// Unquoted, "<dir>\app dir\check.exe" would start "<dir>\app.exe" instead.
TEST(RunProcessAndWaitTest, QuotesAProgramPathWithBlanks) {
    ScratchDir dir;
    std::wstring decoy = dir.File(L"app.exe");
    ASSERT_TRUE(CopyFileW(kRecordCommandLine.c_str(), decoy.c_str(), FALSE));
    ASSERT_TRUE(CreateDirectoryW(dir.File(L"app dir").c_str(), nullptr));
    std::wstring checker = dir.File(L"app dir\\check.exe");
    ASSERT_TRUE(CopyFileW(kRecordCommandLine.c_str(), checker.c_str(), FALSE));

    EXPECT_TRUE(RunProcessAndWait(checker, kSystemFolder));
    EXPECT_EQ(L"\"" + checker + L"\"", RecordedCommandLine(checker));

    EXPECT_TRUE(RunProcessAndWait(checker + L" A=1 \"B c\"", kSystemFolder));
    EXPECT_EQ(L"\"" + checker + L"\" A=1 \"B c\"", RecordedCommandLine(checker));

    EXPECT_FALSE(FileExists(decoy + L".cmdline"));
}

// Takes the full 20 s wait: the child sleeps far longer and must be ended.
TEST(RunProcessAndWaitTest, EndsAChildThatOutlivesTheWaitLimit) {
    ScratchDir dir;
    std::wstring sleeper = dir.File(L"sleeper.exe");
    ASSERT_TRUE(CopyFileW(kSleepFor.c_str(), sleeper.c_str(), FALSE));

    EXPECT_FALSE(RunProcessAndWait(L"\"" + sleeper + L"\" 120000", kSystemFolder));

    std::string pidText = ReadFileBytes(sleeper + L".pid");
    ASSERT_FALSE(pidText.empty());
    DWORD pid = static_cast<DWORD>(std::strtoul(pidText.c_str(), nullptr, 10));
    HANDLE child = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (child) {
        // Terminated: it ends soon, if not always within the launcher's own
        // short wait on a busy machine. Unended, it would sleep on for minutes.
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(child, 30000)) << "the child still runs 30 s after the time-out";
        DWORD exitCode = 0;
        EXPECT_TRUE(GetExitCodeProcess(child, &exitCode));
        EXPECT_EQ(static_cast<DWORD>(-1), exitCode);
        CloseHandle(child);
    }
    // Once the child is gone its program file can be removed.
    EXPECT_TRUE(DeleteFileW(sleeper.c_str())) << "error " << GetLastError();
}
