#include "installer/dotnet_prerequisite.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "foundation/log/simple_log.h"
#include "foundation/system/folder_access.h"
#include "foundation/system/text_convert.h"
#include "installer/exe_resource.h"
#include "installer/ixo_mgr.h"
#include "installer/xml_resource.h"
#include "services/track/track_records.h"
#include "tests/foundation/system/registry_test_util.h"
#include "tests/support/test_paths.h"
#include "tests/support/unix_links.h"

namespace {

using testsupport::ReadFileBytes;
using testsupport::ScratchDir;
using testsupport::WriteFileBytes;

const std::wstring kNdp = L"Software\\Microsoft\\NET Framework Setup\\NDP";
// The 32-bit program reads the .NET keys in its own view, the 32-bit one.
const REGSAM kView = KEY_WOW64_32KEY;

void Register(const std::wstring& subKey, const std::wstring& version)
{
    const std::wstring key = kNdp + L"\\" + subKey;
    ASSERT_TRUE(regtest::SetDword(HKEY_LOCAL_MACHINE, key, kView, L"Install", 1));
    ASSERT_TRUE(regtest::SetString(HKEY_LOCAL_MACHINE, key, kView, L"Version", version));
}

void SetEnvironment(const wchar_t* name, const std::wstring& value)
{
    SetEnvironmentVariableW(name, value.empty() ? nullptr : value.c_str());
}

std::string ReadResource109()
{
    std::string config;
    EXPECT_EQ(ReadXmlResource(kDotNetCheckerConfigResourceId, config), XmlResourceStatus::Found);
    return config;
}

// A manager without a download engine whose save folder is a scratch folder,
// with the stand-in program in place of the .NET check program. The stand-in
// writes what it found into a report file and exits with the chosen code.
class DotNetPrerequisiteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_standIn.empty());
        ReplaceExeResource(kDotNetCheckerResourceId, m_standIn);
        m_mgr.saveFolder = m_save.Path();
        SetEnvironment(L"IXO_CHECKER_REPORT", m_report);
        std::lock_guard<std::mutex> guard(g_trackValueLock);
        g_trackValues.erase("dotnetver");
    }
    void TearDown() override
    {
        RestoreExeResource(kDotNetCheckerResourceId);
        RestoreXmlResource(kDotNetCheckerConfigResourceId);
        SetEnvironment(L"IXO_CHECKER_REPORT", L"");
        SetEnvironment(L"IXO_CHECKER_EXIT_CODE", L"");
        SetDotNetCheckerHeldHook(nullptr);
    }

    void CheckerExitsWith(int code) { SetEnvironment(L"IXO_CHECKER_EXIT_CODE", std::to_wstring(code)); }
    bool CheckerRan() const { return GetFileAttributesW(m_report.c_str()) != INVALID_FILE_ATTRIBUTES; }
    // Whatever the check left in the save folder.
    std::vector<std::wstring> SaveFolderFiles() const
    {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((m_save.Path() + L"*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return names;
        do {
            const std::wstring name = found.cFileName;
            if (name != L"." && name != L"..") names.push_back(name);
        } while (FindNextFileW(search, &found));
        FindClose(search);
        return names;
    }

    const std::string m_standIn = ReadFileBytes(testsupport::WinePath(IXO_DOTNET_CHECKER_STANDIN));
    regtest::SavedKey m_ndp32{HKEY_LOCAL_MACHINE, kNdp, KEY_WOW64_32KEY};
    regtest::SavedKey m_ndp64{HKEY_LOCAL_MACHINE, kNdp, KEY_WOW64_64KEY};
    ScratchDir m_save;
    ScratchDir m_work;
    const std::wstring m_report = m_work.File(L"checker-report.txt");
    IxoMgr m_mgr{DownloadManagerFactory()};
};

TEST_F(DotNetPrerequisiteTest, RegistryAnswersForMinimumsOtherThan20WithoutRunningTheChecker)
{
    Register(L"v4\\Full", L"4.8.04084");
    CheckerExitsWith(1);
    struct Case {
        const wchar_t* minimum;
        bool present;
    };
    const Case cases[] = {
        {L"", true},      // no prerequisite at all
        {L"4.5", true},   // 4.8 registered
        {L"4.8", true},
        {L"4.9", false},
        {L"3.5", false},  // version 4 satisfies only a minimum of major 4
    };
    for (const Case& c : cases) {
        m_mgr.dotNetMinVersion = c.minimum;
        EXPECT_EQ(m_mgr.CheckDotNetFramework(), c.present) << std::string(c.minimum, c.minimum + wcslen(c.minimum));
    }
    EXPECT_FALSE(CheckerRan());
}

TEST_F(DotNetPrerequisiteTest, NoTaskWhenTheFrameworkIsPresentOrNoneIsRequired)
{
    Register(L"v4\\Full", L"4.8.04084");
    CheckerExitsWith(1);
    m_mgr.dotNetMinVersion = L"4.5";
    m_mgr.dotNetUrl = L"https://dl.example.test/ndp48.exe";
    m_mgr.AddDotNetTask();
    m_mgr.dotNetMinVersion.clear();
    m_mgr.dotNetUrl.clear();
    m_mgr.AddDotNetTask();

    EXPECT_TRUE(m_mgr.tasks.empty());
    EXPECT_EQ(GetTrackValue("dotnetver"), "");
    EXPECT_FALSE(CheckerRan());
}

TEST_F(DotNetPrerequisiteTest, MissingFrameworkAddsTheTask)
{
    m_mgr.dotNetMinVersion = L"4.5";
    m_mgr.dotNetUrl = L"https://dl.example.test/ndp48.exe";
    m_mgr.AddDotNetTask();

    ASSERT_EQ(m_mgr.tasks.size(), 1u);
    const TaskInfo& task = m_mgr.tasks[0];
    EXPECT_EQ(task.pid, 9876);
    EXPECT_EQ(task.type, PT_DOTNET);
    EXPECT_EQ(task.url, L"https://dl.example.test/ndp48.exe");
    EXPECT_EQ(task.saveDir, m_save.Path());
    EXPECT_EQ(task.productName, L".NET Framework");
    EXPECT_EQ(task.productExe, L"");
    EXPECT_EQ(task.md5List, L"");
    EXPECT_FALSE(task.startup);
    EXPECT_TRUE(task.forceInstall);
    EXPECT_EQ(GetTrackValue("dotnetver"), "4.5");
}

// The registry says yes, the checker says no: the checker wins. It ran from
// the save folder with the configuration file of resource 109 beside it, even
// though an earlier run had left a longer configuration file there; nobody
// could change that file while the checker ran, and both files are gone
// afterwards.
TEST_F(DotNetPrerequisiteTest, Minimum20IsConfirmedByTheChecker)
{
    Register(L"v2.0.50727", L"2.0.50727.4927");
    ASSERT_TRUE(WriteFileBytes(m_save.File(L"NFWCHK.exe.config"), std::string(800, 'x')));
    CheckerExitsWith(1);
    m_mgr.dotNetMinVersion = L"2.0";
    m_mgr.dotNetUrl = L"https://dl.example.test/dotnetfx.exe";
    m_mgr.AddDotNetTask();

    ASSERT_EQ(m_mgr.tasks.size(), 1u);
    EXPECT_EQ(m_mgr.tasks[0].type, PT_DOTNET);
    EXPECT_EQ(m_mgr.tasks[0].url, L"https://dl.example.test/dotnetfx.exe");
    EXPECT_EQ(GetTrackValue("dotnetver"), "2.0");
    EXPECT_EQ(ReadFileBytes(m_report),
              WideToUtf8(m_save.File(L"NFWCHK.exe")) + "\nconfig locked\n" + ReadResource109());
    EXPECT_TRUE(SaveFolderFiles().empty());
}

// Names in the save folder that link to files elsewhere: the check writes
// its own files in their place and leaves the linked files as they were.
TEST_F(DotNetPrerequisiteTest, LinksPlantedInTheSaveFolderAreReplacedNotWrittenThrough)
{
    const std::string precious = "not to be overwritten";
    const std::wstring checkerTarget = m_work.File(L"precious-checker.bin");
    const std::wstring configTarget = m_work.File(L"precious-config.bin");
    ASSERT_TRUE(WriteFileBytes(checkerTarget, precious));
    ASSERT_TRUE(WriteFileBytes(configTarget, precious));
    ASSERT_TRUE(CreateHardLinkW(m_save.File(L"NFWCHK.exe").c_str(), checkerTarget.c_str(), nullptr)) << GetLastError();
    ASSERT_TRUE(CreateHardLinkW(m_save.File(L"NFWCHK.exe.config").c_str(), configTarget.c_str(), nullptr))
        << GetLastError();
    CheckerExitsWith(0);
    m_mgr.dotNetMinVersion = L"2.0";

    EXPECT_TRUE(m_mgr.CheckDotNetFramework());

    EXPECT_TRUE(CheckerRan()) << "the check ran its own program";
    EXPECT_EQ(ReadFileBytes(checkerTarget), precious);
    EXPECT_EQ(ReadFileBytes(configTarget), precious);
    EXPECT_TRUE(SaveFolderFiles().empty());
}

// The program log in a scratch file while the object lives.
class LogCapture {
public:
    LogCapture() : m_previous(g_simpleLog), m_log(UnicodeToAnsi(m_dir.File(L"test.log")))
    {
        g_simpleLog = &m_log;
        simpleLog::Log();
    }
    ~LogCapture() { g_simpleLog = m_previous; }
    std::string Text() const { return ReadFileBytes(m_dir.File(L"test.log")); }

private:
    ScratchDir m_dir;
    simpleLog* m_previous;
    simpleLog m_log;
};

bool IsEmptyFolder(const std::wstring& folder)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return true;
    bool empty = true;
    do {
        if (wcscmp(found.cFileName, L".") != 0 && wcscmp(found.cFileName, L"..") != 0) empty = false;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return empty;
}

// The save folder was judged when it was chosen; since then the folder, or a
// level above it, was moved away and a link to another folder put in its
// place. The check program runs with the installer's rights, so, like a
// package, it is started only after the road is judged again: it is not
// started, nothing is written or deleted through the link, the registry
// answers, and the log says why.
TEST_F(DotNetPrerequisiteTest, ACheckerFolderSwappedForALinkSinceItWasChosenIsNeverStarted)
{
    struct Case {
        const char* name;
        const wchar_t* swapped;  // the level of Brand\\Download\\ moved away, a link put in its place
        const wchar_t* moved;    // where the chosen folder is afterwards
    };
    const Case cases[] = {
        {"the save folder itself", L"Brand\\Download", L"Brand\\Download-moved\\"},
        {"the level above it", L"Brand", L"Brand-moved\\Download\\"},
    };
    Register(L"v2.0.50727", L"2.0.50727.4927");
    CheckerExitsWith(0);
    m_mgr.dotNetMinVersion = L"2.0";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir road;
        const std::wstring chosen = road.File(L"Brand\\Download\\");
        ASSERT_TRUE(CreatePrivateFolderTree(chosen));
        std::string reason;
        ASSERT_TRUE(IsFolderPathChangeableOnlyByTrusted(chosen, &reason)) << reason;
        m_mgr.saveFolder = chosen;

        // Whichever level is swapped, the save folder's text leads to
        // elsewhere\Download, where a file of another account lies.
        const std::wstring level = road.File(c.swapped);
        ASSERT_TRUE(MoveFileW(level.c_str(), (level + L"-moved").c_str())) << GetLastError();
        ScratchDir elsewhere;
        const std::wstring theirs = elsewhere.File(L"Download\\");
        ASSERT_TRUE(CreateDirectoryW(theirs.c_str(), nullptr));
        ASSERT_TRUE(WriteFileBytes(theirs + L"NFWCHK.exe.config", "theirs"));
        ASSERT_TRUE(testsupport::MakeUnixLink(level == road.File(L"Brand") ? elsewhere.Path() : theirs, level));
        DeleteFileW(m_report.c_str());
        LogCapture log;

        EXPECT_TRUE(m_mgr.CheckDotNetFramework()) << "the registry answers";

        EXPECT_FALSE(CheckerRan()) << "the check program was started through the link";
        EXPECT_EQ(ReadFileBytes(theirs + L"NFWCHK.exe.config"), "theirs");
        EXPECT_EQ(GetFileAttributesW((theirs + L"NFWCHK.exe").c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_TRUE(IsEmptyFolder(road.File(c.moved)));
        EXPECT_NE(log.Text().find("[ERROR] CheckDotNetFramework, save folder not trusted! path=[" +
                                  UnicodeToAnsi(chosen) + "NFWCHK.exe], link at=[" + UnicodeToAnsi(level) + "]"),
                  std::string::npos)
            << log.Text();
    }
}

// The save folder's road changes after the check's files were written and
// held, right before the check program would start: a level is moved away and
// a link put in its place. The program is not started, even where the link
// leads to the moved folder and so the paths still name the held files
// (only the road's judgement sees the link there). The files written are
// deleted wherever their names still lead to them, and a file of another
// account reached through the link is left as it was.
TEST_F(DotNetPrerequisiteTest, ARoadChangedAfterTheFilesWereWrittenStartsNothingAndLeavesNoFile)
{
    struct Case {
        const char* name;
        bool toTheMovedFolder;  // else to another account's folder with files of the same names
    };
    const Case cases[] = {
        {"a link to where the folder went", true},
        {"a link to another account's folder", false},
    };
    Register(L"v2.0.50727", L"2.0.50727.4927");
    CheckerExitsWith(1);
    m_mgr.dotNetMinVersion = L"2.0";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir road;
        const std::wstring chosen = road.File(L"Brand\\Download\\");
        ASSERT_TRUE(CreatePrivateFolderTree(chosen));
        m_mgr.saveFolder = chosen;
        const std::wstring level = road.File(L"Brand");
        const std::wstring moved = road.File(L"Brand-moved");
        ScratchDir elsewhere;
        const std::wstring theirs = elsewhere.File(L"Download\\");
        ASSERT_TRUE(CreateDirectoryW(theirs.c_str(), nullptr));
        ASSERT_TRUE(WriteFileBytes(theirs + L"NFWCHK.exe", "their program"));
        ASSERT_TRUE(WriteFileBytes(theirs + L"NFWCHK.exe.config", "their configuration"));
        bool swapped = false;
        SetDotNetCheckerHeldHook([&] {
            swapped = MoveFileW(level.c_str(), moved.c_str()) &&
                      testsupport::MakeUnixLink(c.toTheMovedFolder ? moved : elsewhere.Path(), level);
        });
        DeleteFileW(m_report.c_str());
        LogCapture log;

        EXPECT_TRUE(m_mgr.CheckDotNetFramework()) << "the registry answers";

        ASSERT_TRUE(swapped);
        EXPECT_FALSE(CheckerRan()) << "the check program was started through the link";
        EXPECT_NE(log.Text().find("[ERROR] CheckDotNetFramework, save folder not trusted! path=[" +
                                  UnicodeToAnsi(chosen) + "NFWCHK.exe], link at=[" + UnicodeToAnsi(level) + "]"),
                  std::string::npos)
            << log.Text();
        if (c.toTheMovedFolder) EXPECT_TRUE(IsEmptyFolder(moved + L"\\Download\\")) << log.Text();
        EXPECT_EQ(ReadFileBytes(theirs + L"NFWCHK.exe"), "their program");
        EXPECT_EQ(ReadFileBytes(theirs + L"NFWCHK.exe.config"), "their configuration");
        SetDotNetCheckerHeldHook(nullptr);
    }
}

TEST_F(DotNetPrerequisiteTest, Minimum20CheckerAloneDecides)
{
    struct Case {
        bool registered;
        int exitCode;
        bool present;
    };
    const Case cases[] = {
        {true, 0, true},
        {false, 0, true},  // a runtime the configuration allows (v4) runs it
        {false, 1, false},
        {true, 1, false},
    };
    m_mgr.dotNetMinVersion = L"2.0";
    for (const Case& c : cases) {
        regtest::DeleteTree(HKEY_LOCAL_MACHINE, kNdp, kView);
        if (c.registered) Register(L"v2.0.50727", L"2.0.50727.4927");
        CheckerExitsWith(c.exitCode);
        DeleteFileW(m_report.c_str());
        EXPECT_EQ(m_mgr.CheckDotNetFramework(), c.present) << c.registered << " " << c.exitCode;
        EXPECT_TRUE(CheckerRan());
        EXPECT_TRUE(SaveFolderFiles().empty());
    }
}

// Without the program there is nothing to run: the registry answers, and
// nothing is written to the save folder.
TEST_F(DotNetPrerequisiteTest, Minimum20WithoutTheCheckerOrItsConfigurationTakesTheRegistry)
{
    CheckerExitsWith(1);
    m_mgr.dotNetMinVersion = L"2.0";
    for (bool hideProgram : {true, false}) {
        SCOPED_TRACE(hideProgram ? "resource 105 missing" : "resource 109 missing");
        if (hideProgram) {
            HideExeResource(kDotNetCheckerResourceId);
        } else {
            ReplaceExeResource(kDotNetCheckerResourceId, m_standIn);
            HideXmlResource(kDotNetCheckerConfigResourceId);
        }
        regtest::DeleteTree(HKEY_LOCAL_MACHINE, kNdp, kView);
        EXPECT_FALSE(m_mgr.CheckDotNetFramework());
        Register(L"v2.0.50727", L"2.0.50727.4927");
        EXPECT_TRUE(m_mgr.CheckDotNetFramework());
        EXPECT_FALSE(CheckerRan());
        EXPECT_TRUE(SaveFolderFiles().empty());
    }
}

// The program carries the real check program: a .NET assembly (its entry is
// mscoree's _CorExeMain), with a configuration that allows both runtimes.
TEST(DotNetCheckerResources, TheInstallerCarriesTheCheckerAndItsConfiguration)
{
    std::string program;
    ASSERT_TRUE(ReadExeResource(kDotNetCheckerResourceId, program));
    EXPECT_EQ(program.compare(0, 2, "MZ"), 0);
    EXPECT_NE(program.find("_CorExeMain"), std::string::npos);
    EXPECT_NE(program.find("mscoree.dll"), std::string::npos);

    std::string config;
    ASSERT_EQ(ReadXmlResource(kDotNetCheckerConfigResourceId, config), XmlResourceStatus::Found);
    EXPECT_NE(config.find("<startup useLegacyV2RuntimeActivationPolicy=\"true\">"), std::string::npos);
    EXPECT_NE(config.find("<supportedRuntime version=\"v2.0.50727\"/>"), std::string::npos);
    EXPECT_NE(config.find("<supportedRuntime version=\"v4.0\"/>"), std::string::npos);
}

}  // namespace
