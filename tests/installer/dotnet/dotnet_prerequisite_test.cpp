#include "installer/dotnet_prerequisite.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "foundation/system/folder_access.h"
#include "foundation/system/system_programs.h"
#include "foundation/system/text_convert.h"
#include "installer/admin_run_folder.h"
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

std::string Lower(std::string text)
{
    for (char& c : text) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return text;
}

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

// The check program runs with its configuration from a folder made for the
// check, in the system folder, never in the folder the installer was started
// from: nobody could change the configuration while it ran, the folder is
// gone afterwards, and a configuration an earlier run left in the save folder
// is neither read nor touched.
TEST_F(DotNetPrerequisiteTest, Minimum20IsConfirmedByTheChecker)
{
    Register(L"v2.0.50727", L"2.0.50727.4927");
    const std::string earlier(800, 'x');
    ASSERT_TRUE(WriteFileBytes(m_save.File(L"NFWCHK.exe.config"), earlier));
    CheckerExitsWith(1);
    m_mgr.dotNetMinVersion = L"2.0";
    m_mgr.dotNetUrl = L"https://dl.example.test/dotnetfx.exe";
    ScratchDir downloads;
    wchar_t saved[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, saved);
    ASSERT_TRUE(SetCurrentDirectoryW(downloads.Path().c_str()));
    m_mgr.AddDotNetTask();
    SetCurrentDirectoryW(saved);

    ASSERT_EQ(m_mgr.tasks.size(), 1u);
    EXPECT_EQ(m_mgr.tasks[0].type, PT_DOTNET);
    EXPECT_EQ(m_mgr.tasks[0].url, L"https://dl.example.test/dotnetfx.exe");
    EXPECT_EQ(GetTrackValue("dotnetver"), "2.0");
    const std::string report = ReadFileBytes(m_report);
    const size_t first = report.find('\n');
    const size_t second = report.find('\n', first + 1);
    ASSERT_NE(second, std::string::npos) << report;
    const std::string program = report.substr(0, first);
    const std::string prefix = WideToUtf8(AdminRunFolderParent() + kPackageRunPrefix);
    EXPECT_EQ(Lower(program).rfind(Lower(prefix), 0), 0u) << report;
    EXPECT_EQ(program.substr(program.find_last_of('\\') + 1), "NFWCHK.exe");
    std::string system = WideToUtf8(SystemFolder());
    while (!system.empty() && system.back() == '\\') system.pop_back();
    EXPECT_EQ(Lower(report.substr(first + 1, second - first - 1)), Lower(system)) << "the working folder";
    EXPECT_EQ(report.substr(second + 1), "config locked\n" + ReadResource109());
    EXPECT_EQ(GetFileAttributesW(Utf8ToWide(program.substr(0, program.find_last_of('\\'))).c_str()),
              INVALID_FILE_ATTRIBUTES)
        << "the run folder was left behind";
    EXPECT_EQ(SaveFolderFiles(), std::vector<std::wstring>{L"NFWCHK.exe.config"});
    EXPECT_EQ(ReadFileBytes(m_save.File(L"NFWCHK.exe.config")), earlier);
}

// Names in the save folder that link to files elsewhere: the check runs
// its own files from its own folder and leaves the names and the linked files
// as they were.
TEST_F(DotNetPrerequisiteTest, LinksPlantedInTheSaveFolderAreNeitherWrittenThroughNorRun)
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
    EXPECT_EQ(SaveFolderFiles(), (std::vector<std::wstring>{L"NFWCHK.exe", L"NFWCHK.exe.config"}));
}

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

// The save folder swapped for a link to another account's folder since it
// was chosen, with files of the check's names there: the check never uses
// the save folder, so it runs from its own folder, and nothing is written,
// deleted or run through the link.
TEST_F(DotNetPrerequisiteTest, ASaveFolderSwappedForALinkIsNeitherWrittenNorRunFrom)
{
    Register(L"v2.0.50727", L"2.0.50727.4927");
    CheckerExitsWith(0);
    m_mgr.dotNetMinVersion = L"2.0";
    ScratchDir road;
    const std::wstring chosen = road.File(L"Brand\\Download\\");
    ASSERT_TRUE(CreatePrivateFolderTree(chosen));
    m_mgr.saveFolder = chosen;
    const std::wstring level = road.File(L"Brand\\Download");
    ASSERT_TRUE(MoveFileW(level.c_str(), (level + L"-moved").c_str())) << GetLastError();
    ScratchDir elsewhere;
    const std::wstring theirs = elsewhere.File(L"Download\\");
    ASSERT_TRUE(CreateDirectoryW(theirs.c_str(), nullptr));
    ASSERT_TRUE(WriteFileBytes(theirs + L"NFWCHK.exe", "their program"));
    ASSERT_TRUE(WriteFileBytes(theirs + L"NFWCHK.exe.config", "their configuration"));
    ASSERT_TRUE(testsupport::MakeUnixLink(theirs, level));
    struct LinkGone {
        std::wstring link;
        ~LinkGone() { testsupport::RemoveUnixLink(link); }
    } linkGone{level};

    EXPECT_TRUE(m_mgr.CheckDotNetFramework());

    EXPECT_TRUE(CheckerRan()) << "the check ran its own program";
    EXPECT_EQ(ReadFileBytes(m_report).rfind(WideToUtf8(theirs), 0), std::string::npos);
    EXPECT_EQ(ReadFileBytes(theirs + L"NFWCHK.exe"), "their program");
    EXPECT_EQ(ReadFileBytes(theirs + L"NFWCHK.exe.config"), "their configuration");
    EXPECT_TRUE(IsEmptyFolder(level + L"-moved\\"));
}

// While the check runs, its two files lie in its run folder, and nobody can
// open them for writing.
TEST_F(DotNetPrerequisiteTest, TheChecksFilesAreHeldInTheirRunFolderUntilItStarts)
{
    Register(L"v2.0.50727", L"2.0.50727.4927");
    CheckerExitsWith(0);
    m_mgr.dotNetMinVersion = L"2.0";
    std::wstring seen;
    std::vector<std::wstring> files;
    int writable = 0;
    SetDotNetCheckerHeldHook([&](const std::wstring& folder) {
        seen = folder;
        for (const wchar_t* name : {kDotNetCheckerName, kDotNetCheckerConfigName}) {
            // Listing the held folder by name would need its delete sharing.
            if (GetFileAttributesW((folder + name).c_str()) != INVALID_FILE_ATTRIBUTES) files.push_back(name);
            const HANDLE file = CreateFileW((folder + name).c_str(), GENERIC_WRITE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file != INVALID_HANDLE_VALUE) {
                ++writable;
                CloseHandle(file);
            }
        }
    });

    EXPECT_TRUE(m_mgr.CheckDotNetFramework());

    ASSERT_FALSE(seen.empty()) << "the check's files were never held";
    EXPECT_EQ(Lower(WideToUtf8(seen)).rfind(Lower(WideToUtf8(AdminRunFolderParent() + kPackageRunPrefix)), 0), 0u);
    EXPECT_EQ(files, (std::vector<std::wstring>{L"NFWCHK.exe", L"NFWCHK.exe.config"}));
    EXPECT_EQ(writable, 0);
    EXPECT_TRUE(CheckerRan());
    EXPECT_EQ(GetFileAttributesW(seen.c_str()), INVALID_FILE_ATTRIBUTES) << "the run folder was left behind";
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
