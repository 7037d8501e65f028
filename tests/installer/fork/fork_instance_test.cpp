#include "installer/fork_instance.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/log/simple_log.h"
#include "foundation/system/command_line.h"
#include "foundation/system/exe_path.h"
#include "foundation/system/own_program_file.h"
#include "foundation/system/own_temp_folder.h"
#include "installer/ixo_mgr.h"
#include "tests/support/own_temp_world.h"
#include "tests/support/test_paths.h"

namespace {

// Stands in for the process start, so that no second copy of the test
// program starts; records the arguments.
struct LauncherRecord {
    std::vector<std::wstring> arguments;
    bool startResult = true;
};
LauncherRecord g_record;

bool RecordStart(const std::wstring& arguments, std::string* reason)
{
    g_record.arguments.push_back(arguments);
    if (!g_record.startResult) *reason = "create process failed, err=[2]";
    return g_record.startResult;
}
const ForkProcessLauncher kRecordingLauncher = {RecordStart};

DependentProduct Dependent(const wchar_t* pid, const wchar_t* forkInstall)
{
    DependentProduct dependent;
    dependent.ProductID = pid;
    dependent.Url_Down = L"https://dl.example.test/" + std::wstring(pid) + L".exe";
    dependent.ForkInstall = forkInstall;
    return dependent;
}

TaskInfo Task(int pid, TaskType type, const wchar_t* fileVersion)
{
    TaskInfo task;
    task.pid = pid;
    task.type = type;
    task.fileVersion = fileVersion;
    return task;
}

class ForkInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_record = LauncherRecord();
        SetForkProcessLauncher(&kRecordingLauncher);
    }
    void TearDown() override { SetForkProcessLauncher(nullptr); }

    IxoMgr m_mgr{DownloadManagerFactory()};
};

TEST_F(ForkInstanceTest, ForksOnlyWithForkDependentsOutsideTheForkAndWithTheAgreement)
{
    struct Case {
        bool hasForkDependents;
        bool isForkInstance;
        const wchar_t* agreeExtInstall;
        bool forks;
    };
    const Case cases[] = {
        {true, false, L"1", true},
        {true, false, L"0", true},   // any non-empty agreement
        {true, false, L"", false},
        {false, false, L"1", false},
        {true, true, L"1", false},   // the fork instance never forks again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hasForkDependents << c.isForkInstance << " agree=" << c.agreeExtInstall);
        g_record.arguments.clear();
        m_mgr.hasForkDependents = c.hasForkDependents;
        m_mgr.isForkInstance = c.isForkInstance;
        m_mgr.UpdateRunConfig([&c](RunConfig& config) { config.AgreeExtInstall = c.agreeExtInstall; });
        EXPECT_EQ(m_mgr.NeedForkInstall(), c.hasForkDependents && !c.isForkInstance);
        EXPECT_EQ(m_mgr.ForkInstallDependent(), c.forks);
        EXPECT_EQ(g_record.arguments.size(), c.forks ? 1u : 0u);
    }
}

// Every argument is quoted, so the fork instance's split reads a native
// language name with a blank whole.
TEST_F(ForkInstanceTest, CommandLineCarriesTheHostValuesWhole)
{
    m_mgr.hasForkDependents = true;
    m_mgr.mainWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1A2B));
    m_mgr.SetSelectLang(L"Bahasa Indonesia");
    m_mgr.tasks = {Task(9876, PT_DOTNET, L"4.8.0.0"), Task(10819, PT_DEPENDENT, L"1.0.0.1"),
                   Task(1021, PT_PRODUCT, L"3.2.1.0"), Task(1022, PT_PRODUCT, L"9.9.9.9")};

    EXPECT_TRUE(m_mgr.ForkInstallDependent());

    ASSERT_EQ(g_record.arguments.size(), 1u);
    EXPECT_EQ(g_record.arguments[0], L"\"OnlyForkInstallDependent=1\" \"HostLang=Bahasa Indonesia\" "
                                     L"\"HostVersion=3.2.1.0\" \"HostHwnd=6699\"");
    std::map<std::wstring, std::wstring> pairs;
    ParseCommandLine(L"\"C:\\Quillory Setup\\QuilloryInstaller.exe\" " + g_record.arguments[0], pairs);
    const std::map<std::wstring, std::wstring> expected = {
        {L"C:\\Quillory Setup\\QuilloryInstaller.exe", L""},
        {L"OnlyForkInstallDependent", L"1"},
        {L"HostLang", L"Bahasa Indonesia"},
        {L"HostVersion", L"3.2.1.0"},
        {L"HostHwnd", L"6699"},
    };
    EXPECT_EQ(pairs, expected);
}

TEST_F(ForkInstanceTest, WithoutAProductTaskTheHostVersionIsEmpty)
{
    m_mgr.hasForkDependents = true;
    m_mgr.SetSelectLang(L"ENG");
    m_mgr.tasks = {Task(10819, PT_DEPENDENT, L"1.0.0.1")};
    ASSERT_TRUE(m_mgr.ForkInstallDependent());
    ASSERT_EQ(g_record.arguments.size(), 1u);
    EXPECT_EQ(g_record.arguments[0],
              L"\"OnlyForkInstallDependent=1\" \"HostLang=ENG\" \"HostVersion=\" \"HostHwnd=0\"");
}

// Points the program log at a scratch file for its lifetime.
class ProgramLog {
public:
    explicit ProgramLog(const testsupport::ScratchDir& dir) : m_path(dir.File(L"run.log")) {
        m_log = new simpleLog(std::string(m_path.begin(), m_path.end()));
        m_log->SetRotate(0);
        m_previous = g_simpleLog;
        g_simpleLog = m_log;
        simpleLog::Log();
    }
    ~ProgramLog() {
        g_simpleLog = m_previous;
        delete m_log;
    }
    std::string Text() const { return testsupport::ReadFileBytes(m_path); }

private:
    std::wstring m_path;
    simpleLog* m_log = nullptr;
    simpleLog* m_previous = nullptr;
};

// A fork whose process was not created is no fork: the caller hears it, and
// the log says why.
TEST_F(ForkInstanceTest, ALauncherFailureReachesTheCallerAndTheLog)
{
    testsupport::ScratchDir dir;
    ProgramLog log(dir);
    m_mgr.hasForkDependents = true;
    g_record.startResult = false;
    EXPECT_FALSE(m_mgr.ForkInstallDependent());
    EXPECT_EQ(g_record.arguments.size(), 1u);
    EXPECT_NE(log.Text().find("[ERROR] Fork install dependent, no fork started: reason=[create process failed, "
                              "err=[2]]."),
              std::string::npos)
        << log.Text();
}

// The running program cannot be renamed while its file is held, and the
// fork's copy is made of the held file's own bytes.
TEST_F(ForkInstanceTest, TheHeldProgramFileStaysAndGivesItsBytes)
{
    ASSERT_TRUE(HoldOwnProgramFile());
    const std::wstring program = GetExePath();
    const std::wstring renamed = program + L".renamed";
    const BOOL moved = MoveFileW(program.c_str(), renamed.c_str());
    if (moved) MoveFileW(renamed.c_str(), program.c_str());
    EXPECT_FALSE(moved) << "the running program could be renamed";
    std::string bytes;
    std::string reason;
    ASSERT_TRUE(ReadHeldProgramFile(&bytes, &reason)) << reason;
    EXPECT_TRUE(bytes == testsupport::ReadFileBytes(program)) << bytes.size();
}

TEST(QuoteCommandLineArgument, TheShellSplitGivesEveryArgumentBackWhole)
{
    const std::wstring values[] = {
        L"",
        L"Bahasa Indonesia",
        L"say \"hi\"",
        L"C:\\path with blanks\\",
        L"a\\\\\"b",
        L"tab\there",
    };
    for (const std::wstring& value : values) {
        std::map<std::wstring, std::wstring> pairs;
        ParseCommandLine(L"prog.exe " + QuoteCommandLineArgument(L"Key=" + value), pairs);
        EXPECT_EQ(pairs.size(), 2u);
        EXPECT_EQ(pairs[L"Key"], value);
    }
    EXPECT_EQ(QuoteCommandLineArgument(L"HostLang=Bahasa Indonesia"), L"\"HostLang=Bahasa Indonesia\"");
}

TEST_F(ForkInstanceTest, CompanionForkInstallIsReadFromTheDependents)
{
    struct Case {
        std::vector<DependentProduct> dependents;
        bool companionForks;
    };
    const Case cases[] = {
        {{}, false},
        {{Dependent(L"10819", L"0")}, false},
        {{Dependent(L"10818", L"1")}, false},
        {{Dependent(L"3001", L"1"), Dependent(L"10819", L"1")}, true},
        {{Dependent(L"10819", L"")}, false},
    };
    for (const Case& c : cases) {
        m_mgr.productConfig.dependents = c.dependents;
        EXPECT_EQ(m_mgr.IsLhbForkInstall(), c.companionForks) << c.dependents.size();
    }
}

class HostInfoFileTest : public ForkInstanceTest {
protected:
    void SetUp() override
    {
        ForkInstanceTest::SetUp();
        m_mgr.productConfig.ProductID = L"1021";
        m_mgr.hostVersion = L"3.2.1.0";
        m_mgr.SetSelectLang(L"IND");
    }

    // The names the file may be given within the next seconds: its name is
    // its local second.
    static std::vector<std::wstring> NamesOfTheNextSeconds(int seconds)
    {
        SYSTEMTIME now = {};
        GetLocalTime(&now);
        FILETIME start = {};
        EXPECT_TRUE(SystemTimeToFileTime(&now, &start));
        std::vector<std::wstring> names;
        for (int second = 0; second < seconds; ++second) {
            ULARGE_INTEGER at;
            at.LowPart = start.dwLowDateTime;
            at.HighPart = start.dwHighDateTime;
            at.QuadPart += static_cast<ULONGLONG>(second) * 10000000ULL;
            const FILETIME time = {at.LowPart, at.HighPart};
            SYSTEMTIME stamp = {};
            EXPECT_TRUE(FileTimeToSystemTime(&time, &stamp));
            wchar_t name[64];
            swprintf(name, 64, L"ixo_fork_lhb_%04u%02u%02u%02u%02u%02u.txt", stamp.wYear, stamp.wMonth, stamp.wDay,
                     stamp.wHour, stamp.wMinute, stamp.wSecond);
            names.push_back(name);
        }
        return names;
    }

    // The program's file: the host information, and nobody else may write,
    // rename or delete it while it is held, though a reader that shares
    // reading alone (as the companion's installer may) opens it.
    static void ExpectHeldWithTheProgramsContent(const std::wstring& path, const std::wstring& folder)
    {
        EXPECT_EQ(testsupport::ReadFileBytes(path),
                  "{\"product_id\":\"1021\",\"prodcutver\":\"3.2.1.0\",\"ixoversion\":\"" IXO_PROGRAM_VERSION
                  "\",\"selectlang\":\"IND\"}");
        const DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
        HANDLE writer = CreateFileW(path.c_str(), GENERIC_WRITE, shareAll, nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_EQ(writer, INVALID_HANDLE_VALUE) << "another program may write the held file";
        if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
        HANDLE reader = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(reader, INVALID_HANDLE_VALUE) << "a reader sharing reading alone is shut out, err="
                                                << GetLastError();
        if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);
        EXPECT_FALSE(DeleteFileW(path.c_str()));
        EXPECT_FALSE(MoveFileExW(path.c_str(), (folder + L"moved.txt").c_str(), 0));
    }
};

// The host information lies in the program's own folder, whatever another
// user planted in the temporary folder.
TEST_F(HostInfoFileTest, WritesOneCompactJsonObjectInTheOwnFolder)
{
    for (testsupport::TempRoad road : testsupport::kTempRoads) {
        SCOPED_TRACE(testsupport::TempRoadName(road));
        testsupport::OwnTempWorld world(road);
        ASSERT_TRUE(world.planted);

        const std::wstring path = m_mgr.WriteHostInfoFile();

        const std::wstring prefix = world.Own() + L"ixo_fork_lhb_";
        ASSERT_FALSE(world.Own().empty());
        ASSERT_EQ(path.size(), prefix.size() + 14 + 4) << std::string(path.begin(), path.end());
        EXPECT_EQ(path.substr(0, prefix.size()), prefix);
        EXPECT_EQ(path.find_first_not_of(L"0123456789", prefix.size()), prefix.size() + 14);
        EXPECT_EQ(path.substr(path.size() - 4), L".txt");
        // Held for the companion's installer, which reads it by name: nobody
        // can put another file or a link in its place, or write it, meanwhile.
        ExpectHeldWithTheProgramsContent(path, world.Own());
        m_mgr.heldNamedFiles.clear();
        std::string what;
        EXPECT_TRUE(world.NothingOutsideChanged(&what)) << what;
    }
}

// The file's name is known in advance, to its second. A plain file that the
// user's programs made at that name first and keep open for writing is never
// taken for the program's: the program's file is a new one under another
// name, with the program's content, and, held, cannot be written by those
// programs; what they write into theirs reaches no file of the program's.
TEST_F(HostInfoFileTest, AFileMadeFirstAtTheNameAndHeldForWritingIsNeverTheProgramsFile)
{
    testsupport::OwnTempWorld world;
    ASSERT_FALSE(world.Own().empty());
    std::vector<std::wstring> planted;
    std::vector<HANDLE> writers;
    const DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    for (const std::wstring& name : NamesOfTheNextSeconds(8)) {
        planted.push_back(world.Own() + name);
        writers.push_back(CreateFileW(planted.back().c_str(), GENERIC_READ | GENERIC_WRITE, shareAll, nullptr,
                                      CREATE_NEW, 0, nullptr));
        ASSERT_NE(writers.back(), INVALID_HANDLE_VALUE) << GetLastError();
    }

    const std::wstring path = m_mgr.WriteHostInfoFile();

    ASSERT_FALSE(path.empty());
    for (const std::wstring& taken : planted) EXPECT_NE(path, taken) << "a file made by another program reused";
    const std::wstring prefix = world.Own() + L"ixo_fork_lhb_";
    ASSERT_EQ(path.size(), prefix.size() + 14 + 9 + 4) << std::string(path.begin(), path.end());
    EXPECT_EQ(path.substr(0, prefix.size()), prefix);
    EXPECT_EQ(path[prefix.size() + 14], L'-');
    EXPECT_EQ(path.find_first_not_of(L"0123456789abcdef", prefix.size() + 15), path.size() - 4);
    ExpectHeldWithTheProgramsContent(path, world.Own());
    for (size_t i = 0; i < writers.size(); ++i) {
        DWORD written = 0;
        EXPECT_TRUE(WriteFile(writers[i], "planted", 7, &written, nullptr));
        CloseHandle(writers[i]);
        EXPECT_EQ(testsupport::ReadFileBytes(planted[i]), "planted");
    }
    ExpectHeldWithTheProgramsContent(path, world.Own());
    m_mgr.heldNamedFiles.clear();
}

// A link at the name is never written through: the program's file is a new
// one under another name, and nothing outside its folder changes. Without a
// folder of its own, nothing is written and no path named.
TEST_F(HostInfoFileTest, ALinkAtTheNameIsNeverWrittenThroughAndNoFolderNamesNoFile)
{
    testsupport::OwnTempWorld world;
    for (const std::wstring& name : NamesOfTheNextSeconds(8)) ASSERT_TRUE(world.LinkInOwnFolder(name));

    const std::wstring path = m_mgr.WriteHostInfoFile();

    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.find(world.Own()), 0u);
    EXPECT_EQ(path.size(), world.Own().size() + 13 + 14 + 9 + 4);
    ExpectHeldWithTheProgramsContent(path, world.Own());
    m_mgr.heldNamedFiles.clear();
    std::string what;
    EXPECT_TRUE(world.NothingOutsideChanged(&what)) << what;

    testsupport::NoOwnTempFolder none;
    EXPECT_EQ(m_mgr.WriteHostInfoFile(), L"");
    EXPECT_EQ(GetFileAttributesW(none.missing.c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
