// Handing tasks to the download engine and taking in its events: the exact
// AddTask calls, restarts, the run-config file, the aggregate progress, the
// log upload after a failure, the download and DNS events as the analytics
// collector receives them, and one real download through the engine.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "foundation/hash/md5.h"
#include "foundation/json/json_doc.h"
#include "foundation/system/text_convert.h"
#include "installer/fork_instance.h"
#include "installer/ixo_mgr.h"
#include "installer/storage_volumes.h"
#include "services/track/track_records.h"
#include "tests/installer/orchestration/support/orchestration_support.h"
#include "tests/services/support/web_services.h"

using testsupport::AddTaskCall;
using testsupport::ApiHostsScope;
using testsupport::ApiJournal;
using testsupport::CapturedLog;
using testsupport::CollectedEventProperties;
using testsupport::DownloadEventLine;
using testsupport::Escape;
using testsupport::EngineRecord;
using testsupport::FreshProductId;
using testsupport::LocalServer;
using testsupport::RecordingEngineFactory;
using testsupport::RecordingWindow;
using testsupport::ScratchDir;
using testsupport::StartCollectedAnalytics;
using testsupport::TestId;

namespace {

// Builds a task with both url and MD5 list derived from pid: 7001 gets the list "AA7001,BB", whose
// second entry is also its historyMd5. The TestId part keeps the url apart from other tests' urls,
// which matters because the url counts are global. Fields not set here keep the defaults of
// TaskInfo.
TaskInfo Task(int pid, TaskType type, const std::wstring& saveDir) {
    TaskInfo task;
    task.pid = pid;
    task.type = type;
    task.url = L"https://dl.example.test/" + std::to_wstring(pid) + L"/" + Utf8ToWide(TestId("pkg")) + L".exe";
    task.saveDir = saveDir;
    task.md5List = L"AA" + std::to_wstring(pid) + L",BB";
    task.historyMd5 = L"BB";
    return task;
}

// Looks the url up with find, since operator[] would insert an entry for a url that was not
// counted. An absent url gives 0.
int CdnUrlCount(const std::wstring& url) {
    std::lock_guard<std::mutex> guard(g_trackCdnLock);
    auto it = g_cdnUrlCount.find(url);
    return it == g_cdnUrlCount.end() ? 0 : it->second;
}

// Compares whole entries, so a remark must match to the last brace and quote. The list is shared
// by the process, which is why callers put a fresh product id into the text they look for.
bool HasRemark(const std::wstring& remark) {
    std::lock_guard<std::mutex> guard(g_trackRemarkLock);
    for (const std::wstring& entry : g_trackRemarks)
        if (entry == remark) return true;
    return false;
}

// The recorded call AddTask must have received for the task.
AddTaskCall ExpectedAdd(const TaskInfo& task) {
    // The values stand in the order of the AddTaskCall fields. The empty text and the 0 are fixed
    // arguments that no task field feeds; the others come straight from the task.
    return {task.url, task.saveDir, L"", task.pid, task.productVersion, task.md5List,
            0, task.strategyFlags, task.sliceCount, task.concurrency};
}

}  // namespace

TEST(StartDownTask, HandsEveryTaskOfTheTypeToTheEngineAndMarksTheRunStarted) {
    ScratchDir save;
    auto engine = std::make_shared<EngineRecord>();
    IxoMgr mgr(RecordingEngineFactory(engine));
    TaskInfo product = Task(FreshProductId(), PT_PRODUCT, save.Path());
    // Values unlike the defaults and unlike each other, so that two swapped or dropped arguments
    // show up in the comparison with ExpectedAdd.
    product.productVersion = L"9.8.7.6";
    product.strategyFlags = 1;
    product.sliceCount = 8;
    product.concurrency = 4;
    // The order matters below: index 0 is the .NET task, 1 and 3 are the dependents and 2 is the
    // product, so a start by type has to skip over tasks in between.
    mgr.tasks = {Task(9876, PT_DOTNET, save.Path()), Task(7001, PT_DEPENDENT, save.Path()), product,
                 Task(7002, PT_DEPENDENT, save.Path())};
    CapturedLog log;

    mgr.StartDownTask(PT_DEPENDENT);
    // Only the two dependents go out, in list order; the product and the .NET task stay behind
    // until their own type is started.
    EXPECT_EQ(engine->Added(), (std::vector<AddTaskCall>{ExpectedAdd(mgr.tasks[1]), ExpectedAdd(mgr.tasks[3])}));
    EXPECT_EQ(mgr.GetRunConfig().Status, L"1");

    mgr.StartDownTask(PT_PRODUCT);
    ASSERT_EQ(engine->Added().size(), 3u);
    EXPECT_EQ(engine->Added()[2], ExpectedAdd(product));
    EXPECT_EQ(CdnUrlCount(mgr.tasks[1].url), 1);
    EXPECT_EQ(CdnUrlCount(product.url), 1);
    // The .NET type was not started, so its url must not be counted either: the count follows the
    // hand-over, not the list.
    EXPECT_EQ(CdnUrlCount(mgr.tasks[0].url), 0);
    // The gap between the two commas is the empty productVersion of task 7001.
    EXPECT_TRUE(log.Contains("[INFO] IxoMgr StartDownTask: 7001, " + WideToUtf8(save.Path()) + ", , AA7001,BB"));

    mgr.RemoveAllDownTasks();
    // Removal goes through the whole list in order and includes 9876, although that task was not
    // handed to the engine.
    EXPECT_EQ(engine->Removed(), (std::vector<int>{9876, 7001, product.pid, 7002}));
}

// A second start of the same tasks (a second install click) would make the
// engine cancel the running downloads to begin them anew: it is refused, and
// only a restart hands a task over again.
TEST(StartDownTask, ASecondHandOffOfTheSameTasksIsRefused) {
    ScratchDir save;
    auto engine = std::make_shared<EngineRecord>();
    IxoMgr mgr(RecordingEngineFactory(engine));
    mgr.tasks = {Task(7001, PT_DEPENDENT, save.Path()), Task(FreshProductId(), PT_PRODUCT, save.Path())};
    CapturedLog log;

    mgr.StartDownTask(PT_DEPENDENT);
    mgr.StartDownTask(PT_PRODUCT);
    mgr.StartDownTask(PT_DEPENDENT);
    mgr.StartDownTask(PT_PRODUCT);
    // Four starts leave two calls: the second start of each type adds nothing.
    EXPECT_EQ(engine->Added(), (std::vector<AddTaskCall>{ExpectedAdd(mgr.tasks[0]), ExpectedAdd(mgr.tasks[1])}));
    // A refused start must not count the url a second time, or the statistics would show a
    // download that did not happen.
    EXPECT_EQ(CdnUrlCount(mgr.tasks[0].url), 1);
    EXPECT_TRUE(log.Contains("[WARN] IxoMgr StartDownTask: 7001 already handed over, refused.")) << log.Text();

    // Task 7001 has no MD5 match here, so the restart hands it over again and makes the third
    // call.
    mgr.RestartDownTask(7001);
    EXPECT_EQ(engine->Added().size(), 3u);
}

// An empty factory yields no engine. Start, restart and removal must all cope with that, and
// Status must stay "0", because a "1" would claim a run that has no download behind it.
TEST(StartDownTask, WithoutAnEngineLogsAndLeavesTheRunUnstarted) {
    IxoMgr mgr{DownloadManagerFactory()};
    mgr.tasks = {Task(7001, PT_DEPENDENT, L"C:\\x\\")};
    CapturedLog log;
    mgr.StartDownTask(PT_DEPENDENT);
    mgr.RestartDownTask(7001);
    mgr.RemoveAllDownTasks();
    EXPECT_EQ(mgr.GetRunConfig().Status, L"0");
    EXPECT_TRUE(log.Contains("[ERROR] function interface is null.")) << log.Text();
}

// A restart skips the download only if the package's MD5 was matched and its file still exists.
// Either condition alone is not enough: a matched file may have been deleted, and a file that was
// not matched may be incomplete.
TEST(RestartDownTask, DownloadsAgainUnlessAMatchedPackageIsStillThere) {
    struct Case {
        const char* name;
        bool matched;
        bool fileExists;
        bool downloadsAgain;
    };
    const Case cases[] = {
        {"matched and present: installed again", true, true, false},
        {"matched but gone", true, false, true},
        {"not matched", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir save;
        auto engine = std::make_shared<EngineRecord>();
        IxoMgr mgr(RecordingEngineFactory(engine));
        TaskInfo task = Task(7001, PT_DEPENDENT, save.Path());
        // The task looks like one whose download finished and whose install then failed, so every
        // field that a restart should reset starts with a value that differs from the reset one.
        task.filePath = save.File(L"dep.exe");
        task.downState = DOWN_DOWNLOADED;
        task.downloadedSize = task.totalSize = 100;
        task.installState = INSTALL_FAILED;
        task.downRestartCount = 2;
        task.forceInstall = false;
        mgr.tasks = {task};
        if (c.fileExists) {
            ASSERT_TRUE(testsupport::WriteFileBytes(task.filePath, "MZ"));
        }
        // The mark has to be set before the restart, which reads it to choose between installing
        // again and downloading again.
        if (c.matched) mgr.SetMd5Matched(7001);

        mgr.RestartDownTask(7001);

        const TaskInfo& after = mgr.tasks[0];
        EXPECT_EQ(after.installState, INSTALL_NOT_INSTALLED);
        // Both MD5 fields survive the restart, since the engine is given the same list again.
        EXPECT_EQ(after.md5List, task.md5List);
        EXPECT_EQ(after.historyMd5, task.historyMd5);
        // The restart itself leaves the counter at 2; counting the attempts is not its job.
        EXPECT_EQ(after.downRestartCount, 2);
        // An optional dependent stays optional, however it is tried again.
        EXPECT_FALSE(after.forceInstall);
        if (c.downloadsAgain) {
            // Compared with the task as it was before the restart, so the repeated call must carry
            // the same arguments as a first one.
            EXPECT_EQ(engine->Added(), std::vector<AddTaskCall>{ExpectedAdd(task)});
            EXPECT_EQ(after.downState, DOWN_NOT_STARTED);
            // The old size of 100 is dropped, so the sums of the new download do not start from
            // the finished one.
            EXPECT_EQ(after.totalSize, 0);
            // The match belonged to the old file and is cleared with it. If it stayed, a later
            // restart could take the new, unfinished file for a matched package.
            EXPECT_FALSE(mgr.IsMd5Matched(7001));
        } else {
            EXPECT_TRUE(engine->Added().empty());
            // The finished state is kept, so the package can be installed again without the engine
            // being involved.
            EXPECT_EQ(after.downState, DOWN_DOWNLOADED);
            EXPECT_TRUE(mgr.IsMd5Matched(7001));
        }
    }
}

// The product's file name, once known, sets the temporary package path in the run config. A normal
// instance also writes it to the file, while a fork instance keeps it in memory, so the next start
// finds nothing from a fork.
TEST(OnFileName, ThePackagesTemporaryPathReachesTheRunConfigFile) {
    for (bool fork : {false, true}) {
        SCOPED_TRACE(fork ? "fork instance" : "normal instance");
        ScratchDir save;
        IxoMgr mgr{DownloadManagerFactory()};
        mgr.saveFolder = save.Path();
        mgr.runConfigPath = save.File(L"IXO_DOWNTASK_5101.xml");
        mgr.isForkInstance = fork;
        mgr.tasks = {Task(7001, PT_DEPENDENT, save.Path()), Task(5101, PT_PRODUCT, save.Path())};

        mgr.OnFileName(7001, L"dep.exe");
        EXPECT_EQ(mgr.tasks[0].filePath, save.File(L"dep.exe"));
        // The name of a dependent sets that task's path but must not create the run config file,
        // which records the product's package.
        EXPECT_EQ(GetFileAttributesW(mgr.runConfigPath.c_str()), INVALID_FILE_ATTRIBUTES);

        mgr.OnFileName(5101, L"setup.exe");
        EXPECT_EQ(mgr.tasks[1].fileName, L"setup.exe");
        EXPECT_EQ(mgr.tasks[1].filePath, save.File(L"setup.exe"));
        // The temporary path is the final path with ".~P2S" appended, and it is held in memory in
        // both kinds of instance.
        EXPECT_EQ(mgr.GetRunConfig().TmpPackagePath, save.File(L"setup.exe.~P2S"));

        // A later start reads it back.
        IxoMgr next{DownloadManagerFactory()};
        // The second manager shares nothing with the first but the two paths, so what it reads can
        // only come from the file.
        next.saveFolder = mgr.saveFolder;
        next.runConfigPath = mgr.runConfigPath;
        next.ReadRunConfig();
        EXPECT_EQ(next.runConfig.TmpPackagePath, fork ? L"" : save.File(L"setup.exe.~P2S"));
    }
}

// Follows the sums through two tasks. Each progress or finish event gives one report and a size
// event gives none, so the seven calls below make five reports.
TEST(OnProgress, ReportsTheSumsOverEveryTask) {
    IxoMgr mgr{DownloadManagerFactory()};
    RecordingWindow window;
    mgr.notifyHandler = &window;
    mgr.tasks = {Task(7001, PT_DEPENDENT, L"C:\\x\\"), Task(5101, PT_PRODUCT, L"C:\\x\\")};
    // 5 GiB is 5368709120 and does not fit in 32 bits, so a sum cut to an int would show. The LL
    // suffix makes the shift itself 64 bits wide.
    const int64_t fiveGiB = 5LL << 30;

    mgr.OnFileSize(7001, 1000);
    mgr.OnProgress(7001, 100, 1000, 50);
    mgr.OnFileSize(5101, fiveGiB);
    mgr.OnProgress(7001, 400, 1000, 60);
    // One byte short of the end, so that the later finish of the other task cannot be mistaken for
    // this one completing. The speed of -1 is stored as given.
    mgr.OnProgress(5101, fiveGiB - 1, fiveGiB, -1);
    // The finish raises task 7001 from 400 to its full 1000 without a last progress event, which
    // is the step from the third to the fourth expected report.
    mgr.OnFinished(7001, 0);
    mgr.OnProgress(99, 5, 5, 5);  // not a task of the list: the sums stay

    using P = RecordingWindow::Progress;
    // Fields are total, downloaded, taskCount and activeCount. The active count stays 1 in the
    // second row although the product's size is known, rises to 2 with the product's first
    // progress, and does not fall when 7001 finishes.
    const std::vector<P> expected = {{1000, 100, 2, 1},
                                     {1000 + fiveGiB, 400, 2, 1},
                                     {1000 + fiveGiB, 400 + fiveGiB - 1, 2, 2},
                                     {1000 + fiveGiB, 1000 + fiveGiB - 1, 2, 2},
                                     {1000 + fiveGiB, 1000 + fiveGiB - 1, 2, 2}};
    const std::vector<P> seen = window.ProgressCalls();
    // Must stop the test on a mismatch, because the loop indexes both lists with the same counter.
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].total, expected[i].total) << i;
        EXPECT_EQ(seen[i].downloaded, expected[i].downloaded) << i;
        EXPECT_EQ(seen[i].taskCount, expected[i].taskCount) << i;
        EXPECT_EQ(seen[i].activeCount, expected[i].activeCount) << i;
    }
    EXPECT_EQ(mgr.tasks[1].speed, -1);
    ASSERT_EQ(window.FinishedCalls().size(), 1u);
    // The window hears of the result before the record changes.
    EXPECT_EQ(window.FinishedCalls()[0].stateAtCall, DOWN_NOT_STARTED);
    EXPECT_EQ(mgr.tasks[0].downState, DOWN_DOWNLOADED);
    EXPECT_EQ(mgr.tasks[0].downloadedSize, 1000);
}

// An optional dependent that failed before it knew its size is no longer a
// task of the download's sums (it would hold the bar down for good); a
// dependent the run needs stays one.
TEST(OnProgress, LeavesOutAnOptionalDependentThatFailedWithoutItsSize) {
    // Runs the same events twice and changes only forceInstall, so the different task count can
    // come from nothing else.
    for (const bool needed : {false, true}) {
        SCOPED_TRACE(needed ? "needed dependent" : "optional dependent");
        IxoMgr mgr{DownloadManagerFactory()};
        RecordingWindow window;
        mgr.notifyHandler = &window;
        mgr.tasks = {Task(7001, PT_DEPENDENT, L"C:\\x\\"), Task(5101, PT_PRODUCT, L"C:\\x\\")};
        mgr.tasks[0].forceInstall = needed;
        // The failure comes before any size event for 7001, which is the condition for leaving an
        // optional task out.
        mgr.OnFailed(7001, 14);
        mgr.OnFileSize(5101, 1000);
        mgr.OnProgress(5101, 500, 1000, 1);
        const std::vector<RecordingWindow::Progress> seen = window.ProgressCalls();
        ASSERT_FALSE(seen.empty());
        // The total is 1000 in both runs, since the failed task brought no size. Only the count
        // tells the runs apart: 2 with the needed dependent and 1 without the optional one.
        EXPECT_EQ(seen.back().total, 1000);
        EXPECT_EQ(seen.back().downloaded, 500);
        EXPECT_EQ(seen.back().taskCount, needed ? 2 : 1);
        EXPECT_EQ(seen.back().activeCount, 1);
    }
}

// Events of the engine can come before the main window exists.
TEST(EngineCallbacks, RunWithoutAWindow) {
    IxoMgr mgr{DownloadManagerFactory()};
    mgr.tasks = {Task(7001, PT_DEPENDENT, L"C:\\x\\")};
    // Made optional because the failure of a forced task would set off the log upload, which this
    // test has no use for.
    mgr.tasks[0].forceInstall = false;
    mgr.OnStarted(7001);
    EXPECT_EQ(mgr.tasks[0].downState, DOWN_DOWNLOADING);
    // Leaves 10 of 20 bytes recorded, so the final check shows that the finish filled in the rest.
    mgr.OnProgress(7001, 10, 20, 5);
    mgr.OnFailed(7001, 14);
    EXPECT_EQ(mgr.tasks[0].downState, DOWN_FAILED);
    // A finish after a failure still counts: the state goes from failed to downloaded.
    mgr.OnFinished(7001, 0);
    EXPECT_EQ(mgr.tasks[0].downState, DOWN_DOWNLOADED);
    EXPECT_EQ(mgr.tasks[0].downloadedSize, 20);
}

TEST(EngineCallbacks, RecordTheirValuesInTheTaskAndTheTrackStatistics) {
    IxoMgr mgr{DownloadManagerFactory()};
    // The remarks looked up below are kept for the whole process, so a fresh id prevents a match
    // with an entry left by another test.
    const int pid = FreshProductId();
    mgr.tasks = {Task(pid, PT_PRODUCT, L"C:\\x\\")};
    const std::wstring ip = Utf8ToWide(TestId("10.0.0."));
    const std::wstring p = std::to_wstring(pid);
    CapturedLog log;

    mgr.OnRangeIp(pid, WideToUtf8(ip));
    // The pid is not in the list, yet the address is still counted, which is why the count below
    // is 2 and not 1.
    mgr.OnRangeIp(pid + 1, WideToUtf8(ip));
    mgr.OnRetry(pid, 3);
    mgr.OnFileMd5(pid, "0123456789ABCDEF0123456789ABCDEF");
    mgr.OnMatchMd5(pid);
    mgr.OnPkgOptFailed(pid, 2, 5);
    mgr.OnGetPkgInfoFailed(pid, 2);
    mgr.OnClearDnsCache(pid, 4);
    mgr.OnThreadBuffer(pid, 6, 65536);
    mgr.OnDownloadEnd(pid, 1, 0);

    {
        // The map is shared with the code under test, so it is read under the same lock as in
        // CdnUrlCount.
        std::lock_guard<std::mutex> guard(g_trackCdnLock);
        EXPECT_EQ(g_cdnIpCount[ip], 2);
    }
    EXPECT_EQ(GetTrackValue("retrytips"), "3");
    EXPECT_EQ(mgr.tasks[0].retryCount, 3);
    EXPECT_GT(mgr.tasks[0].lastRetryTime, 0);
    EXPECT_GT(mgr.tasks[0].downloadEndTime, 0);
    EXPECT_EQ(GetTrackValue("downpackagemd5"), "0123456789ABCDEF0123456789ABCDEF");
    EXPECT_TRUE(HasRemark(L"{\"filemd5_" + p + L"\":\"0123456789ABCDEF0123456789ABCDEF\"}"));
    EXPECT_TRUE(HasRemark(L"{\"matchmd5_" + p + L"\":1}"));
    // OnMatchMd5 leaves a remark and also sets the mark that RestartDownTask relies on.
    EXPECT_TRUE(mgr.IsMd5Matched(pid));
    // Both codes go into one text value, joined with a dash: 2 and 5 become "2-5".
    EXPECT_TRUE(HasRemark(L"{\"pkg_opt_failed_" + p + L"\":\"2-5\"}"));
    EXPECT_TRUE(HasRemark(L"{\"get_pkg_info_failed_" + p + L"\":2}"));
    EXPECT_TRUE(HasRemark(L"{\"clear_dns_cache_" + p + L"\":4}"));
    EXPECT_EQ(mgr.tasks[0].threadCount, 6);
    EXPECT_EQ(mgr.tasks[0].bufferSize, 65536);
    EXPECT_TRUE(log.Contains("[INFO] download, task_id=[" + std::to_string(pid) + "], thread=[6], buffer=[65536]."));
    EXPECT_TRUE(log.Contains("[INFO] get pkg info failed! task_id=[" + std::to_string(pid) + "], err=[2]."));
}

// The engine prepares a task before every attempt; only the first attempt of a
// task that has not started is its beginning. Each case marks its task with a
// strategy version of its own, so a wrong event would be found by it.
TEST(OnPrepareDownload, SendsTheBeginEventOnlyForATaskThatHasNotStartedYet) {
    StartCollectedAnalytics();
    struct Case {
        const char* name;
        TaskType type;
        int restarts;
        DownState state;
        bool resume;
        bool inList;
        const char* typeName;  // null: no event
    };
    const Case cases[] = {
        {"product of a resumed run", PT_PRODUCT, 0, DOWN_NOT_STARTED, true, true, "product"},
        {"dependent", PT_DEPENDENT, 0, DOWN_NOT_STARTED, false, true, "depend"},
        {".NET Framework", PT_DOTNET, 0, DOWN_NOT_STARTED, false, true, "donet"},
        {"downloaded again after a restart", PT_PRODUCT, 1, DOWN_NOT_STARTED, false, true, nullptr},
        {"downloading", PT_PRODUCT, 0, DOWN_DOWNLOADING, false, true, nullptr},
        {"failed", PT_DEPENDENT, 0, DOWN_FAILED, false, true, nullptr},
        {"downloaded", PT_DEPENDENT, 0, DOWN_DOWNLOADED, false, true, nullptr},
        {"not a task of the list", PT_PRODUCT, 0, DOWN_NOT_STARTED, false, false, nullptr},
    };
    const std::string marker = TestId("begin");
    const int port = LocalServer::Get().Port("http");
    CapturedLog log;
    std::vector<std::string> versions;
    for (const Case& c : cases) {
        IxoMgr mgr{DownloadManagerFactory()};
        TaskInfo task = Task(FreshProductId(), c.type, L"C:\\x\\");
        // The begin event takes its domain from this url, port included, so the expected text
        // below contains "localhost:" and the port.
        task.url = LocalServer::Get().Url("http", "/x/id=" + marker + "/setup.exe");
        task.downRestartCount = c.restarts;
        task.downState = c.state;
        // The number of versions collected so far is the index of the case, so the first case gets
        // the suffix "-0" and events can be traced back to their row.
        task.strategyVersion = marker + "-" + std::to_string(versions.size());
        task.networkTier = "fast";
        task.packageTierMinMb = "100";
        task.packageTierMaxMb = "500";
        task.sliceCount = 8;
        task.concurrency = 4;
        mgr.tasks = {task};
        mgr.resume = c.resume;
        versions.push_back(task.strategyVersion);

        // Adding 100000 gives an id that is not in the one-task list. The log line is still
        // expected for it, but no event.
        mgr.OnPrepareDownload(c.inList ? task.pid : task.pid + 100000);

        EXPECT_TRUE(log.Contains("[INFO] prepare download, task_id=[" +
                                 std::to_string(c.inList ? task.pid : task.pid + 100000) + "]."))
            << c.name;
        // Preparing must not move the state, or the next prepare of the same task could not be
        // judged by it.
        EXPECT_EQ(mgr.tasks[0].downState, c.state) << c.name;
    }

    // Events go out in the order they were tracked: once the last expected
    // one has arrived, any event of an earlier case would have arrived too.
    ASSERT_EQ(CollectedEventProperties("downloader_download", "strategy_version", versions[2], 1).size(), 1u);
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::vector<std::string> events =
            CollectedEventProperties("downloader_download", "strategy_version", versions[i], 0);
        if (!c.typeName) {
            EXPECT_TRUE(events.empty()) << (events.empty() ? "" : DownloadEventLine(events[0]));
            continue;
        }
        ASSERT_EQ(events.size(), 1u);
        // Compares the whole line, so an extra or changed property fails too. The package tier is
        // put together from the two limits, 100 and 500, and resumedown follows the manager's
        // resume flag, not the task.
        EXPECT_EQ(DownloadEventLine(events[0]),
                  std::string("type=\"") + c.typeName + "\" state=\"begin\" times=1 resumedown=" +
                      (c.resume ? "1" : "0") + " domain=\"localhost:" + std::to_string(port) +
                      "\" speed=0 duration=0 error_code=0 error_msg=\"\" thread=0 buffer=0 preheat_file_size=0 "
                      "is_timeout=\"\" package_tier=\"100-500\" strategy_version=\"" + versions[i] +
                      "\" network_tier=\"fast\" chunk_cnt=8 chunk_size=\"\" concurrency_cnt=4");
    }
}

// The resolver's answer is a fact of the run, whichever task asked.
TEST(OnQueryDns, SendsTheDomainAndItsAddressesForAnyTask) {
    StartCollectedAnalytics();
    IxoMgr mgr{DownloadManagerFactory()};
    const int pid = FreshProductId();
    mgr.tasks = {Task(pid, PT_PRODUCT, L"C:\\x\\")};
    const std::string marker = TestId("dns");
    // Each domain carries the marker and so finds its own event. The second row asks with an id
    // outside the list and must be reported all the same.
    const struct {
        int taskId;
        std::string domain;
        std::string addresses;
    } cases[] = {
        {pid, "cdn-" + marker + ".localhost", "127.0.0.1,127.0.0.2"},
        {pid + 100000, "mirror-" + marker + ".localhost", "127.0.0.3"},
    };
    CapturedLog log;
    for (const auto& c : cases) mgr.OnQueryDns(c.taskId, c.domain, c.addresses);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.domain);
        EXPECT_TRUE(log.Contains("[INFO] query dns, domain=[" + c.domain + "], ips=[" + c.addresses + "]."));
        const std::vector<std::string> events = CollectedEventProperties("downloader_dns", "domain", c.domain, 1);
        ASSERT_EQ(events.size(), 1u);
        // Parsed as JSON so that the address list is compared as one value, with its comma,
        // whatever the order of the properties.
        jsondoc::CJsonDoc properties;
        ASSERT_TRUE(properties.Parse(events[0])) << events[0];
        std::string ip;
        EXPECT_TRUE(properties.GetString("ip", ip)) << events[0];
        EXPECT_EQ(ip, c.addresses);
    }
}

// A failed optional dependent is no failure of the run; a failed forced task
// uploads the logs once per distinct error code.
TEST(OnFailed, UploadsTheLogsOncePerErrorOfAForcedTask) {
    const std::string id = TestId("fail");
    // The test's id is part of both API hosts' addresses, so the journal can be filtered down to
    // the requests made by this manager.
    ApiHostsScope api("id=" + id, "id=" + id);
    IxoMgr mgr{DownloadManagerFactory()};
    RecordingWindow window;
    mgr.notifyHandler = &window;
    const int product = FreshProductId();
    const int optional = FreshProductId();
    const int forced = FreshProductId();
    // Names the product of the run, whose id must appear in the log remark checked at the end.
    mgr.productConfig.ProductID = std::to_wstring(product);
    mgr.tasks = {Task(optional, PT_DEPENDENT, L"C:\\x\\"), Task(forced, PT_DEPENDENT, L"C:\\x\\"),
                 Task(product, PT_PRODUCT, L"C:\\x\\")};
    mgr.tasks[0].forceInstall = false;
    // Counts uploads by their token requests to the primary host, which the checks below take as
    // one per upload.
    auto uploads = [&id]() { return ApiJournal(id, "https_primary", "/v3/user/client/token").size(); };
    CapturedLog log;

    // The window is told result 0 for this task, so the run goes on, while the real code 14 is
    // still kept in the task and in its bind record.
    mgr.OnFailed(optional, 14);
    EXPECT_EQ(uploads(), 0u);
    {
        std::lock_guard<std::mutex> guard(g_bindTaskLock);
        EXPECT_EQ(g_bindTasks[optional].downloadError, 14);
    }
    mgr.OnFailed(product, 14);
    EXPECT_EQ(uploads(), 1u);
    // Code 14 was already uploaded for the product, so another forced task failing with it sends
    // nothing new. The count is per code, not per task.
    mgr.OnFailed(forced, 14);
    EXPECT_EQ(uploads(), 1u);
    mgr.OnFailed(product, 22);
    EXPECT_EQ(uploads(), 2u);

    using F = RecordingWindow::Finished;
    const std::vector<F> seen = window.FinishedCalls();
    ASSERT_EQ(seen.size(), 4u);
    // Pairs of pid and result in call order. The optional task's 0 is the only result that differs
    // from the error passed in.
    const std::vector<std::pair<int, int>> expected = {{optional, 0}, {product, 14}, {forced, 14}, {product, 22}};
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].pid, expected[i].first) << i;
        EXPECT_EQ(seen[i].result, expected[i].second) << i;
        // A failure is recorded before the window hears of it, the reverse of a finish, where the
        // window is told first.
        EXPECT_EQ(seen[i].stateAtCall, DOWN_FAILED) << i;
    }
    EXPECT_EQ(mgr.tasks[0].downError, 14);
    // Error codes are counted with 1000 added, so 14 becomes 1014. Its count is 2, for the product
    // and the forced task: the second failure was counted although it uploaded nothing, and the
    // optional one was not counted.
    EXPECT_EQ(mgr.GetErrorReportCount(1014), 2);
    EXPECT_EQ(mgr.GetErrorReportCount(1022), 1);
    EXPECT_TRUE(log.Contains("[INFO] auto report error log, remark=[pid=" + std::to_string(product) +
                             ", download err=14]."))
        << log.Text();
}

// The real engine downloads the project's fake product installer from the
// substitute's package folder into a scratch save folder; every byte must
// arrive and every event land.
TEST(StartDownTask, DownloadsThroughTheEngine) {
    const std::string installer = IXO_FAKE_INSTALLER;
    // Splits the path into the folder and the rest, which keeps its leading slash and can
    // therefore be appended to the package url as it is.
    const size_t slash = installer.rfind('/');
    const std::string alias = TestId("packages");
    ASSERT_TRUE(LocalServer::Get().Control("/_ctl/packages?name=" + Escape(alias) +
                                           "&dir=" + Escape(installer.substr(0, slash))));
    const std::string expected = testsupport::ReadFileBytes(testsupport::WinePath(installer));
    // An empty file would let the size and content checks below pass without a download having
    // been proved.
    ASSERT_FALSE(expected.empty());
    const int64_t size = static_cast<int64_t>(expected.size());

    ScratchDir save;
    RecordingWindow window;
    IxoMgr mgr(CreateEngineDownloadManager);
    // Set before the start, because the engine reports from its own threads and the finish could
    // otherwise be missed.
    mgr.notifyHandler = &window;
    mgr.saveFolder = save.Path();
    mgr.runConfigPath = save.File(L"IXO_DOWNTASK_5101.xml");
    TaskInfo task = Task(FreshProductId(), PT_PRODUCT, save.Path());
    task.url = LocalServer::Get().Url("http", "/packages/" + alias + installer.substr(slash));
    // The MD5 is computed from the very bytes being served, so the engine finds its match and
    // IsMd5Matched holds at the end.
    task.md5List = Utf8ToWide(GetBufferMd5(expected.data(), expected.size())) + L",";
    mgr.tasks = {task};

    mgr.StartDownTask(PT_PRODUCT);
    ASSERT_TRUE(window.WaitForFinished(1));
    // The window hears of the finish before the state is written, so waiting for it is not enough.
    // The checks below rely on the shutdown coming between that call and the reading of the task.
    mgr.downloadManager->Shutdown();

    const TaskInfo& done = mgr.tasks[0];
    EXPECT_EQ(window.FinishedCalls()[0].result, 0);
    EXPECT_EQ(done.downState, DOWN_DOWNLOADED);
    EXPECT_EQ(done.totalSize, size);
    EXPECT_EQ(done.downloadedSize, size);
    EXPECT_GT(done.downStart, 0);
    EXPECT_EQ(done.fileName, Utf8ToWide(installer.substr(slash + 1)));
    EXPECT_EQ(done.filePath, save.Path() + done.fileName);
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both binary files into the test
    // output when they differ.
    EXPECT_TRUE(testsupport::ReadFileBytes(done.filePath) == expected) << "the package differs";
    EXPECT_TRUE(mgr.IsMd5Matched(done.pid));
    EXPECT_EQ(mgr.GetRunConfig().TmpPackagePath, done.filePath + L".~P2S");
    EXPECT_EQ(mgr.GetRunConfig().Status, L"1");
    ASSERT_FALSE(window.ProgressCalls().empty());
    // The last report must show the full size, so the bar ends complete and not at the last
    // partial progress.
    EXPECT_EQ(window.ProgressCalls().back().downloaded, size);
}

namespace {

// Counts the fork instances started, from any thread, instead of starting one.
std::atomic<int> g_forkStarts{0};
// Reports success, so the caller takes the fork instance as started. The arguments are ignored, as
// only the number of calls matters.
bool CountForkStart(const std::wstring&, std::string*) {
    ++g_forkStarts;
    return true;
}
// Lives as long as the program, since the launcher is installed by address and must outlive each
// scope that uses it.
const ForkProcessLauncher kCountingLauncher = {CountForkStart};

// Installs the counting launcher for its lifetime and takes it out again at the end. The counter
// is shared, so two of these must not be alive at once: the second would reset the count of the
// first.
class ForkLaunches {
public:
    ForkLaunches() {
        g_forkStarts = 0;
        SetForkProcessLauncher(&kCountingLauncher);
    }
    ~ForkLaunches() { SetForkProcessLauncher(nullptr); }
    int Count() const { return g_forkStarts.load(); }
};

}  // namespace

// The fork instance starts once every download of the run has ended, however
// the sizes stand: a task that has not reported its size yet has not ended,
// an optional dependent that failed has, and a restart makes the run's end
// count again.
TEST(ForkAfterDownloads, StartsOnceWhenEveryTaskHasEnded) {
    struct Step {
        char what;  // 's' size, 'f' finished, 'x' failed, 'r' restart
        int task;   // index: 0 forced dependent, 1 optional dependent, 2 product
        int forks;  // fork starts after the step
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // Rows give the event, the task index and the total of forks afterwards. In the second row
    // tasks 0 and 1 finish without having reported a size, and the fork comes with the last of
    // them. In the fourth, the failed forced task 0 holds the fork back through its restart, until
    // its finish brings the count to 1.
    const Case cases[] = {
        {"all downloaded", {{'s', 0, 0}, {'s', 1, 0}, {'s', 2, 0}, {'f', 0, 0}, {'f', 2, 0}, {'f', 1, 1}}},
        {"a task without a size yet has not ended", {{'s', 2, 0}, {'f', 2, 0}, {'f', 0, 0}, {'f', 1, 1}}},
        {"an optional dependent that failed has ended",
         {{'s', 0, 0}, {'s', 1, 0}, {'s', 2, 0}, {'f', 0, 0}, {'x', 1, 0}, {'f', 2, 1}}},
        {"a forced task that failed has not, until downloaded again",
         {{'f', 1, 0}, {'f', 2, 0}, {'x', 0, 0}, {'r', 0, 0}, {'f', 0, 1}}},
        {"a repeated end forks no second time", {{'f', 0, 0}, {'f', 1, 0}, {'f', 2, 1}, {'f', 2, 1}}},
        {"a restart after the fork lets the next end fork again",
         {{'f', 0, 0}, {'f', 1, 0}, {'f', 2, 1}, {'r', 1, 1}, {'f', 1, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Created anew for each case, so the count starts at 0 as the table assumes. It is
        // declared before the manager and therefore outlives it.
        ForkLaunches forks;
        auto engine = std::make_shared<EngineRecord>();
        // The 'r' steps need an engine to hand the task to, hence the recording one and not an
        // empty factory.
        IxoMgr mgr(RecordingEngineFactory(engine));
        mgr.hasForkDependents = true;
        mgr.tasks = {Task(7001, PT_DEPENDENT, L"C:\\x\\"), Task(7002, PT_DEPENDENT, L"C:\\x\\"),
                     Task(5101, PT_PRODUCT, L"C:\\x\\")};
        // Makes index 1 the optional dependent that the table's 'x' step for task 1 depends on.
        mgr.tasks[1].forceInstall = false;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            const int pid = mgr.tasks[step.task].pid;
            if (step.what == 's') mgr.OnFileSize(pid, 1000);
            if (step.what == 'f') mgr.OnFinished(pid, 0);
            if (step.what == 'x') mgr.OnFailed(pid, 3);
            if (step.what == 'r') mgr.RestartDownTask(pid);
            // Checked after each step and not just at the end, so a fork that comes too early
            // fails as well as one that is missing.
            EXPECT_EQ(forks.Count(), step.forks) << "after step " << i;
        }
    }
}

// Two downloads that end at the same moment start one fork instance between
// them, round after round.
TEST(ForkAfterDownloads, TwoTasksEndingTogetherForkOnce) {
    ForkLaunches forks;
    int rounds = 0;
    // The clash of the two threads does not happen on every try, so many rounds are needed to make
    // it likely.
    for (int round = 0; round < 200; ++round) {
        // A new manager each round, because one that has already forked would not fork again
        // without a restart.
        IxoMgr mgr{DownloadManagerFactory()};
        mgr.hasForkDependents = true;
        mgr.tasks = {Task(7001, PT_DEPENDENT, L"C:\\x\\"), Task(5101, PT_PRODUCT, L"C:\\x\\")};
        for (TaskInfo& task : mgr.tasks) mgr.OnFileSize(task.pid, 1000);
        std::atomic<int> ready{0};
        // Each thread reports itself ready and then spins until both have done so, which brings
        // the two OnFinished calls as close together as possible. A sleeping wait would spread
        // them apart.
        auto finish = [&mgr, &ready](int pid) {
            ++ready;
            while (ready.load() < 2) {
            }
            mgr.OnFinished(pid, 0);
        };
        // The counter runs on over all rounds, so each round is judged by the difference.
        const int before = forks.Count();
        std::thread first(finish, 7001);
        std::thread second(finish, 5101);
        // Both threads must be joined before the count is read, and also before the assertion can
        // leave the test: they hold references to mgr and ready, and destroying an unjoined thread
        // ends the program.
        first.join();
        second.join();
        ASSERT_EQ(forks.Count() - before, 1) << "round " << round;
        ++rounds;
    }
    EXPECT_EQ(rounds, 200);
}

// The install thread runs a package as soon as it reads "downloaded": by then
// the end time and the package's file version must be in the record.
TEST(OnFinished, TheStateIsTheLastThingWritten) {
    ScratchDir save;
    const std::wstring package = save.File(L"setup.exe");
    // A real program file is needed, because the file version read from it is one of the two
    // values under test.
    ASSERT_TRUE(CopyFileW(testsupport::WinePath(IXO_FAKE_INSTALLER).c_str(), package.c_str(), FALSE));
    for (int round = 0; round < 20; ++round) {
        IxoMgr mgr{DownloadManagerFactory()};
        mgr.tasks = {Task(5101, PT_PRODUCT, save.Path())};
        // Set by hand because no OnFileName call comes before the finish here, and the version is
        // read from this path.
        mgr.tasks[0].filePath = package;
        TaskInfo& task = mgr.tasks[0];
        std::atomic<bool> watching{false};
        // Start values that cannot pass the checks below, so they also fail if the thread did not
        // read the record.
        int64_t endSeen = -1;
        std::wstring versionSeen;
        std::thread installThread([&]() {
            watching = true;
            // Spins without a pause to catch the state the moment it changes. If the state were
            // written before the end time or the version, the two reads that follow could find the
            // old values.
            while (task.downState != DOWN_DOWNLOADED) {
            }
            endSeen = task.downEnd;
            versionSeen = task.fileVersion;
        });
        // Waits until the watcher is running. Otherwise OnFinished could be over before it looks,
        // and a wrong order of writes would go unseen.
        while (!watching) {
        }
        mgr.OnFinished(5101, 0);
        // The join also makes the values written by the thread readable here without a lock.
        installThread.join();
        ASSERT_GT(endSeen, 0) << "round " << round;
        ASSERT_FALSE(versionSeen.empty()) << "round " << round;
    }
}

// A folder change while the engine already writes a task's package leaves
// that task where the engine writes, so the package is found and installed;
// a task not yet handed over follows the change.
TEST(UpdateSaveFolder, RetargetsOnlyTasksNotYetHandedToTheEngine) {
    // Offers 1024 free against the package size of 4096 set below, which forces the choice of a
    // new folder.
    testsupport::ScratchDrive drive(1024);
    SetStorageVolumes(&drive);
    ScratchDir before;
    auto engine = std::make_shared<EngineRecord>();
    IxoMgr mgr(RecordingEngineFactory(engine));
    mgr.productConfig.ProductBrand = L"Brand";
    mgr.saveFolder = before.Path();
    mgr.tasks = {Task(7001, PT_DEPENDENT, before.Path()), Task(5101, PT_PRODUCT, before.Path())};
    // Only the dependent is handed over, so the list holds one task the engine already knows and
    // one it does not.
    mgr.StartDownTask(PT_DEPENDENT);
    CapturedLog log;

    mgr.packageSize = 4096;  // more than the drive has free: a new folder
    mgr.UpdateSaveFolder();
    // Taken out before the first ASSERT, since a failing one returns at once and would leave the
    // pointer to a drive that no longer exists.
    SetStorageVolumes(nullptr);

    // The new folder is the drive, the brand set above and "Download", with a closing backslash
    // because file names are appended directly.
    const std::wstring moved = drive.Path() + L"Brand\\Download\\";
    ASSERT_EQ(mgr.saveFolder, moved);
    EXPECT_EQ(mgr.tasks[0].saveDir, before.Path());
    EXPECT_EQ(mgr.tasks[1].saveDir, moved);
    EXPECT_TRUE(log.Contains("[INFO] save folder changed, task=[7001] stays in dir=[" + WideToUtf8(before.Path()) +
                             "]."))
        << log.Text();
    mgr.OnFileName(7001, L"dep.exe");
    ASSERT_EQ(engine->Added().size(), 1u);
    // The path must be built from the task's own folder and not from the manager's new one, or the
    // installer would look where the engine did not write.
    EXPECT_EQ(mgr.tasks[0].filePath, engine->Added()[0].saveDir + L"dep.exe");

    mgr.StartDownTask(PT_PRODUCT);
    ASSERT_EQ(engine->Added().size(), 2u);
    // The product was not handed over before the change, so its first call already carries the new
    // folder.
    EXPECT_EQ(engine->Added()[1].saveDir, moved);
}
