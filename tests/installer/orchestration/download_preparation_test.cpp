// Task building against the local test server: the package chosen for the
// machine, the task list of the normal and the fork instance, the strategy
// queries (only for a known size, with the size in MiB) with the probe's
// analytics event, the temporary package an interrupted run left, and the
// preparation around it: the server configuration's second try, the banner,
// the member-benefit query and an installed copy of the product.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <mutex>
#include <regex>

#include "foundation/json/json_doc.h"
#include "foundation/system/client_sign.h"
#include "foundation/system/registry.h"
#include "foundation/system/text_convert.h"
#include "installer/ixo_mgr.h"
#include "services/track/track_records.h"
#include "services/webapi/prodweb_host.h"
#include "tests/installer/orchestration/support/orchestration_support.h"
#include "tests/services/support/web_services.h"

using testsupport::ApiHostsScope;
using testsupport::ApiJournal;
using testsupport::CapturedLog;
using testsupport::CollectedEventProperties;
using testsupport::DownloadEventLine;
using testsupport::Escape;
using testsupport::EngineRecord;
using testsupport::FreshProductId;
using testsupport::JournalEntry;
using testsupport::LocalServer;
using testsupport::PackageUrl;
using testsupport::RecordingEngineFactory;
using testsupport::ScratchDir;
using testsupport::ScratchDrive;
using testsupport::ScriptReply;
using testsupport::StartCollectedAnalytics;
using testsupport::TestId;

namespace {

// A manager with a recording engine, a scratch drive, a scratch save folder
// and the web API pointed at the substitute with this test's id.
struct Preparation {
    // The default of 1ull << 40 is 1 TiB of reported free space, enough for even the 5 GiB package
    // below to stay in its folder. A test that wants the save folder to move passes a small number
    // instead, such as 100. The members are built in the order of their declaration, so id is
    // ready when drive and api are initialised from the list here.
    explicit Preparation(uint64_t freeBytes = 1ull << 40) : drive(freeBytes), api("id=" + id, "id=" + id) {
        IxoMgr& m = mgr;
        // A new product id for each Preparation keeps log lines, request targets and replies that
        // carry the id from matching those of an earlier case.
        m.productConfig.ProductID = std::to_wstring(FreshProductId());
        m.productConfig.ProductBrand = L"Talvenor";
        m.productConfig.ProductName = L"Quillory";
        m.productConfig.ProductExe = L"Quillory.exe";
        m.productConfig.ProductArg = L"--welcome";
        m.productConfig.ProductInstallArg = L"/QUIET";
        m.productConfig.ProductInsCmple = L"WIN7RTM";
        m.productConfig.SceneCode = L"sc9";
        // This version stands in the server configuration before anything is fetched. A test that
        // checks what happens without a server answer has to reset serverConfig first.
        m.serverConfig.version = L"9.8.7.6";
        // Tests append file names to saveFolder without a separator, so this path has to end in
        // one.
        m.saveFolder = save.Path();
        // Both machine flags are set by hand so that the package choice does not depend on the
        // Windows the tests run on. They describe 32-bit Windows, and a case that needs x64 or
        // ARM64 overrides them before the build.
        m.isWow64 = false;
        m.isArm64 = false;
    }
    // The configuration holds the id as text, while tasks carry it as an int, so comparisons go
    // through this conversion. _wtoi gives 0 for text that is not a number, hence ProductID must
    // stay numeric.
    int Pid() const { return _wtoi(mgr.productConfig.ProductID.c_str()); }
    // Requests of this test to the strategy routes, on any listener.
    std::vector<JournalEntry> StrategyRequests() const {
        // The substring matches both /v3/downloader/strategy/preheat and
        // /v3/downloader/strategy?pid=..., and the journal's order is kept. Callers rely on that
        // when they expect the preheat request at index 0 and the slice request at index 1.
        std::vector<JournalEntry> kept;
        for (const JournalEntry& entry : LocalServer::Get().Journal(id))
            if (entry.target.find("/v3/downloader/strategy") != std::string::npos) kept.push_back(entry);
        return kept;
    }

    // Has to stay ahead of api, whose initialiser reads it. The same text tags the URLs, the
    // scripted replies and the journal queries, which is how one case finds its own traffic on the
    // shared server.
    std::string id = TestId("prep");
    std::shared_ptr<EngineRecord> engine = std::make_shared<EngineRecord>();
    ScratchDrive drive;
    ScratchDir save;
    ApiHostsScope api;
    // Declared last so that it is destroyed first: the hosts, the folders and the engine record
    // still exist while the manager goes away.
    IxoMgr mgr{RecordingEngineFactory(engine)};
};

// Gives a forced dependent with both an x86 and an x64 package and no digests or fork mark. Tests
// change single fields of the returned copy, for example by clearing Url_Downx64 or setting
// ForkInstall.
DependentProduct Dependent(const std::wstring& pid) {
    DependentProduct d;
    d.ProductID = pid;
    d.ProductName = L"Dep " + pid;
    d.ProductExe = L"dep" + pid + L".exe";
    d.Url_Down = L"https://dl.example.test/dep" + pid + L".exe";
    d.Url_Downx64 = L"https://dl.example.test/dep" + pid + L"_x64.exe";
    d.ForceInstall = L"true";
    d.filesize = L"4321";
    return d;
}

// Points the platform and product-web hosts at the substitute's "https"
// listener (with the faults after the test's id) and makes it answer the
// runtime configuration with these keys.
void ServeRuntime(Preparation& prep, const std::string& runtimeKeys, const std::string& faults = std::string()) {
    // With the faults "failfirst=1" the base ends in /x/id=<id>,failfirst=1, so the faults travel
    // in the path of each request made under it. The part up to here must match the target that
    // the configuration test spells out.
    const std::string base = "https://localhost:" + std::to_string(LocalServer::Get().Port("https")) + "/x/id=" +
                             prep.id + (faults.empty() ? "" : "," + faults);
    // The platform host is given a trailing slash and the product-web base below is not. Expected
    // targets have a single slash between the id part and the route.
    prep.mgr.productConfig.ServerHost = Utf8ToWide(base) + L"/";
    prep.mgr.productConfig.PrivacyPost = L"0";
    SetProductWebBase(base);
    const std::string document = "<?xml version=\"1.0\" encoding=\"utf-8\"?><vqrp><downloader><runtime>" +
                                 runtimeKeys + "</runtime></downloader></vqrp>";
    // Both values are escaped because the document contains characters such as &, = and <, which
    // would otherwise split or end the query parameter. The fatal assertion needs a function that
    // returns void, so this helper cannot return a result.
    ASSERT_TRUE(LocalServer::Get().Control("/_ctl/runtime?id=" + Escape(prep.id) + "&body=" + Escape(document)));
}

// Keeps the order of the tasks, so a single comparison with the expected list checks membership,
// count and sequence together.
std::vector<int> Pids(const std::vector<TaskInfo>& tasks) {
    std::vector<int> pids;
    for (const TaskInfo& task : tasks) pids.push_back(task.pid);
    return pids;
}

}  // namespace

// Each row sets the machine flags and three sources of package URLs, then checks that URL,
// digests, install folder and dependent package agree with each other. The product is 64-bit only
// on a 64-bit machine whose dependents have an x64 package too: one dependent without it brings
// the whole run down to 32 bits.
TEST(BuildProductAndDepentTask, ChoosesThePackageForTheMachine) {
    // Symbolic package names; each becomes a URL of the substitute that
    // answers 404, so no size is known and no strategy is asked.
    struct Case {
        const char* name;
        bool wow64, arm64, dependentHasX64;
        // The local names go into the product configuration and the server names into the server
        // configuration. An empty name means that no URL is set at all, which is different from a
        // URL that answers 404.
        const char *local86, *local64, *localArm;
        // These flags are text, "1" or "0", one for each architecture. With "1" the server's URL
        // of that architecture is passed over, even when the local one is empty.
        const wchar_t *only86, *only64, *onlyArm;
        const char *server86, *server64, *serverArm;
        const char* url;
        const wchar_t* md5List;
        // The tracked bitness, which need not match the package. In the two rows that go back to
        // x86 it stays "64" although the URL and the digests are the x86 ones.
        const char* bits;
        const char* log;
    };
    // Trace the row with the empty x64 URL: the machine is x64, only64 is "1" and there is no
    // local x64 name, so srv64 is not used and the x64 URL ends up empty. The build then takes
    // srv86 with S32,H32. In the next row the server's x86 URL is missing as well, and loc86 is
    // the last resort.
    const Case cases[] = {
        {"32-bit Windows", false, false, true, "loc86", "loc64", "", L"0", L"0", L"0", "srv86", "srv64", "",
         "srv86", L"S32,H32", "32", "bit=[32] package."},
        {"x64 with one dependent lacking an x64 package", true, false, false, "", "", "", L"0", L"0", L"0", "srv86",
         "srv64", "", "srv86", L"S32,H32", "32", "bit=[32] package."},
        {"x64", true, false, true, "", "", "", L"0", L"0", L"0", "srv86", "srv64", "", "srv64", L"S64,H64", "64",
         "bit=[64] package."},
        {"ARM64 without an ARM64 package takes x64", true, true, true, "", "", "", L"0", L"0", L"0", "srv86",
         "srv64", "", "srv64", L"S64,H64", "64", "bit=[64] package."},
        {"ARM64", true, true, true, "", "", "", L"0", L"0", L"0", "srv86", "srv64", "srvA", "srvA", L"SA,HA", "64",
         "bit=[64] package."},
        {"ARM64 with only a local ARM64 package", true, true, true, "", "", "locA", L"0", L"0", L"0", "srv86", "",
         "", "locA", L"SA,HA", "64", "use local arm64 down url."},
        {"an empty x64 URL goes back to x86 with the x86 digests", true, false, true, "loc86", "", "", L"0", L"1",
         L"0", "srv86", "srv64", "", "srv86", L"S32,H32", "64", "[WARN] BuildProductAndDepentTask, x64 url empty, back to x86."},
        {"and to the local x86 URL without a server one", true, false, true, "loc86", "", "", L"0", L"1", L"0", "",
         "srv64", "", "loc86", L"S32,H32", "64", "[WARN] BuildProductAndDepentTask, use local x86 down url."},
        {"OnlyUseLocalUrl x86", false, false, true, "loc86", "", "", L"1", L"0", L"0", "srv86", "srv64", "",
         "loc86", L"S32,H32", "32", "[INFO] BuildProductAndDepentTask, use local x86 down url."},
        {"OnlyUseLocalUrl x64", true, false, true, "loc86", "loc64", "", L"0", L"1", L"0", "srv86", "srv64", "",
         "loc64", L"S64,H64", "64", "[INFO] BuildProductAndDepentTask, use local x64 down url."},
        {"no server x86 URL", false, false, true, "loc86", "", "", L"0", L"0", L"0", "", "srv64", "", "loc86",
         L"S32,H32", "32", "[INFO] BuildProductAndDepentTask, use local x86 down url."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Preparation prep;
        // The same name gives the same URL within one case, so the lambda serves both to fill the
        // configurations and to state the expected result. The empty name has to stay an empty
        // string, as the fallbacks depend on it.
        auto url = [&prep](const char* name) {
            return *name ? PackageUrl(prep.id, std::string("/") + name + ".exe", "status=404") : std::wstring();
        };
        IxoMgr& mgr = prep.mgr;
        mgr.isWow64 = c.wow64;
        mgr.isArm64 = c.arm64;
        ProductConfig& local = mgr.productConfig;
        local.Downurl_Url_Down = url(c.local86);
        local.Downurl_x64_Url_Down = url(c.local64);
        local.Downurl_arm64_Url_Down = url(c.localArm);
        local.Downurl_OnlyUseLocalUrl = c.only86;
        local.Downurl_x64_OnlyUseLocalUrl = c.only64;
        local.Downurl_arm64_OnlyUseLocalUrl = c.onlyArm;
        ServerRuntimeConfig& server = mgr.serverConfig;
        server.download_url = url(c.server86);
        server.download_url_x64 = url(c.server64);
        server.download_url_arm64 = url(c.serverArm);
        // Digests are set for the server configuration alone. A local URL is therefore still
        // expected with the server's digests of the same architecture, as in the rows that end in
        // loc86 with S32,H32.
        server.md5 = L"S32";
        server.history_md5_32 = L"H32";
        server.md5_64 = L"S64";
        server.history_md5_64 = L"H64";
        server.md5_arm64 = L"SA";
        server.history_md5_arm64 = L"HA";
        DependentProduct dependent = Dependent(L"7001");
        dependent.md5 = L"D32";
        dependent.history_md5_32 = L"DH32";
        dependent.md5_64 = L"D64";
        // A missing x64 package of a dependent is expressed by an empty URL, and this is what
        // turns the second row into a 32-bit run on an x64 machine.
        if (!c.dependentHasX64) dependent.Url_Downx64.clear();
        local.dependents = {dependent};
        CapturedLog log;

        mgr.BuildProductAndDepentTask();

        // Fatal on a mismatch because the checks below index tasks 0 and 1. It also fixes the
        // order: the product comes before its dependents.
        ASSERT_EQ(Pids(mgr.tasks), (std::vector<int>{prep.Pid(), 7001}));
        EXPECT_EQ(mgr.tasks[0].url, url(c.url));
        EXPECT_EQ(mgr.tasks[0].md5List, c.md5List);
        // Derived from the expected bitness and not from the product's URL. When the product goes
        // back to x86, the install folder and the dependents are still expected to be the 64-bit
        // ones.
        const bool use64 = std::string(c.bits) == "64";
        EXPECT_EQ(GetTrackValue("downpackagebits"), c.bits);
        EXPECT_EQ(mgr.defaultInstallDir, use64 ? mgr.programFilesNative : mgr.programFilesX86);
        // Dependents follow the product's bitness, also on ARM64 machines;
        // an empty digest list joins without a comma.
        EXPECT_EQ(mgr.tasks[1].url, use64 ? dependent.Url_Downx64 : dependent.Url_Down);
        EXPECT_EQ(mgr.tasks[1].md5List, use64 ? L"D64" : L"D32,DH32");
        // The chosen URL answers 404 in all rows, so the size query has nothing to report and the
        // size stays 0.
        EXPECT_EQ(mgr.packageSize, 0u);
        EXPECT_TRUE(log.Contains(c.log)) << log.Text();
    }
}

// The same four dependents are configured in each case, and the instance kind decides which become
// tasks. 7001 and 7002 have no fork mark and go with the product, while 7003 and 10819 are marked
// and belong to the fork instance. 10819 drops out once the companion is found installed.
TEST(BuildProductAndDepentTask, TheForkInstanceHoldsOnlyTheForkDependents) {
    struct Case {
        const char* name;
        bool forkInstance;
        bool companionInstalled;
        std::vector<int> pids;  // 0 stands for the product
    };
    const Case cases[] = {
        {"normal instance", false, false, {0, 7001, 7002}},
        {"fork instance", true, false, {7003, 10819}},
        {"fork instance with the companion installed", true, true, {7003}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Preparation prep;
        IxoMgr& mgr = prep.mgr;
        mgr.isForkInstance = c.forkInstance;
        mgr.productConfig.Downurl_Url_Down = PackageUrl(prep.id, "/product.exe", "status=404");
        // Names the optional dependent as the startup product. In the fork cases 7002 has no task,
        // so the loop below expects startup to be false for all tasks there.
        mgr.productConfig.StartupProduct = L"7002";
        DependentProduct optional = Dependent(L"7002");
        // Makes 7002 the single entry without forced installation, so the check below can tell a
        // flag that was read from one that is merely set for all tasks.
        optional.ForceInstall = L"false";
        DependentProduct fork = Dependent(L"7003");
        fork.ForkInstall = L"1";
        DependentProduct companion = Dependent(L"10819");
        companion.ForkInstall = L"1";
        mgr.productConfig.dependents = {Dependent(L"7001"), optional, fork, companion};
        ScratchDir companionFolder;
        // Held by pointer because only one case registers the companion. It is declared after
        // companionFolder, so the registration is removed before the folder it points into.
        std::unique_ptr<testsupport::CompanionRegistration> registration;
        if (c.companionInstalled) {
            // The registered path has to lead to a file that exists. Two bytes are enough, since
            // the test never runs it.
            ASSERT_TRUE(testsupport::WriteFileBytes(companionFolder.File(L"Lumahub.exe"), "MZ"));
            registration.reset(new testsupport::CompanionRegistration(companionFolder.File(L"Lumahub.exe")));
        }
        CapturedLog log;

        mgr.BuildProductAndDepentTask();

        std::vector<int> expected = c.pids;
        // The product's id is new in each case and unknown when the table is written, so the
        // placeholder is replaced here.
        for (int& pid : expected) {
            if (pid == 0) pid = prep.Pid();
        }
        ASSERT_EQ(Pids(mgr.tasks), expected);
        // Expected in the normal instance too: the flag tells that the configuration has fork
        // dependents, not that this instance holds their tasks.
        EXPECT_TRUE(mgr.hasForkDependents);
        EXPECT_EQ(log.Contains("[INFO] already install lhb."), c.companionInstalled);
        EXPECT_EQ(GetTrackValue("startupproduct"), "7002");
        for (const TaskInfo& task : mgr.tasks) {
            EXPECT_EQ(task.saveDir, mgr.saveFolder) << task.pid;
            EXPECT_EQ(task.startup, task.pid == 7002) << task.pid;
            EXPECT_EQ(task.forceInstall, task.pid != 7002) << task.pid;
            EXPECT_EQ(task.type, task.pid == prep.Pid() ? PT_PRODUCT : PT_DEPENDENT) << task.pid;
        }
        // In the fork cases index 0 is a dependent, so the product's fields can be checked only
        // for the normal instance. There the version comes from the server configuration and the
        // other fields from the product configuration.
        if (!c.forkInstance) {
            const TaskInfo& product = mgr.tasks[0];
            EXPECT_EQ(product.productVersion, L"9.8.7.6");
            EXPECT_EQ(product.productName, L"Quillory");
            EXPECT_EQ(product.productExe, L"Quillory.exe");
            EXPECT_EQ(product.productArg, L"--welcome");
            EXPECT_EQ(product.installArg, L"/QUIET");
            EXPECT_EQ(product.compatLayer, L"WIN7RTM");
            EXPECT_EQ(product.sceneCode, L"sc9");
            EXPECT_EQ(mgr.tasks[1].productName, L"Dep 7001");
            // The configuration gives the size as the text "4321", and the task has it as a
            // number. The version below stays empty because a dependent does not inherit the
            // product's.
            EXPECT_EQ(mgr.tasks[1].packageSize, 4321);
            EXPECT_TRUE(mgr.tasks[1].productVersion.empty());
        }
    }
}

// With a known size the build sends two requests, first for the probe's parameters and then for
// the slice strategy with the measured throughput. Without a size neither is sent, and the task
// keeps zeros in its strategy fields.
TEST(BuildProductAndDepentTask, AsksForAStrategyOnlyWhenThePackageSizeIsKnownAndInMiB) {
    struct Case {
        const char* name;
        const char* path;
        const char* faults;
        uint64_t size;
        const char* sizeMb;  // "" when no strategy may be asked
    };
    // 3145745 bytes are 3 * 1048576 + 17, so the size in MiB is rounded up to 4. 5368709120 bytes
    // are exactly 5120 MiB and must not become 5121. That size also exceeds 32 bits: cut to 32
    // bits it would be 1073741824, which would be sent as 1024.
    const Case cases[] = {
        {"unknown size", "/bytes/3145745", "status=404", 0, ""},
        {"3 MiB and 17 bytes", "/bytes/3145745", "", 3145745, "4"},
        {"5 GiB", "/dl/lenlie/5368709120/4096", "", 5368709120ull, "5120"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Preparation prep;
        IxoMgr& mgr = prep.mgr;
        // Copied before the build, because the build may replace mgr.saveFolder and the original
        // is needed for the comparison at the end.
        const std::wstring folder = mgr.saveFolder;
        mgr.productConfig.Downurl_Url_Down = PackageUrl(prep.id, c.path, c.faults);
        CapturedLog log;

        mgr.BuildProductAndDepentTask();

        ASSERT_EQ(mgr.tasks.size(), 1u);
        const TaskInfo& task = mgr.tasks[0];
        EXPECT_EQ(mgr.packageSize, c.size);
        std::vector<JournalEntry> requests = prep.StrategyRequests();
        if (!*c.sizeMb) {
            EXPECT_TRUE(requests.empty());
            EXPECT_EQ(task.strategyFlags, 0);
            EXPECT_EQ(task.sliceCount + task.concurrency, 0);
            // Without a size the package goes to the drive with most space.
            EXPECT_EQ(mgr.saveFolder, prep.drive.Path() + L"Talvenor\\Download\\");
            EXPECT_TRUE(log.Contains("[INFO] save the package on the max free disk.")) << log.Text();
            continue;
        }
        const std::string pid = std::to_string(prep.Pid());
        // Fatal because both entries are read below. The count also shows that neither query is
        // repeated.
        ASSERT_EQ(requests.size(), 2u);
        // The question mark after "preheat" here and after "strategy" in the next check tells the
        // two routes apart, as one path is the beginning of the other.
        EXPECT_NE(requests[0].target.find("/v3/downloader/strategy/preheat?pid=" + pid + "&package_size=" + c.sizeMb),
                  std::string::npos)
            << requests[0].target;
        EXPECT_NE(requests[1].target.find("/v3/downloader/strategy?pid=" + pid + "&throughput_mbps="),
                  std::string::npos)
            << requests[1].target;
        EXPECT_NE(requests[1].target.find(std::string("&package_size=") + c.sizeMb), std::string::npos)
            << requests[1].target;
        // This test scripts no reply, so the numbers and texts from here on are the substitute's
        // standard answer.
        EXPECT_EQ(task.strategyFlags, 1);
        EXPECT_EQ(task.sliceCount, 8);
        EXPECT_EQ(task.concurrency, 4);
        EXPECT_EQ(task.strategyVersion, "slice-v1");
        EXPECT_EQ(task.networkTier, "fast");
        EXPECT_EQ(task.packageTierMinMb + "-" + task.packageTierMaxMb, "100-500");
        // The default free space is far above both known sizes, so nothing forces the package off
        // the configured folder.
        EXPECT_EQ(mgr.saveFolder, folder);
        EXPECT_TRUE(log.Contains("[INFO] query package size=[" + std::to_string(c.size) + "] by domain_url."));
        EXPECT_TRUE(log.Contains("slice strategy hit, pid=[" + pid + "], slice_count=[8], concurrency=[4]"));
    }
}

// The package is 5000 bytes and the drive has room for less: a run that keeps
// its temporary package keeps the save folder; otherwise the folder moves. The
// path comes from the run-config file in the first save folder, and is judged
// by the folder the run finally saves in: an interrupted run that had moved
// for space left its package where the move leads again.
TEST(BuildProductAndDepentTask, SettlesTheTemporaryPackageOfAnInterruptedRun) {
    struct Case {
        const char* name;
        bool resume;
        // In the save folder, "*name" in another folder, "+name" in the
        // folder the move for space leads to.
        const wchar_t* file;
        // Size in bytes of the file left behind. The package served has 5000 bytes, which is the
        // limit between a file that is deleted and one that is kept.
        size_t size;
        bool remains;
        bool folderKept;
    };
    // The pair 4999 and 5000 pins the limit: a temporary package is dropped only when it is
    // strictly smaller than the package. The rows with 10 bytes would fall under the limit as
    // well, so their files survive for other reasons: the folder, the name or the missing resume
    // state. In the last row the file is kept while the folder still differs from the first one,
    // because it lies in the folder the run moved to.
    const Case cases[] = {
        {"smaller: deleted", true, L"setup.exe.~P2S", 4999, false, false},
        {"as large: kept", true, L"setup.exe.~P2S", 5000, true, true},
        {"larger: kept", true, L"setup.exe.~P2S", 6000, true, true},
        {"a foreign folder: untouched", true, L"*setup.exe.~P2S", 10, true, false},
        {"not a temporary package: untouched", true, L"setup.exe", 10, true, false},
        {"not resuming: untouched", false, L"setup.exe.~P2S", 10, true, false},
        {"smaller, where the move leads: deleted there", true, L"+setup.exe.~P2S", 4999, false, false},
        {"as large, where the move leads: kept there", true, L"+setup.exe.~P2S", 5000, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 100 free bytes are less than the 5000 of the package, so a case that does not keep a
        // temporary package in the first folder has to move.
        Preparation prep(100);
        IxoMgr& mgr = prep.mgr;
        ScratchDir elsewhere;
        const std::wstring folder = mgr.saveFolder;
        const std::wstring moved = prep.drive.Path() + L"Talvenor\\Download\\";
        // The target of the move is created beforehand so that a "+" case can place its file
        // there. The call builds the missing parent folders too, and it reports success only for a
        // folder that did not exist yet, so a used drive would stop the test here.
        ASSERT_EQ(SHCreateDirectoryExW(nullptr, moved.c_str(), nullptr), ERROR_SUCCESS);
        // The leading mark selects the folder and is skipped with c.file + 1. For example,
        // "+setup.exe.~P2S" becomes Talvenor\Download\setup.exe.~P2S on the scratch drive.
        const std::wstring path = c.file[0] == L'*'   ? elsewhere.File(c.file + 1)
                                  : c.file[0] == L'+' ? moved + (c.file + 1)
                                                      : mgr.saveFolder + c.file;
        ASSERT_TRUE(testsupport::WriteFileBytes(path, std::string(c.size, 'x')));
        mgr.productConfig.Downurl_Url_Down = PackageUrl(prep.id, "/bytes/5000");
        mgr.runConfigPath = mgr.saveFolder + L"IXO_DOWNTASK_" + mgr.productConfig.ProductID + L".xml";
        // Status 1 stands for a run to resume and 0 for none. The path of the temporary package is
        // written in both cases, so the row without resume shows that the path alone causes no
        // deletion.
        ASSERT_TRUE(testsupport::WriteFileBytes(mgr.runConfigPath, std::string("<config><Status>") +
                                                                       (c.resume ? "1" : "0") +
                                                                       "</Status><TmpPackagePath>" +
                                                                       WideToUtf8(path) + "</TmpPackagePath></config>"));
        // Has to run before the build, while the save folder is still the first one: it turns the
        // file into the resume flag and the remembered path. The check behind it makes sure that a
        // later result is not due to a file that was never read.
        mgr.ReadRunConfig();
        ASSERT_EQ(mgr.resume, c.resume);
        CapturedLog log;

        mgr.BuildProductAndDepentTask();

        EXPECT_EQ(mgr.packageSize, 5000u);
        EXPECT_EQ(GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES, c.remains);
        if (c.remains) {
            // A kept file must also have its old length, since the bytes already downloaded are
            // what a resumed run builds on.
            EXPECT_EQ(testsupport::ReadFileBytes(path).size(), c.size);
        }
        EXPECT_EQ(log.Contains("[INFO] delete old temp package."), !c.remains) << log.Text();
        EXPECT_EQ(mgr.saveFolder, c.folderKept ? folder : prep.drive.Path() + L"Talvenor\\Download\\");
        ASSERT_EQ(mgr.tasks.size(), 1u);
        // The task has to carry the folder as it is after the move, not the one the build started
        // with.
        EXPECT_EQ(mgr.tasks[0].saveDir, mgr.saveFolder);
    }
}

// Local and server values differ wherever both are given, so each expectation shows which source
// won. The download URL, license, languages and .NET settings come from the server, while the
// thank-you page and the install time depend on the case.
TEST(PrepareDown, PutsTheDotNetTaskFirstAndSettlesThePagesAndTheInstallTime) {
    struct Case {
        const char* name;
        const wchar_t* onlyLocal;
        const char* installUrl;  // XML text of the server's install_url
        // With the local page preferred, a server page that has a back_url parameter is still
        // used, but the parameter's value becomes the local page. Without such a parameter the
        // local page replaces the server's entirely. It also steps in when the server names no
        // page.
        const wchar_t* thankYou;
        const wchar_t* installTime;
        // The configured text is taken when it is a number that is large enough: "600" gives 600
        // and "120" gives 120. "90" is too small and "6o0", with a letter in the middle, is not a
        // number, so both give 240.
        int estimate;
    };
    const Case cases[] = {
        {"server page", L"0", "https://web.test/ok?a=1&amp;back_url=x", L"https://web.test/ok?a=1&back_url=x", L"90",
         240},
        {"local page as the back URL", L"1", "https://web.test/ok?back_url=x", L"https://web.test/ok?back_url=local",
         L"600", 600},
        {"local page", L"1", "https://web.test/ok", L"local", L"120", 120},
        {"no server page", L"0", "", L"local", L"6o0", 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Preparation prep;
        IxoMgr& mgr = prep.mgr;
        const std::wstring packageUrl = PackageUrl(prep.id, "/product.exe", "status=404");
        // For an empty URL the whole element is left out, so the case stands for a server that
        // does not mention the page.
        const std::string install = *c.installUrl ? "<install_url>" + std::string(c.installUrl) + "</install_url>" : "";
        // No .NET Framework release reaches version 9.9, so the requirement is unmet on any test
        // machine and the .NET task is built. The local minimum of 4.0 could already be met, which
        // would hide a mix-up of the two sources.
        ServeRuntime(prep, "<version>9.8.7.6</version><netfx_minver>9.9</netfx_minver>"
                           "<netfxlite_url>https://dl.example.test/ndp.exe</netfxlite_url>"
                           "<oiap_url>https://web.test/license</oiap_url><languages>en,de</languages>" +
                               install + "<download_url>" + WideToUtf8(packageUrl) + "</download_url>");
        mgr.productConfig.Installurl_Url_Install = L"local";
        mgr.productConfig.Installurl_OnlyUseLocalUrl = c.onlyLocal;
        mgr.productConfig.Dotnetminver = L"4.0";
        mgr.productConfig.Dotneturl = L"https://dl.example.test/local-ndp.exe";
        mgr.productConfig.Url_License = L"https://local.test/license";
        mgr.productConfig.Languages = L"en";
        mgr.productConfig.InstallTime = c.installTime;
        mgr.productConfig.dependents = {Dependent(L"7001")};

        mgr.PrepareDown();

        // 9876 is the pid under which the .NET task is listed. It stands before the product
        // because the product depends on it.
        ASSERT_EQ(Pids(mgr.tasks), (std::vector<int>{9876, prep.Pid(), 7001}));
        EXPECT_EQ(mgr.tasks[0].type, PT_DOTNET);
        EXPECT_EQ(mgr.tasks[0].url, L"https://dl.example.test/ndp.exe");
        EXPECT_EQ(mgr.dotNetMinVersion, L"9.9");
        EXPECT_EQ(mgr.tasks[1].url, packageUrl);
        EXPECT_EQ(mgr.tasks[1].productVersion, L"9.8.7.6");
        EXPECT_EQ(mgr.thankYouUrl, c.thankYou);
        EXPECT_EQ(mgr.licenseUrl, L"https://web.test/license");
        EXPECT_EQ(mgr.languageList, L"en,de");
        EXPECT_EQ(mgr.installTimeEstimate, c.estimate);
    }
}

// The probe's "preheat_end" event: what the probe measured (its log line
// gives the elapsed time and bytes) and the slice strategy it led to, or
// zeros and empty texts when the strategy missed. The first case is found by
// its strategy version, the second by the bytes only its package has.
TEST(BuildProductAndDepentTask, ReportsTheBandwidthProbeAndTheStrategyItLedTo) {
    // Has to come before the first build, since the events are read back from what was collected.
    // One call serves both cases.
    StartCollectedAnalytics();
    struct Case {
        const char* name;
        bool sliceHit;
        bool resume;
        const char* path;
        int probed;  // bytes the probe reads: the package up to 1 MiB
        const char* strategy;  // the event's strategy part after "is_timeout"; {v} stands for the version
    };
    // The first package is larger than the 1 MiB the probe is told to read, so 1048576 bytes are
    // measured. The second has 777777 bytes and is read to its end.
    const Case cases[] = {
        {"slice strategy hit", true, true, "/bytes/3145745", 1048576,
         "package_tier=\"1-10\" strategy_version=\"{v}\" network_tier=\"mid\" chunk_cnt=6 chunk_size=\"\" "
         "concurrency_cnt=3"},
        {"slice strategy missed", false, false, "/bytes/777777", 777777,
         "package_tier=\"-\" strategy_version=\"\" network_tier=\"\" chunk_cnt=0 chunk_size=\"\" concurrency_cnt=0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Preparation prep;
        IxoMgr& mgr = prep.mgr;
        // Set directly instead of through a run-config file. Here it matters only as the
        // resumedown value of the event.
        mgr.resume = c.resume;
        mgr.productConfig.Downurl_Url_Down = PackageUrl(prep.id, c.path);
        // Built from the test's id, so the version occurs in no other event and can be used to
        // look this one up.
        const std::string version = prep.id + "-slice";
        // Answers with a hit so that the probe runs: it may read 1 MiB and take 30 seconds. That
        // leaves enough time for a local server, and the event is expected with is_timeout "0".
        ASSERT_TRUE(ScriptReply(prep.id, "/v3/downloader/strategy/preheat",
                                "{\"code\":0,\"msg\":\"ok\",\"data\":{\"preheat_file_size_mb\":1,"
                                "\"max_probe_time_s\":30,\"version\":\"preheat-v2\",\"hit_strategy\":true}}"));
        // Both cases get the same numbers and differ in hit_strategy alone. The zeros expected in
        // the second case therefore show that the values of a missed strategy are ignored rather
        // than absent.
        ASSERT_TRUE(ScriptReply(prep.id, "/v3/downloader/strategy",
                                "{\"code\":0,\"msg\":\"ok\",\"data\":{\"slice_count\":6,\"concurrency\":3,"
                                "\"slice_upper_limit\":12,\"target_slice_size\":2097152,\"version\":\"" +
                                    version + "\",\"hit_strategy\":" + (c.sliceHit ? "true" : "false") +
                                    ",\"network_tier_label\":\"mid\",\"package_tier_min_mb\":\"1\","
                                    "\"package_tier_max_mb\":\"10\"}}"));
        CapturedLog log;

        mgr.BuildProductAndDepentTask();

        ASSERT_EQ(mgr.tasks.size(), 1u);
        EXPECT_EQ(mgr.tasks[0].strategyFlags, c.sliceHit ? 1 : 0);
        std::smatch probe;
        // The match results refer into the searched string, so the log text is kept in a variable
        // that lives as long as they are read.
        const std::string text = log.Text();
        ASSERT_TRUE(std::regex_search(text, probe,
                                      std::regex(R"(ProbeCdnBandwidth, done, bytes=\[(\d+)\], elapsed_s=\[(\d+)\.(\d{3})\])")))
            << text;
        ASSERT_EQ(std::stoll(probe[1].str()), c.probed);
        // The pattern demands exactly three decimals, so they are milliseconds: "2.045" gives 2 *
        // 1000 + 45 = 2045.
        const int64_t ms = std::stoll(probe[2].str()) * 1000 + std::stoll(probe[3].str());
        // The time is the divisor of the speed check below, so zero must stop the test here.
        ASSERT_GT(ms, 0);

        const std::vector<std::string> events =
            c.sliceHit ? CollectedEventProperties("downloader_download", "strategy_version", version, 1)
                       : CollectedEventProperties("downloader_download", "preheat_file_size",
                                                  std::to_string(c.probed), 1);
        ASSERT_EQ(events.size(), 1u);
        // The speed is bytes per second of the measured time, as a whole number.
        jsondoc::CJsonDoc properties;
        ASSERT_TRUE(properties.Parse(events[0]));
        int speed = 0;
        ASSERT_TRUE(properties.GetInt("speed", speed)) << events[0];
        // For example, 1048576 bytes in 250 ms are 4194304 bytes per second. The tolerance of 1
        // allows for a different rounding of the same quotient. The product is computed as an int,
        // which both table values fit, but a probed size above 2147483 bytes would not.
        EXPECT_NEAR(speed, c.probed * 1000 / ms, 1);
        std::string strategy = c.strategy;
        const size_t at = strategy.find("{v}");
        // The case without a strategy has no placeholder, and replace throws when it is given npos
        // as the position.
        if (at != std::string::npos) strategy.replace(at, 3, version);
        // The speed is taken from the event itself because it was checked just above, and the
        // duration comes from the log line. The other parts are fixed, so a changed, missing or
        // moved property makes the comparison fail.
        EXPECT_EQ(DownloadEventLine(events[0]),
                  std::string("type=\"product\" state=\"preheat_end\" times=0 resumedown=") + (c.resume ? "1" : "0") +
                      " domain=\"localhost:" + std::to_string(LocalServer::Get().Port("http")) +
                      "\" speed=" + std::to_string(speed) + " duration=" + std::to_string(ms) +
                      " error_code=0 error_msg=\"\" thread=0 buffer=0 preheat_file_size=" + std::to_string(c.probed) +
                      " is_timeout=\"0\" " + strategy);
    }
}

namespace {

// What a GET without extra headers to the "https" listener carries.
std::vector<std::string> PlainHeaders() {
    // The test compares the whole list, so the order counts and an additional header would be
    // noticed.
    return {"Host: localhost:" + std::to_string(LocalServer::Get().Port("https")), "Accept: */*"};
}

}  // namespace

// The server configuration gets one more try after a failure; after a second
// failure the run goes on with the local values. Every try is the same request.
TEST(PrepareDown, TriesTheServerConfigurationOnceMoreThenGoesOnWithTheLocalValues) {
    struct Case {
        const char* name;
        const char* faults;
        size_t requests;
        bool serverValues;
    };
    // The request counts carry the rule: a good answer ends the attempts at once, "failfirst=1"
    // needs the second, and "status=500" would fail forever yet is asked no more than twice.
    const Case cases[] = {
        {"answered", "", 1, true},
        {"answered the second time", "failfirst=1", 2, true},
        {"failed twice", "status=500", 2, false},
    };
    // Depends on the brand alone, which Preparation sets to the same text in each case, so it is
    // computed once.
    const std::string sign = WideToUtf8(GetClientSign(L"Talvenor"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Preparation prep;
        IxoMgr& mgr = prep.mgr;
        const std::wstring serverPackage = PackageUrl(prep.id, "/server.exe", "status=404");
        const std::wstring localPackage = PackageUrl(prep.id, "/local.exe", "status=404");
        ServeRuntime(prep,
                     "<version>9.8.7.6</version><download_url>" + WideToUtf8(serverPackage) +
                         "</download_url><oiap_url>https://web.test/license</oiap_url><languages>en,de</languages>",
                     c.faults);
        mgr.serverConfig = ServerRuntimeConfig();
        mgr.productConfig.SceneCode = L"sc9";
        mgr.productConfig.Downurl_Url_Down = localPackage;
        mgr.productConfig.Url_License = L"https://local.test/license";
        mgr.productConfig.Languages = L"en";
        CapturedLog log;

        mgr.PrepareDown();

        // Written out in full, with the parameters in their order, so that the second try is
        // checked to be identical to the first. The faults belong to the path because ServeRuntime
        // puts them into the base URL.
        const std::string target = "/x/id=" + prep.id + (*c.faults ? std::string(",") + c.faults : "") +
                                   "/rest/v2/downloader/runtime/?client_sign=" + sign + "&product_id=" +
                                   std::to_string(prep.Pid()) + "&ixo=" + WideToUtf8(GetIxoVersion(false)) +
                                   "&scene_code=sc9&platform=win_x86";
        std::vector<JournalEntry> requests;
        // The preparation may send other requests to the same listener under this id, so the
        // runtime route is picked out before counting.
        for (const JournalEntry& entry : LocalServer::Get().Journal(prep.id, "https"))
            if (entry.target.find("/rest/v2/downloader/runtime/") != std::string::npos) requests.push_back(entry);
        ASSERT_EQ(requests.size(), c.requests);
        for (const JournalEntry& request : requests) {
            EXPECT_EQ(request.method, "GET");
            EXPECT_EQ(request.target, target);
            EXPECT_EQ(request.version, "HTTP/1.0");
            EXPECT_EQ(request.headers, PlainHeaders());
        }
        // There are no dependents, and the served document asks for no .NET version, so the
        // product's task is the only one.
        ASSERT_EQ(mgr.tasks.size(), 1u);
        // Package, version, license and languages switch together: either all come from the server
        // or all from the local configuration, with an empty version in the local case as there is
        // no local one.
        EXPECT_EQ(mgr.tasks[0].url, c.serverValues ? serverPackage : localPackage);
        EXPECT_EQ(mgr.tasks[0].productVersion, c.serverValues ? L"9.8.7.6" : L"");
        EXPECT_EQ(mgr.licenseUrl, c.serverValues ? L"https://web.test/license" : L"https://local.test/license");
        EXPECT_EQ(mgr.languageList, c.serverValues ? L"en,de" : L"en");
    }
}

TEST(PrepareDown, TakesTheLocalBannerAtOnceAndTheServersOnlyWithoutOne) {
    struct Case {
        const char* name;
        const wchar_t* local;
        const char* server;  // banner_url of the runtime configuration, "" for none
        const char* banner;  // a pattern for bannerUrl
        bool localLine, serverLine;
    };
    // The server's banner gets a "_t" parameter with a number that changes from run to run, so a
    // pattern is used instead of a fixed text. The local banner is expected unchanged. The empty
    // pattern of the last row matches nothing but an empty URL.
    const Case cases[] = {
        {"local and server", L"https://local.test/banner", "https://web.test/banner",
         R"(https://local\.test/banner)", true, false},
        {"server only", L"", "https://web.test/banner", R"(https://web\.test/banner\?_t=\d+)", false, true},
        {"neither", L"", "", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Preparation prep;
        IxoMgr& mgr = prep.mgr;
        ServeRuntime(prep, *c.server ? std::string("<banner_url>") + c.server + "</banner_url>" : std::string());
        mgr.productConfig.Downurl_Url_Down = PackageUrl(prep.id, "/product.exe", "status=404");
        mgr.productConfig.BannerImg = c.local;
        CapturedLog log;

        mgr.PrepareDown();

        // regex_match has to cover the whole text, so a local URL with something appended would
        // fail too.
        EXPECT_TRUE(std::regex_match(WideToUtf8(mgr.GetBannerUrl()), std::regex(c.banner))) << WideToUtf8(mgr.GetBannerUrl());
        EXPECT_EQ(log.Contains("[INFO] PrepareDown, use local banner url immediately."), c.localLine);
        EXPECT_EQ(log.Contains("[INFO] PrepareDown, use server banner url."), c.serverLine);
    }
}

namespace {

// Registry records written for one test in the machine's 64-bit view and
// removed afterwards: the maker's record of an installation under
// Software\<brand>, and an entry of the Windows Uninstall key.
class InstalledCopy {
public:
    // The unique name keeps the records apart from real software and from other tests. The second
    // member is copied from the first, so m_brand must stay declared before m_uninstallName.
    InstalledCopy() : m_brand(L"IxoPrep" + Utf8ToWide(TestId("brand"))), m_uninstallName(m_brand) {}
    // The 64-bit view is named explicitly, as a 32-bit process would otherwise be redirected and
    // miss the keys. Deleting a record that the case never wrote just returns an error, which is
    // ignored. Writing and removing these keys needs administrator rights on the machine.
    ~InstalledCopy() {
        RegKey software;
        if (software.Open(HKEY_LOCAL_MACHINE, L"Software", KEY_ALL_ACCESS | KEY_WOW64_64KEY))
            RegDeleteTreeW(software.Get(), m_brand.c_str());
        RegKey uninstall;
        if (uninstall.Open(HKEY_LOCAL_MACHINE, kUninstall, KEY_ALL_ACCESS | KEY_WOW64_64KEY))
            RegDeleteTreeW(uninstall.Get(), m_uninstallName.c_str());
    }
    const std::wstring& Brand() const { return m_brand; }

    // The record lies under brand and product name, so it is found only if the configuration uses
    // Brand() and "Quillory". The product id is stored as a DWORD here, unlike in the Uninstall
    // entry.
    void WriteMakerRecord(int pid, const std::wstring& version) const {
        RegKey key;
        ASSERT_TRUE(key.Create(HKEY_LOCAL_MACHINE, L"Software\\" + m_brand + L"\\Quillory",
                               KEY_ALL_ACCESS | KEY_WOW64_64KEY));
        const DWORD value = static_cast<DWORD>(pid);
        ASSERT_EQ(RegSetValueExW(key.Get(), L"PID", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value)),
                  ERROR_SUCCESS);
        ASSERT_TRUE(WriteRegStringValue(key.Get(), L"InstallInfo", L"1"));
        ASSERT_TRUE(WriteRegStringValue(key.Get(), L"Version", version));
    }
    void WriteUninstallEntry(int pid, const std::wstring& version) const {
        RegKey key;
        ASSERT_TRUE(key.Create(HKEY_LOCAL_MACHINE, std::wstring(kUninstall) + L"\\" + m_uninstallName,
                               KEY_ALL_ACCESS | KEY_WOW64_64KEY));
        // In this key the product id is text, so the two writers cannot share one helper for it.
        ASSERT_TRUE(WriteRegStringValue(key.Get(), L"PID", std::to_wstring(pid)));
        ASSERT_TRUE(WriteRegStringValue(key.Get(), L"Version", version));
    }

private:
    static constexpr const wchar_t* kUninstall = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
    std::wstring m_brand;
    std::wstring m_uninstallName;
};

}  // namespace

// The two sources are given different versions, 3.2.1 and 3.2.2, so the logged version tells which
// one was used. With both present, 3.2.1 is expected.
TEST(PrepareDown, AnInstalledCopyOfTheProductEndsTheFirstInstall) {
    struct Case {
        const char* name;
        bool makerRecord, uninstallEntry;
        const char* version;  // null: none found
    };
    const Case cases[] = {
        {"nothing installed", false, false, nullptr},
        {"the maker's record", true, false, "3.2.1"},
        {"the maker's record before the Uninstall entry", true, true, "3.2.1"},
        {"only an Uninstall entry", false, true, "3.2.2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Preparation prep;
        IxoMgr& mgr = prep.mgr;
        // Lives for one pass of the loop, so its destructor clears the registry before the next
        // case begins, even when an assertion ends the test early.
        InstalledCopy installed;
        // The lookup goes by brand, so the configuration must carry the unique one before
        // PrepareDown runs.
        mgr.productConfig.ProductBrand = installed.Brand();
        ServeRuntime(prep, "");
        mgr.productConfig.Downurl_Url_Down = PackageUrl(prep.id, "/product.exe", "status=404");
        // The installations that count as this product: only itself.
        ASSERT_TRUE(ScriptReply(prep.id, "/v5/product/get-relation-pid/" + std::to_string(prep.Pid()),
                                "{\"code\":0,\"msg\":\"ok\",\"data\":[" + std::to_string(prep.Pid()) + "]}"));
        if (c.makerRecord) installed.WriteMakerRecord(prep.Pid(), L"3.2.1");
        if (c.uninstallEntry) installed.WriteUninstallEntry(prep.Pid(), L"3.2.2");
        // The flag is global and the preparation clears it when it finds a copy. It is set again
        // for each case so that one result cannot carry over into the next.
        g_isFirstInstall = true;
        CapturedLog log;

        mgr.PrepareDown();

        EXPECT_EQ(g_isFirstInstall, c.version == nullptr);
        const std::string line = "[INFO] pid=[" + std::to_string(prep.Pid()) + "] already install version=[";
        EXPECT_EQ(log.Contains(line + (c.version ? c.version : "") + "]."), c.version != nullptr) << log.Text();
        // For the case without a copy the check above only rules out an empty version in the line.
        // This one rules out the line with any version.
        EXPECT_EQ(log.Contains(line), c.version != nullptr);
    }
    // The last case leaves the flag false, and tests that run later in the same process expect a
    // first install.
    g_isFirstInstall = true;
}

// The member-benefit query names the product, the server's product version
// (the client's default when the server sent none), the client sign and the
// program's version.
TEST(QueryRedeem, AsksForTheOfferOfThisProductAndVersion) {
    struct Case {
        const wchar_t* serverVersion;
        const char* productVersion;
    };
    const Case cases[] = {{L"9.8.7.6", "9.8.7.6"}, {L"", "4.0.5.0"}};
    const std::string sign = WideToUtf8(GetClientSign(L"Talvenor"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.productVersion);
        Preparation prep;
        IxoMgr& mgr = prep.mgr;
        mgr.serverConfig.version = c.serverVersion;

        // Called directly, without PrepareDown, so the version set above is not replaced by a
        // fetched configuration.
        mgr.QueryRedeem();

        // The offer needs a token, so two requests are expected in this order: one that obtains
        // the token and one that uses it.
        const std::vector<JournalEntry> requests = ApiJournal(prep.id, "https_primary");
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_NE(requests[0].target.find("/v3/user/client/token"), std::string::npos) << requests[0].target;
        // The token is made up by the substitute for each run and can only be learned from its
        // notes. The prefix "token=" has 6 characters, so substr(6) leaves the bare value.
        std::string token;
        for (const std::string& note : requests[0].notes)
            if (note.compare(0, 6, "token=") == 0) token = note.substr(6);
        // An empty token would let the expected Authorization header match a request sent without
        // a real one.
        ASSERT_FALSE(token.empty());
        const JournalEntry& query = requests[1];
        EXPECT_EQ(query.method, "GET");
        EXPECT_EQ(query.target, "/x/id=" + prep.id + "/v1/product/downloader/recovery?version=" +
                                    WideToUtf8(GetIxoVersion(true)));
        EXPECT_EQ(query.version, "HTTP/1.0");
        // Compares all headers in their order, so one that is added, dropped or moved fails the
        // test. The client sign and the product id must be those of this manager.
        EXPECT_EQ(query.headers,
                  (std::vector<std::string>{
                      "Host: localhost:" + std::to_string(LocalServer::Get().Port("https_primary")), "Accept: */*",
                      "Authorization: Bearer " + token, "X-Client-Sn: " + sign, "X-Client-Type: 1",
                      "X-App-Key: e80p7x78p3p5d29j68h8o44e.gafl", "X-Prod-Id: " + std::to_string(prep.Pid()),
                      "X-Lang: en-us", std::string("X-Prod-Ver: ") + c.productVersion}));
        EXPECT_TRUE(query.HasNote("auth=ok"));
        // The primary host answered, so the fallback host must not have been asked for the offer.
        EXPECT_TRUE(ApiJournal(prep.id, "https_fallback", "/v1/product/downloader/recovery").empty());
    }
}
