// Running the downloaded installers: the project's fake product installer is
// the package, its plan the installer's outcome and registry record. Each
// case has a brand key of its own in the prefix's registry, product ids of its
// own (the relation cache lives for the whole process) and a test id of its
// own on the web-API substitute, whose journal counts the log uploads.
#include "installer/install_run.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>

#include "foundation/hash/md5.h"
#include "foundation/system/folders.h"
#include "foundation/system/own_temp_folder.h"
#include "foundation/system/process_launch.h"
#include "foundation/system/string_util.h"
#include "foundation/system/system_programs.h"
#include "foundation/system/registry.h"
#include "foundation/system/text_convert.h"
#include "installer/held_file_checks.h"
#include "installer/ixo_mgr.h"
#include "services/track/track_records.h"
#include "installer/admin_run_folder.h"
#include "installer/package_run_copy.h"
#include "tests/services/support/web_services.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/unix_links.h"

using testsupport::ApiHostsScope;
using testsupport::ApiJournal;
using testsupport::CapturedLog;
using testsupport::ScratchDir;
using testsupport::ScriptReply;
using testsupport::TestId;

namespace {

constexpr int kDotNetPid = 9876;

int FreshPid() {
    static std::atomic<int> next{640000};
    return next++;
}

// The main window's part: what InstallTask reported, in order.
class InstallRecorder : public IxoNotifyHandler {
public:
    struct Call {
        int pid;
        int result;
        InstallState state;
    };
    void OnFinished(TaskInfo&, int) override {}
    void OnProgress(int64_t, int64_t, int, int) override {}
    void OnInstall(TaskInfo& task, int result) override { calls.push_back({task.pid, result, task.installState}); }
    std::vector<Call> calls;
};

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// One install run's surroundings: packages in a scratch folder, the install
// folder beside them, a brand key of its own, the API hosts carrying a test id.
class InstallWorld {
public:
    InstallWorld() : m_id(TestId("install")), m_api("id=" + m_id, "id=" + m_id), mgr{DownloadManagerFactory()} {
        const std::string token = testsupport::UniqueToken("brand");
        brand = L"IxoInstall" + std::wstring(token.begin(), token.end());
        mgr.productConfig.ProductBrand = brand;
        mgr.productConfig.ProductName = L"Quillory";
        mgr.productConfig.ProductID = L"10";
        mgr.runConfig.InstallPath = m_scratch.File(L"Programs\\");
        mgr.notifyHandler = &window;
    }
    ~InstallWorld() {
        for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
            RegKey software;
            if (software.Open(HKEY_LOCAL_MACHINE, L"Software", KEY_ALL_ACCESS | view))
                RegDeleteTreeW(software.Get(), brand.c_str());
        }
        // The run ends: its installers' logs are let go, then removed.
        mgr.heldNamedFiles.clear();
        for (const TaskInfo& task : mgr.tasks)
            DeleteFileW((OwnTempFolder() + L"IXO-" + std::to_wstring(task.pid) + L".log").c_str());
    }

    // A downloaded package: the fake installer with its plan. The plan's
    // "{brand}" becomes the world's brand. The relation query of the
    // pid answers the pid alone.
    TaskInfo& AddPackage(int pid, TaskType type, std::string plan) {
        const size_t at = plan.find("{brand}");
        if (at != std::string::npos) plan.replace(at, 7, WideToUtf8(brand));
        TaskInfo task;
        task.pid = pid;
        task.type = type;
        task.productName = L"P" + std::to_wstring(pid);
        task.productExe = L"P.exe";
        task.startup = type == PT_PRODUCT;
        task.downState = DOWN_DOWNLOADED;
        task.totalSize = 1000;
        task.fileName = std::to_wstring(pid) + L".exe";
        task.saveDir = m_scratch.Path();
        task.filePath = m_scratch.File(task.fileName);
        EXPECT_TRUE(CopyFileW(testsupport::WinePath(IXO_FAKE_INSTALLER).c_str(), task.filePath.c_str(), FALSE));
        // The installer runs from a copy elsewhere: its plan is named in the
        // environment, a section per product id (the .NET installer gets none).
        m_plans += (type == PT_DOTNET ? std::string("[nopid]") : "[" + std::to_string(pid) + "]") + "\n" + plan + "\n";
        EXPECT_TRUE(testsupport::WriteFileBytes(m_planPath, m_plans));
        EXPECT_TRUE(ScriptReply(m_id, "/v5/product/get-relation-pid/" + std::to_string(pid),
                                R"({"code":0,"msg":"ok","data":[)" + std::to_string(pid) + "]}"));
        mgr.tasks.push_back(task);
        return mgr.tasks.back();
    }

    // Uploads begun: one per distinct exit code.
    size_t UploadAttempts() const {
        const std::string text = log.Text();
        const std::string line = "[INFO] auto report error log, remark=[";
        size_t count = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++count;
        return count;
    }
    // Log reports the substitute received: an upload goes out only with a
    // log to send, which the product's installer writes at /LOG=.
    size_t LogReports() const { return ApiJournal(m_id, "https_primary", "/v1/product/logs/report").size(); }

    std::wstring brand;
    InstallRecorder window;

private:
    ScratchDir m_scratch;
    std::string m_id;
    ApiHostsScope m_api;
    std::wstring m_planPath = m_scratch.File(L"install.plan");
    std::string m_plans;
    testsupport::ScopedEnvironment m_planVariable{L"IXO_FAKE_INSTALLER_PLAN", m_planPath.c_str()};

public:
    CapturedLog log;
    IxoMgr mgr;
};

struct OutcomeCase {
    const char* name;
    TaskType type;
    bool dotNet;
    std::string plan;
    std::wstring productVersion;
    std::wstring fileVersion;
    bool md5Matched;
    bool forceInstall;
    int installRestartCount;
    bool packageMissing;
    // Expected.
    InstallState state;
    int result;
    bool packageKept;
    size_t uploads;
    bool allDone;
};

TEST(InstallTask, DecidesEachOutcomeFromTheExitCodeAndTheRegistry) {
    const char* record = "product=Quillory\nbrand={brand}\nmarker=InstallInfo\n";
    const OutcomeCase cases[] = {
        {"exit 0", PT_PRODUCT, false, "exit=0\n", L"12.1.2", L"", false, true, 0, false,
         INSTALL_INSTALLED, 0, true, 0, true},
        {"exit 3, the target installed with a further part", PT_PRODUCT, false,
         "exit=3\nversion=12.1.2.3456\n" + std::string(record), L"12.1.2", L"", false, true, 0, false,
         INSTALL_INSTALLED, 0, false, 0, true},
        {"exit 3, the package's version as target", PT_PRODUCT, false,
         "exit=3\nversion=4.0.0.1\n" + std::string(record), L"", L"4.0.0.1", true, true, 0, false,
         INSTALL_INSTALLED, 0, true, 0, true},
        {"exit 3, an installed version that merely contains the target", PT_PRODUCT, false,
         "exit=3\nversion=12.1.0.5\n" + std::string(record), L"2.1.0", L"", false, true, 0, false,
         INSTALL_FAILED, 3, false, 1, false},
        // A dependent's installed version decides the same way: the target
        // and its further parts, never a version that merely contains it.
        {"a dependent: exit 3, the target installed with a further part", PT_DEPENDENT, false,
         "exit=3\nversion=2.1.0.7\n" + std::string(record), L"2.1.0", L"", false, true, 0, false, INSTALL_INSTALLED, 0,
         false, 0, true},
        {"a dependent: exit 3, an installed version that contains the target", PT_DEPENDENT, false,
         "exit=3\nversion=12.1.0.5\n" + std::string(record), L"2.1.0", L"", false, true, 0, false, INSTALL_FAILED, 3,
         false, 1, false},
        {"exit 5, nothing installed", PT_PRODUCT, false, "exit=5\n", L"12.1.2", L"", false, true, 0, false,
         INSTALL_FAILED, 5, false, 1, false},
        {"exit 5, nothing installed, the package matched an MD5", PT_PRODUCT, false, "exit=5\n", L"12.1.2", L"", true,
         true, 0, false, INSTALL_FAILED, 5, true, 1, false},
        {".NET failing on its second run", PT_DOTNET, true, "exit=5\n", L"", L"", false, true, 1, false,
         INSTALL_FAILED, 5, false, 1, false},
        {".NET failing on its third run counts as installed", PT_DOTNET, true, "exit=5\n", L"", L"", false, true, 2,
         false, INSTALL_INSTALLED, 0, false, 0, true},
        {"an optional dependent failing", PT_DEPENDENT, false, "exit=7\n", L"", L"", false, false, 0, false,
         INSTALL_FAILED, 7, false, 1, true},
        {"a forced dependent failing", PT_DEPENDENT, false, "exit=7\n", L"", L"", false, true, 0, false,
         INSTALL_FAILED, 7, false, 1, false},
        {"a missing package", PT_PRODUCT, false, "exit=0\n", L"12.1.2", L"", false, true, 0, true,
         INSTALL_FAILED, -1, false, 1, false},
    };
    for (const OutcomeCase& c : cases) {
        SCOPED_TRACE(c.name);
        InstallWorld world;
        const int pid = c.dotNet ? kDotNetPid : FreshPid();
        TaskInfo& task = world.AddPackage(pid, c.type, c.plan);
        task.productVersion = c.productVersion;
        task.fileVersion = c.fileVersion;
        task.forceInstall = c.forceInstall;
        task.installRestartCount = c.installRestartCount;
        if (c.md5Matched) world.mgr.SetMd5Matched(pid);
        if (c.packageMissing) DeleteFileW(task.filePath.c_str());
        world.mgr.BuildInstallPara(L"ENG");

        const uint64_t result = world.mgr.InstallTask(c.type);

        const TaskInfo& done = world.mgr.tasks[0];
        EXPECT_EQ(done.installState, c.state);
        ASSERT_EQ(world.window.calls.size(), 1u);
        EXPECT_EQ(world.window.calls[0].pid, pid);
        EXPECT_EQ(world.window.calls[0].result, c.result);
        EXPECT_EQ(world.window.calls[0].state, c.state);
        EXPECT_EQ(InstallResultAllDone(result), c.allDone);
        EXPECT_EQ(InstallResultTaskCount(result), 1u);
        EXPECT_EQ(Exists(done.filePath), c.packageKept);
        EXPECT_EQ(world.UploadAttempts(), c.uploads);
        const bool installerLogWritten = c.type == PT_PRODUCT && !c.packageMissing;
        EXPECT_EQ(world.LogReports(), installerLogWritten ? c.uploads : 0u);
        EXPECT_GT(done.installStart, 0);
        EXPECT_GE(done.installEnd, done.installStart);
        if (done.installCode != 0) {
            EXPECT_TRUE(world.log.Contains("[INFO] IxoMgr InstallTask res: " + std::to_string(done.installCode)));
        }
    }
}

// The package runs elevated: it is checked against its MD5 list once more
// through the handle that keeps it from being replaced until its installer
// has ended. A package swapped since its download is not run; it is deleted
// and no longer counts as matched, so that a restart downloads it again.
TEST(InstallTask, RunsOnlyAPackageThatStillMatchesItsMd5) {
    struct Case {
        const char* name;
        int list;     // 0 the package's digest and another, 1 the same in upper case, 2 none, 3 an empty pair
        bool swapped;
        bool runs;
    };
    const Case cases[] = {
        {"matching", 0, false, true},
        {"matching in upper case", 1, false, true},
        {"no digest to check", 2, false, true},
        {"an empty pair", 3, false, true},
        {"swapped since its download", 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstallWorld world;
        const int pid = FreshPid();
        TaskInfo& task = world.AddPackage(pid, PT_PRODUCT, "exit=0\n");
        const std::string md5 = GetFileMd5(task.filePath);
        ASSERT_EQ(md5.size(), 32u);
        const std::string lists[] = {"0123456789abcdef0123456789abcdef," + md5, ToUpperText(md5), "", ","};
        task.md5List = Utf8ToWide(lists[c.list]);
        if (c.swapped) {
            std::string bytes = testsupport::ReadFileBytes(task.filePath);
            bytes.push_back('\0');
            ASSERT_TRUE(testsupport::WriteFileBytes(task.filePath, bytes));
        }
        world.mgr.SetMd5Matched(pid);
        world.mgr.BuildInstallPara(L"ENG");
        const std::wstring installerLog = OwnTempFolder() + L"IXO-" + std::to_wstring(pid) + L".log";

        world.mgr.InstallTask(PT_PRODUCT);

        const TaskInfo& done = world.mgr.tasks[0];
        EXPECT_EQ(done.installState, c.runs ? INSTALL_INSTALLED : INSTALL_FAILED);
        EXPECT_EQ(!testsupport::ReadFileBytes(installerLog).empty(), c.runs) << "the installer ran";
        EXPECT_EQ(Exists(done.filePath), c.runs);
        EXPECT_EQ(world.mgr.IsMd5Matched(pid), c.runs);
        ASSERT_EQ(world.window.calls.size(), 1u);
        EXPECT_EQ(world.window.calls[0].result, c.runs ? 0 : -1);
        EXPECT_EQ(world.log.Contains("[ERROR] IxoMgr InstallTask, package no longer matches its md5! pid=[" +
                                     std::to_string(pid) + "]"),
                  !c.runs)
            << world.log.Text();
    }
}

// The race another program would run: while installs run, another process re-points a link
// in the package's path between the checked package's folder and a folder
// holding another program of the same name. The road is judged right before
// each run, and the shell is only handed a path that still names the held,
// checked file: the other program never starts, and a path through a link is
// refused with the reason in the log.
TEST(InstallTask, AReRepointedLinkInThePackagesPathNeverStartsAnotherProgram) {
    InstallWorld world;
    ScratchDir road;
    const std::wstring checked = road.File(L"checked\\");
    const std::wstring planted = road.File(L"planted\\");
    ASSERT_TRUE(CreateDirectoryW(checked.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(planted.c_str(), nullptr));
    const std::wstring fake = testsupport::WinePath(IXO_FAKE_INSTALLER);
    ASSERT_TRUE(CopyFileW(fake.c_str(), (checked + L"setup.exe").c_str(), FALSE));
    ASSERT_TRUE(testsupport::WriteFileBytes(checked + L"setup.exe.plan", "exit=0\n"));
    // The other program: the same installer a byte longer, with its own exit code.
    ASSERT_TRUE(testsupport::WriteFileBytes(planted + L"setup.exe", testsupport::ReadFileBytes(fake) + '\0'));
    ASSERT_TRUE(testsupport::WriteFileBytes(planted + L"setup.exe.plan", "exit=77\n"));
    const std::wstring link = road.File(L"Download");
    ASSERT_TRUE(testsupport::MakeUnixLink(checked, link));

    const int pid = FreshPid();
    TaskInfo& task = world.AddPackage(pid, PT_PRODUCT, "exit=0\n");
    task.filePath = link + L"\\setup.exe";
    task.md5List = Utf8ToWide(GetFileMd5(checked + L"setup.exe"));
    world.mgr.SetMd5Matched(pid);
    world.mgr.BuildInstallPara(L"ENG");

    testsupport::LinkFlipper flipper(checked, planted, link);
    ASSERT_TRUE(flipper.Started()) << "the loop that re-points the link did not start";
    for (int attempt = 0; attempt < 12; ++attempt) {
        SCOPED_TRACE(attempt);
        TaskInfo& again = world.mgr.tasks[0];
        again.installState = INSTALL_NOT_INSTALLED;
        again.installRestartCount = attempt;
        world.mgr.InstallTask(PT_PRODUCT);
        EXPECT_NE(world.mgr.tasks[0].installCode, 77) << "the planted program ran";
        EXPECT_EQ(world.mgr.tasks[0].installCode, -1) << "a path through a link was run";
    }
    EXPECT_TRUE(world.log.Contains("[ERROR] IxoMgr InstallTask, package folder not trusted! pid=[" +
                                   std::to_string(pid) + "]"))
        << world.log.Text();
    EXPECT_TRUE(world.log.Contains("link at=[" + WideToUtf8(link) + "]")) << world.log.Text();
    // Neither program was deleted through the link.
    EXPECT_TRUE(Exists(checked + L"setup.exe"));
    EXPECT_TRUE(Exists(planted + L"setup.exe"));
}

// What the test does at the moment the package has just been held: replace
// the link of the package's road by a real folder of the same name that
// holds another program.
struct RoadSwap {
    std::wstring link;
    std::wstring other;  // the other program's folder, moved to the link's name
    bool done = false;
};
RoadSwap g_roadSwap;

void SwapTheRoadOnceHeld(const std::wstring& packagePath) {
    if (g_roadSwap.done || packagePath.compare(0, g_roadSwap.link.size(), g_roadSwap.link) != 0) return;
    g_roadSwap.done = true;
    EXPECT_TRUE(testsupport::MoveFolderOverUnixLink(g_roadSwap.other, g_roadSwap.link));
}

// The road is judged once the package is held, and what was held is what the
// path named at the hold. A level of the road that was a link at the hold and
// is a real folder of the same name by the judgement passes it, and the path
// then names a file that was neither held nor checked against the digest:
// it never runs, though the held file matches the digest.
TEST(InstallTask, RunsNothingWhenThePathNoLongerNamesTheHeldPackage) {
    InstallWorld world;
    ScratchDir road;
    const std::wstring checked = road.File(L"checked\\");
    const std::wstring other = road.File(L"other\\");
    ASSERT_TRUE(CreateDirectoryW(checked.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(other.c_str(), nullptr));
    const std::wstring fake = testsupport::WinePath(IXO_FAKE_INSTALLER);
    ASSERT_TRUE(CopyFileW(fake.c_str(), (checked + L"setup.exe").c_str(), FALSE));
    ASSERT_TRUE(testsupport::WriteFileBytes(checked + L"setup.exe.plan", "exit=0\n"));
    ASSERT_TRUE(testsupport::WriteFileBytes(other + L"setup.exe", testsupport::ReadFileBytes(fake) + '\0'));
    ASSERT_TRUE(testsupport::WriteFileBytes(other + L"setup.exe.plan", "exit=77\n"));
    const std::wstring link = road.File(L"Download");
    ASSERT_TRUE(testsupport::MakeUnixLink(checked, link));

    const int pid = FreshPid();
    TaskInfo& task = world.AddPackage(pid, PT_PRODUCT, "exit=0\n");
    task.filePath = link + L"\\setup.exe";
    task.md5List = Utf8ToWide(GetFileMd5(checked + L"setup.exe"));
    world.mgr.SetMd5Matched(pid);
    world.mgr.BuildInstallPara(L"ENG");
    const std::wstring installerLog = OwnTempFolder() + L"IXO-" + std::to_wstring(pid) + L".log";
    g_roadSwap = RoadSwap{link, other};
    SetPackageHeldHook(SwapTheRoadOnceHeld);

    world.mgr.InstallTask(PT_PRODUCT);
    SetPackageHeldHook(nullptr);

    ASSERT_TRUE(g_roadSwap.done) << "the package was never held";
    std::string why;
    EXPECT_TRUE(IsFileFolderRoadTrusted(task.filePath, &why)) << "the road's judgement stops it first: " << why;
    EXPECT_EQ(world.mgr.tasks[0].installCode, -1);
    EXPECT_EQ(world.mgr.tasks[0].installState, INSTALL_FAILED);
    EXPECT_EQ(testsupport::ReadFileBytes(installerLog), "") << "a program ran";
    EXPECT_TRUE(world.log.Contains("[ERROR] IxoMgr InstallTask, package path no longer names the held file! pid=[" +
                                   std::to_string(pid) + "]."))
        << world.log.Text();
}

TEST(InstallTask, LogsWhyARegistryVersionDecides) {
    InstallWorld world;
    const int pid = FreshPid();
    world.AddPackage(pid, PT_PRODUCT,
                     "exit=3\nversion=12.1.0.5\nproduct=Quillory\nbrand={brand}\nmarker=InstallInfo\n")
        .productVersion = L"2.1.0";
    world.mgr.BuildInstallPara(L"ENG");
    world.mgr.InstallTask(PT_PRODUCT);
    const std::string p = std::to_string(pid);
    EXPECT_TRUE(world.log.Contains("[WARN] IxoMgr InstallTask, product [" + p +
                                   "] has [1] installed version(s) but none matches target [2.1.0], error code [3]. "
                                   "Treating as failed."))
        << world.log.Text();

    InstallWorld second;
    const int other = FreshPid();
    second.AddPackage(other, PT_PRODUCT,
                      "exit=3\nversion=12.1.2.3456\nproduct=Quillory\nbrand={brand}\nmarker=InstallInfo\n")
        .productVersion = L"12.1.2";
    second.mgr.BuildInstallPara(L"ENG");
    second.mgr.InstallTask(PT_PRODUCT);
    EXPECT_TRUE(second.log.Contains("[WARN] IxoMgr InstallTask, product [" + std::to_string(other) +
                                    "] found matching version [12.1.2.3456] for target [12.1.2] despite error code "
                                    "[3]. Treating as success."))
        << second.log.Text();
}

// The logs go up once per distinct exit code of a manager's life; a repeat of
// the same code is only counted.
TEST(InstallTask, UploadsTheLogsOncePerDistinctExitCode) {
    InstallWorld world;
    const int a = FreshPid(), b = FreshPid(), c = FreshPid();
    world.AddPackage(a, PT_DEPENDENT, "exit=5\n");
    world.AddPackage(b, PT_DEPENDENT, "exit=5\n");
    world.AddPackage(c, PT_DEPENDENT, "exit=6\n");
    world.mgr.BuildInstallPara(L"ENG");

    const uint64_t result = world.mgr.InstallTask(PT_DEPENDENT);
    EXPECT_FALSE(InstallResultAllDone(result));
    EXPECT_EQ(InstallResultTaskCount(result), 3u);
    EXPECT_EQ(world.UploadAttempts(), 2u);
    EXPECT_EQ(world.mgr.GetErrorReportCount(2005), 2);
    EXPECT_EQ(world.mgr.GetErrorReportCount(2006), 1);
    EXPECT_TRUE(world.log.Contains("[INFO] auto report error log, remark=[pid=" + std::to_string(a) +
                                   ", install err=5]."));
    EXPECT_FALSE(world.log.Contains("remark=[pid=" + std::to_string(b)));
}

// Only downloaded tasks not yet installed run; the result counts every task of
// the type and is done only when each one is.
TEST(InstallTask, RunsOnlyDownloadedTasksAndEncodesDoneAndCount) {
    {
        IxoMgr empty{DownloadManagerFactory()};
        EXPECT_EQ(empty.InstallTask(PT_PRODUCT), 1u);
    }
    InstallWorld world;
    const int ready = FreshPid(), waiting = FreshPid(), optional = FreshPid(), installed = FreshPid();
    world.AddPackage(ready, PT_DEPENDENT, "exit=0\n");
    world.AddPackage(waiting, PT_DEPENDENT, "exit=0\n").downState = DOWN_DOWNLOADING;
    TaskInfo& failedDownload = world.AddPackage(optional, PT_DEPENDENT, "exit=0\n");
    failedDownload.downState = DOWN_FAILED;
    failedDownload.forceInstall = false;
    world.AddPackage(installed, PT_DEPENDENT, "exit=9\n").installState = INSTALL_INSTALLED;
    world.AddPackage(FreshPid(), PT_PRODUCT, "exit=0\n");
    world.mgr.BuildInstallPara(L"ENG");

    uint64_t result = world.mgr.InstallTask(PT_DEPENDENT);
    EXPECT_EQ(result, MakeInstallResult(false, 4));
    EXPECT_EQ(result, 4ull << 32);
    ASSERT_EQ(world.window.calls.size(), 1u);
    EXPECT_EQ(world.window.calls[0].pid, ready);
    EXPECT_EQ(world.mgr.tasks[1].installState, INSTALL_NOT_INSTALLED);
    EXPECT_EQ(world.mgr.tasks[4].installState, INSTALL_NOT_INSTALLED);  // another type

    world.mgr.tasks[1].downState = DOWN_DOWNLOADED;
    result = world.mgr.InstallTask(PT_DEPENDENT);
    EXPECT_EQ(result, (4ull << 32) | 1u);
    EXPECT_EQ(world.window.calls.size(), 2u);

    // An optional dependent whose download failed: every task done, nothing run.
    InstallWorld onlyOptional;
    TaskInfo& skipped = onlyOptional.AddPackage(FreshPid(), PT_DEPENDENT, "exit=0\n");
    skipped.downState = DOWN_FAILED;
    skipped.forceInstall = false;
    EXPECT_EQ(onlyOptional.mgr.InstallTask(PT_DEPENDENT), (1ull << 32) | 1u);
    EXPECT_TRUE(onlyOptional.window.calls.empty());
}

// What the copy's start sees: its path and its layer in the 64-bit view.
std::wstring g_copyStarted;
std::wstring g_layerAtStart;
const wchar_t kLayers[] = L"Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Layers";

std::wstring LayerOf(const std::wstring& program, REGSAM view) {
    RegKey key;
    std::wstring layer;
    if (key.Open(HKEY_LOCAL_MACHINE, kLayers, KEY_READ | view)) ReadRegStringValue(key.Get(), program.c_str(), 64, layer);
    return layer;
}

void RecordLayerAtStart(const std::wstring& copy) {
    g_copyStarted = copy;
    g_layerAtStart = LayerOf(copy, KEY_WOW64_64KEY) + L"|" + LayerOf(copy, KEY_WOW64_32KEY);
}

// The layer is written for the program that runs, the copy, right before it
// starts, and goes with it: its path is never used again.
TEST(InstallTask, WritesTheCompatibilityLayerOfTheCopyThatRunsAndRemovesItAfter) {
    InstallWorld world;
    TaskInfo& task = world.AddPackage(FreshPid(), PT_PRODUCT, "exit=0\n");
    task.compatLayer = L"RUNASADMIN";
    world.mgr.BuildInstallPara(L"ENG");
    g_copyStarted.clear();
    SetPackageCopyHook(RecordLayerAtStart);
    world.mgr.InstallTask(PT_PRODUCT);
    SetPackageCopyHook(nullptr);

    EXPECT_EQ(world.mgr.tasks[0].installState, INSTALL_INSTALLED);
    ASSERT_FALSE(g_copyStarted.empty()) << "no copy started";
    EXPECT_EQ(g_layerAtStart, L"RUNASADMIN|RUNASADMIN");
    for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
        EXPECT_EQ(LayerOf(g_copyStarted, view), L"") << view;
        EXPECT_EQ(LayerOf(task.filePath, view), L"") << view;
    }
}

TEST(InstalledVersionMatches, AcceptsTheTargetAndItsFurtherPartsOnly) {
    struct Case {
        const wchar_t* installed;
        const wchar_t* target;
        bool matches;
    };
    const Case cases[] = {
        {L"12.1.2.3456", L"12.1.2", true},
        {L"12.1.2", L"12.1.2", true},
        {L"12.1.2.3456", L"12.1.2.3456", true},
        {L"12.1.0.5", L"2.1.0", false},
        {L"2.1.01", L"2.1.0", false},
        {L"12.1.23", L"12.1.2", false},
        {L"12.1", L"12.1.2", false},
        {L"12.1.2", L"", false},
        {L"", L"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InstalledVersionMatches(c.installed, c.target), c.matches) << WideToUtf8(c.installed) << " / "
                                                                             << WideToUtf8(c.target);
}

TEST(DeleteInstalledPackages, DeletesThePackagesOfInstalledTasksOnly) {
    ScratchDir save;
    IxoMgr mgr{DownloadManagerFactory()};
    CapturedLog log;
    auto task = [&](int pid, InstallState state, const wchar_t* name) {
        TaskInfo t;
        t.pid = pid;
        t.type = PT_DEPENDENT;
        t.installState = state;
        if (name) {
            t.filePath = save.File(name);
            testsupport::WriteFileBytes(t.filePath, "package");
        }
        return t;
    };
    mgr.tasks = {task(1, INSTALL_INSTALLED, L"one.exe"), task(2, INSTALL_FAILED, L"two.exe"),
                 task(3, INSTALL_INSTALLED, nullptr), task(4, INSTALL_INSTALLED, L"locked.exe")};
    mgr.tasks[2].filePath = save.File(L"gone.exe");
    // A package another program holds without delete sharing stays, with a warning.
    HANDLE held = CreateFileW(mgr.tasks[3].filePath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);

    mgr.DeleteInstalledPackages();
    CloseHandle(held);

    EXPECT_FALSE(Exists(mgr.tasks[0].filePath));
    EXPECT_TRUE(Exists(mgr.tasks[1].filePath));
    EXPECT_TRUE(Exists(mgr.tasks[3].filePath));
    const std::string dir = WideToUtf8(save.Path());
    EXPECT_TRUE(log.Contains("[INFO] Deleted package successfully: pid=[1], type=[1], path=[" + dir + "one.exe]"));
    EXPECT_TRUE(log.Contains("[WARN] Failed to delete package: pid=[4], type=[1], path=[" + dir +
                             "locked.exe], error=[32]"))
        << log.Text();
    EXPECT_FALSE(log.Contains("pid=[3]"));
    EXPECT_TRUE(log.Contains("[INFO] DeleteInstalledPackages: cleanup completed."));
}

// A package whose folder is reached through a link is never deleted: the
// link could lead to any file by the time it is followed.
TEST(DeleteInstalledPackages, DeletesNothingThroughALink) {
    ScratchDir save;
    const std::wstring real = save.File(L"real\\");
    ASSERT_TRUE(CreateDirectoryW(real.c_str(), nullptr));
    ASSERT_TRUE(testsupport::WriteFileBytes(real + L"one.exe", "package"));
    const std::wstring link = save.File(L"link");
    ASSERT_TRUE(testsupport::MakeUnixLink(real, link));
    IxoMgr mgr{DownloadManagerFactory()};
    CapturedLog log;
    TaskInfo task;
    task.pid = 5;
    task.type = PT_PRODUCT;
    task.installState = INSTALL_INSTALLED;
    task.filePath = link + L"\\one.exe";
    mgr.tasks = {task};

    mgr.DeleteInstalledPackages();

    EXPECT_TRUE(Exists(real + L"one.exe"));
    EXPECT_TRUE(log.Contains("[ERROR] IxoMgr DeleteInstalledPackages, package folder not trusted! pid=[5]"))
        << log.Text();
    EXPECT_TRUE(log.Contains("[WARN] Failed to delete package: pid=[5], type=[2]")) << log.Text();
}

}  // namespace

namespace {

// A line of the fake installer's log that starts with key and a blank, without them.
std::string LogValue(const std::string& log, const std::string& key) {
    const size_t at = log.find(key + " ");
    if (at == std::string::npos) return std::string();
    const size_t end = log.find_first_of("\r\n", at);
    return log.substr(at + key.size() + 1, end == std::string::npos ? std::string::npos : end - at - key.size() - 1);
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return text;
}

// The run folder a package ran from, as its installer logged it: a folder
// made for the run under the Windows folder's Temp; its working folder was
// the system folder.
std::string ExpectRunFolder(const std::string& installerLog, const TaskInfo& task) {
    const std::string program = LogValue(installerLog, "program");
    const std::string prefix = WideToUtf8(AdminRunFolderParent() + kPackageRunPrefix);
    EXPECT_EQ(Lower(program).rfind(Lower(prefix), 0), 0u) << installerLog;
    const std::string name = "\\" + WideToUtf8(task.filePath.substr(task.filePath.find_last_of(L'\\') + 1));
    EXPECT_TRUE(program.size() > name.size() && program.compare(program.size() - name.size(), name.size(), name) == 0)
        << "the copy keeps the package's name: " << program;
    const std::string folder = program.substr(0, program.find_last_of('\\'));
    std::string system = WideToUtf8(SystemFolder());
    while (!system.empty() && system.back() == '\\') system.pop_back();
    EXPECT_EQ(Lower(LogValue(installerLog, "folder")), Lower(system)) << "the working folder";
    return folder;
}

}  // namespace

// The package runs from a copy in a folder made for its run, in the system
// folder, never in its save folder or the folder the installer was started
// from (often the downloads folder), where a library the package looks for
// may lie. The folder is gone once the installer has ended.
TEST(InstallTask, RunsThePackageFromAFolderMadeForItsRunAndRemovesIt) {
    for (const int exitCode : {0, 5}) {
        SCOPED_TRACE(exitCode);
        InstallWorld world;
        const int pid = FreshPid();
        TaskInfo& task = world.AddPackage(pid, PT_PRODUCT, "exit=" + std::to_string(exitCode) + "\n");
        world.mgr.BuildInstallPara(L"ENG");
        const std::wstring installerLog = OwnTempFolder() + L"IXO-" + std::to_wstring(pid) + L".log";
        ScratchDir downloads;
        wchar_t saved[MAX_PATH] = {};
        GetCurrentDirectoryW(MAX_PATH, saved);
        ASSERT_TRUE(SetCurrentDirectoryW(downloads.Path().c_str()));

        world.mgr.InstallTask(PT_PRODUCT);
        SetCurrentDirectoryW(saved);

        EXPECT_EQ(world.mgr.tasks[0].installCode, exitCode);
        const std::string log = testsupport::ReadFileBytes(installerLog);
        const std::string folder = ExpectRunFolder(log, task);
        EXPECT_FALSE(Exists(Utf8ToWide(folder))) << "the run folder was left behind";
    }
}

// Many installers load a library by its bare name at start, which the system
// looks for beside the program first. One put in the save folder (where the
// user's programs may write) never loads into the elevated package: the
// package runs elsewhere, and the install succeeds.
TEST(InstallTask, ALibraryPutInTheSaveFolderNeverLoadsIntoThePackage) {
    InstallWorld world;
    const int pid = FreshPid();
    TaskInfo& task = world.AddPackage(pid, PT_PRODUCT, "exit=0\nload=version.dll\n");
    const std::wstring planted = task.saveDir + L"version.dll";
    ASSERT_TRUE(CopyFileW(testsupport::WinePath(IXO_PLANTED_LIBRARY).c_str(), planted.c_str(), FALSE));
    // Windows takes a library that is not a known one from beside the
    // program first; Wine does when told to prefer native files of the name
    // (the test program runs with WINEDLLOVERRIDES version=n,b, which a
    // child takes from its parent's start). Shown once: started from the
    // save folder, the package loads the planted library.
    ASSERT_EQ(RunExe(task.filePath, L"/PID=" + std::to_wstring(pid), SystemFolder()), 0);
    ASSERT_TRUE(Exists(planted + L".loaded")) << "Wine takes no library from beside the program here";
    ASSERT_TRUE(DeleteFileW((planted + L".loaded").c_str()));
    world.mgr.BuildInstallPara(L"ENG");
    const std::wstring installerLog = OwnTempFolder() + L"IXO-" + std::to_wstring(pid) + L".log";

    world.mgr.InstallTask(PT_PRODUCT);

    EXPECT_EQ(world.mgr.tasks[0].installCode, 0);
    EXPECT_EQ(world.mgr.tasks[0].installState, INSTALL_INSTALLED);
    const std::string log = testsupport::ReadFileBytes(installerLog);
    EXPECT_NE(log.find("load version.dll "), std::string::npos) << log;
    EXPECT_EQ(Lower(LogValue(log, "load")).find(Lower(WideToUtf8(task.saveDir))), std::string::npos) << log;
    EXPECT_FALSE(Exists(planted + L".loaded")) << "the planted library ran in the package: " << log;
    const std::string folder = ExpectRunFolder(log, task);
    EXPECT_FALSE(Exists(Utf8ToWide(folder))) << "the run folder was left behind";
}

// A link at the package's own name to a checked package elsewhere, whose
// digest matches: the held file is the one the link leads to, not a file of
// the package's folder, and it never runs.
TEST(InstallTask, RunsNothingThroughALinkAtThePackagesName) {
    InstallWorld world;
    ScratchDir road;
    const std::wstring checked = road.File(L"checked\\");
    const std::wstring folder = road.File(L"Download\\");
    ASSERT_TRUE(CreateDirectoryW(checked.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    const std::wstring fake = testsupport::WinePath(IXO_FAKE_INSTALLER);
    ASSERT_TRUE(CopyFileW(fake.c_str(), (checked + L"setup.exe").c_str(), FALSE));
    ASSERT_TRUE(testsupport::WriteFileBytes(checked + L"setup.exe.plan", "exit=77\n"));
    ASSERT_TRUE(testsupport::WriteFileBytes(folder + L"setup.exe.plan", "exit=77\n"));
    ASSERT_TRUE(testsupport::MakeUnixLink(checked + L"setup.exe", folder + L"setup.exe"));

    const int pid = FreshPid();
    TaskInfo& task = world.AddPackage(pid, PT_PRODUCT, "exit=0\n");
    task.filePath = folder + L"setup.exe";
    task.md5List = Utf8ToWide(GetFileMd5(checked + L"setup.exe"));
    world.mgr.SetMd5Matched(pid);
    world.mgr.BuildInstallPara(L"ENG");
    std::string why;
    ASSERT_TRUE(IsFileFolderRoadTrusted(task.filePath, &why)) << why;

    world.mgr.InstallTask(PT_PRODUCT);

    EXPECT_EQ(world.mgr.tasks[0].installCode, -1);
    EXPECT_EQ(world.mgr.tasks[0].installState, INSTALL_FAILED);
    EXPECT_TRUE(world.log.Contains("[ERROR] IxoMgr InstallTask, package path no longer names the held file! pid=[" +
                                   std::to_string(pid) + "]."))
        << world.log.Text();
}
