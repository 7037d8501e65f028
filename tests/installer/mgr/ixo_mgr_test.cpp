// The manager's life with an injected download manager, the task record's
// reset, the task maps under concurrent callbacks and the program version.
#include "installer/ixo_mgr.h"

#include <gtest/gtest.h>

#include <thread>

#include "tests/installer/mgr/support/mgr_test_support.h"

using testsupport::DownloadManagerRecord;
using testsupport::RecordingFactory;

TEST(IxoMgrLife, RegistersWithItsManagerAndRemovesEveryTaskBeforeDeletingIt) {
    // Shared with the factory, so the calls and the destroyed flag can still be read after the
    // inner block has ended the manager's life.
    auto record = std::make_shared<DownloadManagerRecord>();
    {
        IxoMgr mgr(RecordingFactory(record));
        EXPECT_EQ(record->callBack, &mgr);
        EXPECT_EQ(record->Calls(), std::vector<std::string>{"SetCallBack"});
        EXPECT_EQ(mgr.runConfig.Status, L"0");
        EXPECT_EQ(mgr.runConfig.AgreeExtInstall, L"1");
        EXPECT_FALSE(mgr.resume);
        EXPECT_EQ(mgr.notifyHandler, nullptr);
        // The twin answers as the 32-bit program on 64-bit Windows does.
        EXPECT_TRUE(mgr.isWow64);
        EXPECT_FALSE(mgr.isArm64);
        ASSERT_FALSE(mgr.programFilesNative.empty());
        EXPECT_EQ(mgr.defaultInstallDir, mgr.programFilesNative);
        EXPECT_EQ(mgr.programFilesNative.back(), L'\\');

        // Only the pids are set and the tasks stay in their not-started state, so removal must not
        // depend on a download having begun.
        mgr.tasks.resize(2);
        mgr.tasks[0].pid = 9876;
        mgr.tasks[1].pid = 10482;
    }
    // Compares the whole list: one registration, then one removal per task in the order of the
    // vector, and no further recorded call.
    EXPECT_EQ(record->Calls(), (std::vector<std::string>{"SetCallBack", "RemoveTask 9876", "RemoveTask 10482"}));
    EXPECT_TRUE(record->destroyed);
}

TEST(IxoMgrLife, WithoutAManagerNothingIsRegisteredOrRemoved) {
    IxoMgr mgr{DownloadManagerFactory()};
    EXPECT_EQ(mgr.downloadManager, nullptr);
    // Leaves a task in the list when the manager is destroyed, so the destructor has something to
    // remove but no download manager to ask. Reaching the end of the test is the check.
    mgr.tasks.resize(1);
}

TEST(TaskInfo, StartsAsAProductTaskThatMustBeInstalled) {
    TaskInfo task;
    EXPECT_EQ(task.type, PT_PRODUCT);
    EXPECT_TRUE(task.forceInstall);
    EXPECT_EQ(task.downState, DOWN_NOT_STARTED);
    EXPECT_EQ(task.installState, INSTALL_NOT_INSTALLED);
    EXPECT_EQ(task.pid, 0);
    EXPECT_EQ(task.totalSize, 0);
    EXPECT_TRUE(task.url.empty());
    // Pins the numbers behind the names: reordering the enumerators fails here even where code
    // that uses the names would still work.
    EXPECT_EQ(static_cast<int>(PT_DOTNET), 0);
    EXPECT_EQ(static_cast<int>(PT_DEPENDENT), 1);
    EXPECT_EQ(static_cast<int>(PT_PRODUCT), 2);
}

TEST(TaskInfo, ResetForRetryClearsTheAttemptButKeepsTheTaskAndItsRestartCounters) {
    // Each field gets a value other than its default, so one that the reset forgets, or clears by
    // mistake, shows up below. A new field needs a value here and a check in one of the two
    // groups.
    TaskInfo task;
    task.pid = 77;
    task.url = L"https://pkg.test/a.exe";
    task.saveDir = L"D:\\Talvenor\\Download\\";
    task.md5List = L"AA,BB";
    task.historyMd5 = L"CC";
    task.fileName = L"a.exe";
    task.filePath = L"D:\\Talvenor\\Download\\a.exe";
    task.packageSize = 5000;
    task.totalSize = 5000;
    task.downloadedSize = 4000;
    task.speed = 300;
    task.downStart = 1;
    task.downEnd = 2;
    task.lastRetryTime = 3;
    task.downloadEndTime = 4;
    task.downState = DOWN_FAILED;
    task.downError = 14;
    task.downRestartCount = 2;
    task.installRestartCount = 1;
    task.retryCount = 5;
    task.installStart = 6;
    task.installEnd = 7;
    task.installState = INSTALL_FAILED;
    task.installCode = 1603;
    task.threadCount = 8;
    task.bufferSize = 65536;
    task.forceInstall = false;
    task.type = PT_DEPENDENT;

    task.ResetForRetry();

    EXPECT_TRUE(task.md5List.empty());
    EXPECT_TRUE(task.historyMd5.empty());
    EXPECT_EQ(task.totalSize, 0);
    EXPECT_EQ(task.downloadedSize, 0);
    EXPECT_EQ(task.speed, 0);
    // The four times were set to 1, 2, 3 and 4, so any one left over makes the sum positive; a
    // forgotten downloadEndTime alone would give 4.
    EXPECT_EQ(task.downStart + task.downEnd + task.lastRetryTime + task.downloadEndTime, 0);
    EXPECT_EQ(task.downState, DOWN_NOT_STARTED);
    EXPECT_EQ(task.downError, 0);
    EXPECT_EQ(task.retryCount, 0);
    EXPECT_EQ(task.installStart + task.installEnd, 0);
    EXPECT_EQ(task.installState, INSTALL_NOT_INSTALLED);
    EXPECT_EQ(task.installCode, 0);
    EXPECT_EQ(task.threadCount + task.bufferSize, 0);

    EXPECT_EQ(task.pid, 77);
    EXPECT_EQ(task.url, L"https://pkg.test/a.exe");
    EXPECT_EQ(task.saveDir, L"D:\\Talvenor\\Download\\");
    EXPECT_EQ(task.fileName, L"a.exe");
    EXPECT_EQ(task.filePath, L"D:\\Talvenor\\Download\\a.exe");
    // Both sizes were 5000, but only totalSize belongs to the attempt; packageSize stays with the
    // task.
    EXPECT_EQ(task.packageSize, 5000);
    // The restart counters survive while retryCount goes from 5 to 0, so restarts add up across
    // retries.
    EXPECT_EQ(task.downRestartCount, 2);
    EXPECT_EQ(task.installRestartCount, 1);
    EXPECT_EQ(task.type, PT_DEPENDENT);
    // An optional dependent stays optional.
    EXPECT_FALSE(task.forceInstall);
}

// Download callbacks of different tasks run at the same time and write the
// two maps: no count may be lost and no map torn.
TEST(IxoMgrTaskMaps, CountEveryReportFromConcurrentThreads) {
    IxoMgr mgr{DownloadManagerFactory()};
    const int kThreads = 8;
    const int kRounds = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&mgr, t]() {
            for (int i = 0; i < kRounds; ++i) {
                // All threads share the keys 1000 to 1015, so increments of the same entry
                // collide. This is where an update without a lock would lose counts.
                mgr.CountErrorReport(1000 + i % 16);
                // These keys belong to one thread each (thread 1 uses 2000 to 3999), so the final
                // state is certain while the threads still insert into and erase from the same
                // map. Odd keys are cleared again at once, even keys stay.
                mgr.SetMd5Matched(t * kRounds + i);
                if (i % 2) mgr.ClearMd5Matched(t * kRounds + i);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();

    // Each thread reports every key 2000 / 16 = 125 times, which makes 1000 over 8 threads. The
    // division is exact only while kRounds is a multiple of 16.
    for (int key = 1000; key < 1016; ++key) EXPECT_EQ(mgr.GetErrorReportCount(key), kThreads * kRounds / 16) << key;
    EXPECT_EQ(mgr.GetErrorReportCount(2000), 0);
    for (int t = 0; t < kThreads; ++t) {
        // Samples the first two keys of each thread: the even one was left set, the odd one was
        // cleared.
        EXPECT_TRUE(mgr.IsMd5Matched(t * kRounds));
        EXPECT_FALSE(mgr.IsMd5Matched(t * kRounds + 1));
    }
    // The call returns the count including the report just made, so a new key starts at 1.
    EXPECT_EQ(mgr.CountErrorReport(2005), 1);
    EXPECT_EQ(mgr.CountErrorReport(2005), 2);
}

TEST(GetIxoVersion, ReadsTheProgramsVersionResource) {
    // The empty wide literal in front makes the joined literal wide, even if the macro is a narrow
    // one.
    const std::wstring expected = L"" IXO_PROGRAM_VERSION;
    EXPECT_EQ(GetIxoVersion(true), expected);
    EXPECT_EQ(GetIxoVersion(false), expected.substr(0, expected.rfind(L'.')));
    EXPECT_NE(GetIxoVersion(false), L"4.5.14");
}
