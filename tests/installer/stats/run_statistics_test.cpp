// IxoMgr::ReportRunStatistics: the run's outcome, copied from
// the task records into the track statistics.
#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "installer/ixo_mgr.h"
#include "services/track/track_records.h"

namespace {

using Table = std::map<std::string, std::string>;

const int64_t T = 1700000000;  // a moment of the run, seconds since 1970

// Each test starts from empty track statistics and bind records.
class RunStatisticsTest : public ::testing::Test {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }

    // The tables are globals that outlive the fixture's IxoMgr, so they are emptied by hand. The
    // locks are taken one after the other and not held together, so no lock order arises here.
    static void Clear()
    {
        {
            std::lock_guard<std::mutex> guard(g_trackValueLock);
            g_trackValues.clear();
        }
        std::lock_guard<std::mutex> guard(g_bindTaskLock);
        g_bindTasks.clear();
    }

    // Every key of the track statistics with its text.
    static Table TrackTable()
    {
        // Copies the values into a sorted map under the lock. Comparing whole tables then catches
        // a key too many as well as a missing or wrong one.
        std::lock_guard<std::mutex> guard(g_trackValueLock);
        return Table(g_trackValues.begin(), g_trackValues.end());
    }

    IxoMgr m_mgr{DownloadManagerFactory()};
};

// Fields without a parameter, such as states, codes and versions, keep TaskInfo's defaults; a test
// that needs them sets them afterwards.
TaskInfo Task(int pid, TaskType type, int64_t downStart, int64_t downEnd, int64_t installStart, int64_t installEnd,
              int64_t downloaded)
{
    TaskInfo task;
    task.pid = pid;
    task.type = type;
    task.downStart = downStart;
    task.downEnd = downEnd;
    task.installStart = installStart;
    task.installEnd = installEnd;
    task.downloadedSize = downloaded;
    return task;
}

// A finished task with every reported field set.
TaskInfo Finished(int pid, TaskType type)
{
    // Downloads for 10 seconds and installs for 30. 5000000000 bytes in 10 seconds give the
    // downspeed of 500000000 that the cases expect. The task's own speed of 777 appears in no
    // expected table, which shows that the reported speed is computed and not copied.
    TaskInfo task = Task(pid, type, T, T + 10, T + 20, T + 50, 5000000000);
    task.totalSize = 5000000000;
    task.speed = 777;
    task.downState = DOWN_DOWNLOADED;
    task.downError = 0;
    task.installState = INSTALL_FAILED;
    task.installCode = -1;
    task.fileVersion = L"2.1.0.5";
    task.productVersion = L"2.1.0";
    return task;
}

// The values of step 1 for Finished, without the run's downspeed.
Table FinishedValues()
{
    // The states appear as their numbers: 3 for DOWN_DOWNLOADED and 2 for INSTALL_FAILED. The
    // install code -1 is expected as an unsigned 32-bit number, 4294967295.
    return {{"packagesize", "5000000000"}, {"downstart", std::to_string(T)}, {"downend", std::to_string(T + 10)},
            {"installstart", std::to_string(T + 20)}, {"installend", std::to_string(T + 50)},
            {"downstatus", "3"}, {"downcode", "0"}, {"installstatus", "2"}, {"installcode", "4294967295"},
            {"prodcutver", "2.1.0.5"}, {"xmlprodcutver", "2.1.0"}};
}

// Entries of more replace those with the same key and add the rest. The table is taken by value,
// so the caller's stays as it was.
Table With(Table table, const Table& more)
{
    for (const auto& entry : more) table[entry.first] = entry.second;
    return table;
}

TEST_F(RunStatisticsTest, CopiesTheTasksOutcomeAndTheRunsTimesAndSpeed)
{
    TaskInfo dotNet = Task(9876, PT_DOTNET, T + 3, T + 4, 0, 0, 100);
    dotNet.downState = DOWN_FAILED;
    dotNet.downError = 12002;
    dotNet.installState = INSTALL_NOT_INSTALLED;
    dotNet.installCode = 7;
    // A second .NET task that never started. The expected .NET values are those of dotNet, so this
    // one's downloaded state must not replace the failed one.
    TaskInfo otherDotNet = Task(9877, PT_DOTNET, 0, 0, 0, 0, 0);
    otherDotNet.downState = DOWN_DOWNLOADED;
    TaskInfo product = Finished(1021, PT_PRODUCT);
    product.downStart = T + 2;
    product.downloadedSize = 3000;
    // Sets both ends of the download time: its start at T + 1 is the earliest and its end at T +
    // 30 the latest, hence 29 seconds. Its install from T + 40 to T + 45 lies within the
    // product's, so the install time stays 50 - 20 = 30. The bytes are 100 + 3000 + 2000 = 5100,
    // and 5100 / 29 is cut to 175.
    const TaskInfo dependent = Task(7101, PT_DEPENDENT, T + 1, T + 30, T + 40, T + 45, 2000);
    // Its zero times must not count as the earliest start, or the download time would reach back
    // to 1970.
    const TaskInfo notStarted = Task(7102, PT_DEPENDENT, 0, 0, 0, 0, 0);
    // A package that was already there: downloaded, but never started.
    TaskInfo alreadyThere = Finished(1021, PT_PRODUCT);
    // The end stays at T + 10, so this is an end without a start. The time must come out as 0 and
    // not as T + 10, and the speed must be 0 without a division by zero.
    alreadyThere.downStart = 0;
    alreadyThere.installStart = alreadyThere.installEnd = 0;

    const struct {
        const char* name;
        bool fork;
        std::vector<TaskInfo> tasks;
        Table expected;
    } cases[] = {
        {"the product alone", false, {Finished(1021, PT_PRODUCT)},
         With(FinishedValues(), {{"downtime", "10"}, {"installtime", "30"}, {"downspeed", "500000000"}})},
        // Earliest positive start and latest end over all tasks; the speed is
        // the summed download over that time (5100 / 29); a dependent is not
        // the product outside the fork instance.
        {"product, dependents and .NET", false, {dotNet, otherDotNet, dependent, product, notStarted},
         With(FinishedValues(), {{"downstart", std::to_string(T + 2)}, {"dotnetdownstate", "2"},
                                 {"dotnetinstallstate", "0"}, {"dotnetdowncode", "12002"},
                                 {"dotnetinstallcode", "7"}, {"downtime", "29"}, {"installtime", "30"},
                                 {"downspeed", "175"}})},
        {"the fork instance's dependent", true, {Finished(7101, PT_DEPENDENT)},
         With(FinishedValues(), {{"downtime", "10"}, {"installtime", "30"}, {"downspeed", "500000000"}})},
        {"a dependent outside the fork instance", false, {Finished(7101, PT_DEPENDENT)},
         {{"downtime", "10"}, {"installtime", "30"}, {"downspeed", "500000000"}}},
        // No start above 0: no time, so no speed either.
        {"a package already there", false, {alreadyThere},
         With(FinishedValues(), {{"downstart", "0"}, {"installstart", "0"}, {"installend", "0"},
                                 {"downtime", "0"}, {"installtime", "0"}, {"downspeed", "0"}})},
    };
    for (const auto& c : cases) {
        // SetUp runs once for the whole test, not for each case. Without this, keys of an earlier
        // case, such as the .NET ones, would stay and break the comparison of whole tables.
        Clear();
        m_mgr.isForkInstance = c.fork;
        m_mgr.tasks = c.tasks;
        EXPECT_TRUE(m_mgr.ReportRunStatistics()) << c.name;
        EXPECT_EQ(TrackTable(), c.expected) << c.name;
    }
}

TEST_F(RunStatisticsTest, ARunClosedDuringItsDownloadOrInstallCountsUpToTheReport)
{
    // The report counts up to its own moment, which lies between the two
    // readings of the clock around it, however long the call takes.
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    // Both downloads have an end of 0, which means still running. The earliest start is 40 seconds
    // back, so the time is at least 40, and the 3000 bytes give 75 a second, or 73 if the report
    // falls one second later.
    m_mgr.tasks = {Task(1021, PT_PRODUCT, now - 30, 0, 0, 0, 3000), Task(7101, PT_DEPENDENT, now - 40, 0, 0, 0, 0)};
    ASSERT_TRUE(m_mgr.ReportRunStatistics());
    int64_t after = static_cast<int64_t>(std::time(nullptr));
    const int64_t downTime = std::stoll(GetTrackValue("downtime"));
    ASSERT_GE(downTime, 40);
    EXPECT_LE(downTime, 40 + (after - now));
    // Divides by the time that was reported, not by 40, so the check holds even when the clock
    // moved on during the call.
    EXPECT_EQ(GetTrackValue("downspeed"), std::to_string(3000 / downTime));
    EXPECT_EQ(GetTrackValue("installtime"), "0");
    // The task's own record still says it has not ended.
    EXPECT_EQ(GetTrackValue("downend"), "0");

    // The download has ended here, so its time is exactly 60 - 50 = 10, whatever the clock does.
    // The install is still open and counts from 20 seconds before the first reading, which is why
    // the upper bound again uses after - now.
    m_mgr.tasks = {Task(1021, PT_PRODUCT, now - 60, now - 50, now - 20, 0, 3000)};
    ASSERT_TRUE(m_mgr.ReportRunStatistics());
    after = static_cast<int64_t>(std::time(nullptr));
    EXPECT_EQ(GetTrackValue("downtime"), "10");
    const int64_t installTime = std::stoll(GetTrackValue("installtime"));
    EXPECT_GE(installTime, 20);
    EXPECT_LE(installTime, 20 + (after - now));
}

TEST_F(RunStatisticsTest, ARunWithoutTasksReportsOnlyZeroTimesAndSpeed)
{
    // The result is false without tasks, but the three totals are written all the same. The
    // product's own keys are absent, not zero.
    EXPECT_FALSE(m_mgr.ReportRunStatistics());
    EXPECT_EQ(TrackTable(), (Table{{"downtime", "0"}, {"installtime", "0"}, {"downspeed", "0"}}));
}

TEST_F(RunStatisticsTest, DependentsBindRecordsGetTheirTimesOutsideTheForkInstance)
{
    {
        std::lock_guard<std::mutex> guard(g_bindTaskLock);
        // Filled before the report with values that are not times, so the end of the test can show
        // that the report adds to an existing record and does not replace it.
        g_bindTasks[7101].force = 1;
        g_bindTasks[7101].downloadError = 5;
        g_bindTasks[7101].url = L"https://cdn.test/7101.exe";
    }
    // 7102 has no bind record yet and has just started its download, so it covers both the
    // creation of a record and times that are still 0.
    m_mgr.tasks = {Finished(1021, PT_PRODUCT), Task(7101, PT_DEPENDENT, T + 1, T + 2, T + 3, T + 4, 10),
                   Task(7102, PT_DEPENDENT, T + 5, 0, 0, 0, 10)};

    // The fork run has to come first: the tables are not cleared in between, and times written by
    // the other run would hide whether this one wrote any.
    m_mgr.isForkInstance = true;
    m_mgr.ReportRunStatistics();
    {
        std::lock_guard<std::mutex> guard(g_bindTaskLock);
        // Checked before the lookup below, because operator[] would itself add a missing record.
        ASSERT_EQ(g_bindTasks.size(), 1u);
        EXPECT_EQ(g_bindTasks[7101].downloadStart, 0u);
    }

    m_mgr.isForkInstance = false;
    m_mgr.ReportRunStatistics();
    // Taken after the report has returned. The mutex is not recursive, so a report that takes it
    // would hang if the test held it across the call.
    std::lock_guard<std::mutex> guard(g_bindTaskLock);
    // One record for each dependent: 7101 kept and 7102 added. The product gets none.
    ASSERT_EQ(g_bindTasks.size(), 2u);
    const BindTaskStat& first = g_bindTasks[7101];
    EXPECT_EQ(first.downloadStart, T + 1);
    EXPECT_EQ(first.downloadEnd, T + 2);
    EXPECT_EQ(first.installStart, T + 3);
    EXPECT_EQ(first.installEnd, T + 4);
    // What others wrote into the record stays.
    EXPECT_EQ(first.force, 1);
    EXPECT_EQ(first.downloadError, 5);
    EXPECT_EQ(first.url, L"https://cdn.test/7101.exe");
    const BindTaskStat& second = g_bindTasks[7102];
    EXPECT_EQ(second.downloadStart, T + 5);
    EXPECT_EQ(second.downloadEnd, 0u);
    EXPECT_EQ(second.installStart, 0u);
    EXPECT_EQ(second.installEnd, 0u);
}

}  // namespace
