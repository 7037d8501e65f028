// Connection count and buffers, segments of a fresh file, the start of a range
// with its buffer minimum, pending segments, splits, and the flow decision,
// with the machine's free memory and TCP counter chosen by each test and range
// connections held running by a loopback listener that never answers.
#include "tests/download/downloader_probe.h"

#include "foundation/system/download_error_code.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using dlprobe::CapturedLog;
using dlprobe::FakeMachine;
using dlprobe::ProbeDownloader;
using dlprobe::RecordingObserver;
using dlprobe::SilentServer;
using ns_FYR::CRangeConnection;
using testsupport::ScratchDir;

namespace {

constexpr uint64_t MiB = 1048576;

using Range = std::pair<int64_t, int64_t>;

// Lists the connections in the order the downloader holds them. Both ends are inclusive, and a
// last byte of -1 means the range is open-ended.
std::vector<Range> ConnectionRanges(ProbeDownloader& downloader)
{
    std::vector<Range> ranges;
    for (const auto& connection : downloader.m_connections) {
        ranges.emplace_back(connection->GetFirst(), connection->GetLast());
    }
    return ranges;
}

// A custom configuration (as the weak-network flag gives) of the segments and
// connections, with 1 MiB buffers.
ns_FYR::DownloadConfig CustomConfig(int segments, int connections)
{
    ns_FYR::DownloadConfig config;
    config.segments = segments;
    config.concurrent = connections;
    config.maxConcurrent = connections;
    config.bufferSize = 1048576;
    config.connectTimeout = 15;
    config.lowSpeedLimit = 1;
    config.lowSpeedTime = 90;
    // Makes the downloader keep the values above instead of working them out from free memory.
    config.custom = true;
    return config;
}

// A downloader of a file at the silent listener, with its temporary path in
// the scratch folder; members declared in the order they must be torn down.
struct PlanningFixture {
    // Destruction runs from the bottom up: the downloader goes first, while the observer it points
    // to, the server its connections hang on and the log are still there.
    ScratchDir dir;
    CapturedLog log{dir};
    FakeMachine machine;
    SilentServer server;
    RecordingObserver observer;
    ProbeDownloader downloader{&observer};

    explicit PlanningFixture(int64_t total)
    {
        // Set directly, so that a test can call one planning step without a download having run up
        // to it.
        downloader.m_url = server.Url();
        downloader.m_totalSize = total;
        downloader.m_tempPath = dir.File(L"package.bin.~P2S");
    }
};

TEST(CalculateThreadBufferTest, SizesConnectionsAndBuffersFromFreeMemory)
{
    struct Case {
        uint64_t freeMemory;
        int connections;
        int buffer;
        // What is free at that moment, capped at 5 MiB and not divided among the connections: 3
        // MiB free gives 3145728, and nothing free gives 0.
        int rangeBuffer; // GetRangeBufferSize at the same moment
    };
    // Free memory is shared among 24 connections, at most 5 MiB each: 48 MiB gives 2 MiB apiece.
    // At 12 MiB the share would be 512 KiB, below the 1 MiB floor, so the count falls to 12 and
    // the buffer stays at 1 MiB. Below 1 MiB one connection with a full 1 MiB buffer is still
    // planned.
    const Case cases[] = {
        {8192 * MiB, 24, 5242880, 5242880},
        {120 * MiB, 24, 5242880, 5242880},           // exactly enough for 24 full buffers
        {120 * MiB - 24, 24, 5242879, 5242880},
        {48 * MiB, 24, 2097152, 5242880},
        {12 * MiB, 12, 1048576, 5242880},
        {3 * MiB, 3, 1048576, 3145728},
        {MiB / 2, 1, 1048576, 524288},
        {0, 1, 1048576, 0},
    };
    for (const Case& c : cases) {
        FakeMachine machine;
        machine.SetFreeMemory(c.freeMemory);
        RecordingObserver observer;
        ProbeDownloader downloader(&observer);
        downloader.CalculateThreadBuffer();
        EXPECT_EQ(c.connections, downloader.m_connectionCount) << c.freeMemory;
        EXPECT_EQ(c.buffer, downloader.m_bufferSize) << c.freeMemory;
        EXPECT_EQ(c.rangeBuffer, downloader.GetRangeBufferSize()) << c.freeMemory;
        const auto events = observer.Events();
        // An assertion that ends the test, since the lines below index the first event.
        ASSERT_EQ(1u, events.size()) << c.freeMemory;
        EXPECT_EQ(ns_FYR::TASK_EVT_THREAD_BUFFER, events[0].type);
        EXPECT_EQ(c.connections, events[0].value1);
        EXPECT_EQ(c.buffer, events[0].value2);
    }
}

TEST(CalculateThreadBufferTest, CustomConfigurationKeepsItsValuesWhateverTheMemory)
{
    ScratchDir dir;
    CapturedLog log(dir);
    FakeMachine machine;
    // Sized from memory, this would give one connection with a 1 MiB buffer, as in the table
    // above; 16 and 5242880 below therefore show that memory was not consulted.
    machine.SetFreeMemory(MiB / 2);
    RecordingObserver observer;
    ProbeDownloader downloader(&observer);
    ns_FYR::DownloadConfig config;
    config.segments = 16;
    config.maxConcurrent = 16;
    config.concurrent = 16;
    config.bufferSize = 5242880;
    config.custom = true;
    downloader.SetDownloadConfig(config);

    downloader.CalculateThreadBuffer();

    EXPECT_EQ(16, downloader.m_connectionCount);
    EXPECT_EQ(5242880, downloader.m_bufferSize);
    const auto events = observer.OfType(ns_FYR::TASK_EVT_THREAD_BUFFER);
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(16, events[0].value1);
    EXPECT_EQ(5242880, events[0].value2);
    EXPECT_EQ(1u, log.Count("[INFO] multi, CalculateThreadBuffer, using custom config, thread=[16], buffer=[5242880]."));
}

TEST(StartRangeTest, RefusesABufferBelowTheMinimumForTheConnectionCount)
{
    struct Case {
        int connections;
        int buffer;
        bool started;
    };
    // The minimum is 262144 bytes for one connection and 524288 from two upwards; the cases stand
    // one byte below each limit and exactly on it.
    const Case cases[] = {
        {1, 262143, false}, {1, 262144, true}, {2, 524287, false}, {2, 524288, true}, {24, 524288, true},
    };
    for (const Case& c : cases) {
        PlanningFixture f(100 * MiB);
        // The minimum follows this planned count, not the number of connections running, which is
        // still none here.
        f.downloader.m_connectionCount = c.connections;

        const bool started = f.downloader.StartRange(0, MiB - 1, c.buffer, f.downloader.m_tempPath, "127.0.0.1");

        EXPECT_EQ(c.started, started) << c.connections << " " << c.buffer;
        if (c.started) {
            ASSERT_EQ(1u, f.downloader.m_connections.size());
            // The listener never answers, so the connection stays in this state for as long as the
            // test looks at it.
            EXPECT_EQ(ns_FYR::RANGE_RUNNING, f.downloader.m_connections[0]->GetState());
            EXPECT_EQ(c.buffer, f.downloader.m_connections[0]->GetBufferSize());
            EXPECT_EQ(0, f.downloader.m_status.load());
        } else {
            // A refusal leaves nothing behind but the status and one log line.
            EXPECT_TRUE(f.downloader.m_connections.empty());
            EXPECT_EQ(DOWNLOAD_BUFFER_ERROR, f.downloader.m_status.load());
            EXPECT_TRUE(f.observer.Events().empty()) << "a refused range sends no event";
            const std::string line = "[ERROR] multi, buffer size [" + std::to_string(c.buffer) +
                                     "] less than minimum [" + std::to_string(c.connections < 2 ? 262144 : 524288) +
                                     "] for " + std::to_string(c.connections) + " threads.";
            EXPECT_EQ(1u, f.log.Count(line)) << f.log.Text();
        }
    }
}

TEST(StartRangeTest, ReportsAddressAndLengthAndTakesTheLeastUsedAddressWhenNoneIsGiven)
{
    PlanningFixture f(10 * MiB);
    // Each address with its number of uses. The second and third tie at 1, and the second is the
    // one expected.
    f.downloader.m_addresses = {{"127.0.0.1", 2}, {"127.0.0.2", 1}, {"127.0.0.3", 1}};
    f.downloader.m_connectionCount = 24;

    ASSERT_TRUE(f.downloader.StartRange(MiB, 2 * MiB - 1, 5242880, f.downloader.m_tempPath, ""));
    // Open-ended: the length runs to the file's end.
    ASSERT_TRUE(f.downloader.StartRange(4 * MiB, -1, 786432, f.downloader.m_tempPath, "127.0.0.1"));

    const auto events = f.observer.Events();
    // Each started range sends two events, its address and then its length, so 0 and 1 belong to
    // the first range and 2 and 3 to the second.
    ASSERT_EQ(4u, events.size());
    EXPECT_EQ(ns_FYR::TASK_EVT_RANGE_IP, events[0].type);
    EXPECT_EQ("127.0.0.2", events[0].text);
    EXPECT_EQ(ns_FYR::TASK_EVT_SEGMENT_STARTED, events[1].type);
    EXPECT_EQ(static_cast<int64_t>(MiB), events[1].integer);
    EXPECT_EQ("127.0.0.1", events[2].text);
    // The file has 10 MiB and the range starts at 4 MiB, which leaves 6 MiB.
    EXPECT_EQ(static_cast<int64_t>(6 * MiB), events[3].integer);
    // Choosing this address raised its count from 1 to 2.
    EXPECT_EQ(2, f.downloader.m_addresses["127.0.0.2"]);
    EXPECT_EQ(2, f.downloader.m_addresses["127.0.0.1"]) << "a given address is not counted again";
    EXPECT_EQ("127.0.0.2", f.downloader.m_connections[0]->GetAddress());
    // 786432 is below 1 MiB but above the 524288 minimum for 24 connections, so the range starts
    // with a warning instead of being refused.
    EXPECT_EQ(1u, f.log.Count("[WARN] multi, free memory less 1MB, using reduced buffer size=[786432]."));
}

TEST(PlanSegmentsTest, ASmallFileGetsOnlyTheSegmentsThatHoldItsBytes)
{
    // 100 bytes over 24 segments: segments of 5 bytes; 20 of them cover the
    // file, the last 4 would lie beyond its end and are not asked for.
    PlanningFixture f(100);
    // With no custom configuration the 64 KiB floor for segments does not apply. The same 100
    // bytes with 24 configured segments end up as a single one in the limits test below.
    f.downloader.m_connectionCount = 24;

    EXPECT_TRUE(f.downloader.PlanSegments());

    std::vector<Range> expected;
    for (int64_t i = 0; i < 20; ++i) {
        expected.emplace_back(i * 5, i * 5 + 4);
    }
    EXPECT_EQ(expected, ConnectionRanges(f.downloader));
    EXPECT_TRUE(f.downloader.m_pending.empty());
    for (const auto& event : f.observer.OfType(ns_FYR::TASK_EVT_SEGMENT_STARTED)) {
        EXPECT_EQ(5, event.integer);
    }
    // All 20 segments found a connection, so nothing was queued and the line about queued segments
    // must not appear.
    EXPECT_EQ(0u, f.log.Count("decoupled"));
}

TEST(PlanSegmentsTest, MoreSegmentsThanConnectionsQueueTheRestInOrder)
{
    const int64_t total = 40000003; // not a multiple of 40: the last segment is shorter
    PlanningFixture f(total);
    // Forty segments over ten connections: the first ten start at once and thirty wait.
    f.downloader.SetDownloadConfig(CustomConfig(40, 10));

    EXPECT_TRUE(f.downloader.PlanSegments());

    const int64_t size = 1000001; // total / 40, rounded up
    std::vector<Range> started;
    std::vector<Range> pending;
    for (int64_t i = 0; i < 40; ++i) {
        // The last segment is cut at the file's end: it starts at 39 * 1000001 = 39000039 and
        // holds 999964 bytes.
        const Range range(i * size, std::min(i * size + size - 1, total - 1));
        (i < 10 ? started : pending).push_back(range);
    }
    EXPECT_EQ(started, ConnectionRanges(f.downloader));
    EXPECT_EQ(pending, std::vector<Range>(f.downloader.m_pending.begin(), f.downloader.m_pending.end()));
    EXPECT_EQ(total - 1, pending.back().second);
    EXPECT_EQ(1u, f.log.Count("[INFO] multi, segment/concurrent decoupled: segments=[40], active=[10], pending=[30]."));
}

// The server's slice count, without bound, would make every byte or two a
// request of its own: a configured count is held to the engine's limits by
// the file's size, and the whole file is still planned.
TEST(PlanSegmentsTest, AConfiguredSegmentCountIsHeldToTheEnginesLimits)
{
    struct Case {
        int64_t total;
        int segments;
        int expected;
    };
    // The limit is the file size divided by 65536, rounded up, and never above 1024. 200000 bytes
    // give 3.05 and so 4 segments; one byte less than eight full segments still rounds up to 8; 2
    // GiB would allow 32768, so there the cap of 1024 decides.
    const Case cases[] = {
        {200000, 20000, 4},           // 200 KB: segments of 64 KiB at the least
        {100, 24, 1},
        {8 * 65536, 8, 8},            // exactly the smallest segments: kept
        {8 * 65536 - 1, 8, 8},
        {2LL << 30, 5000, 1024},      // the most segments any file gets
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.total << " bytes in " << c.segments << " segments");
        PlanningFixture f(c.total);
        // Only two connections, so in the larger cases most of the plan sits in the queue and has
        // to be gathered from both places.
        f.downloader.SetDownloadConfig(CustomConfig(c.segments, 2));

        EXPECT_TRUE(f.downloader.PlanSegments());

        // Started ranges come first and queued ones after, which puts the plan in file order for
        // the walk below.
        std::vector<Range> planned = ConnectionRanges(f.downloader);
        planned.insert(planned.end(), f.downloader.m_pending.begin(), f.downloader.m_pending.end());
        EXPECT_EQ(planned.size(), static_cast<size_t>(c.expected));
        // The byte the next range must start at. A gap or an overlap breaks the match inside the
        // loop, and a short plan breaks the comparison with the total after it.
        int64_t next = 0;
        for (const Range& range : planned) {
            EXPECT_EQ(range.first, next);
            next = range.second + 1;
        }
        EXPECT_EQ(next, c.total);
        // The warning is expected once where the count was lowered and not at all where it was
        // kept, as in the two cases of 8 segments.
        EXPECT_EQ(f.log.Count("[WARN] multi, clamp segments=[" + std::to_string(c.segments) + "] to [" +
                              std::to_string(c.expected) + "] for total=[" + std::to_string(c.total) + "]."),
                  c.expected < c.segments ? 1u : 0u);
    }
}

TEST(PlanSegmentsTest, WithoutRangesOneConnectionFetchesTheWholeFile)
{
    PlanningFixture f(30 * MiB);
    f.downloader.m_rangedMode = false;

    EXPECT_TRUE(f.downloader.PlanSegments());

    // A single open-ended range, with no last byte to ask for.
    EXPECT_EQ(std::vector<Range>({{0, -1}}), ConnectionRanges(f.downloader));
    EXPECT_EQ(1u, f.log.Count("[WARN] not support range download."));
    const auto lengths = f.observer.OfType(ns_FYR::TASK_EVT_SEGMENT_STARTED);
    ASSERT_EQ(1u, lengths.size());
    // The reported length is still the whole file, because an open-ended range is measured against
    // the known total.
    EXPECT_EQ(static_cast<int64_t>(30 * MiB), lengths[0].integer);
}

TEST(PlanSegmentsTest, ARefusedBufferLeavesEverySegmentOnRecord)
{
    // A custom buffer below the minimum: nothing starts, status 7, and the
    // segments stay queued so that a trailer written now still names them.
    PlanningFixture f(8 * MiB);
    ns_FYR::DownloadConfig config;
    config.segments = 4;
    config.concurrent = 2;
    config.maxConcurrent = 2;
    // Below the minimum for one connection as well as for several, so the refusal does not hang on
    // the connection count.
    config.bufferSize = 4096;
    config.custom = true;
    f.downloader.SetDownloadConfig(config);

    EXPECT_FALSE(f.downloader.PlanSegments());

    EXPECT_TRUE(f.downloader.m_connections.empty());
    EXPECT_EQ(DOWNLOAD_BUFFER_ERROR, f.downloader.m_status.load());
    const std::vector<Range> all = {{0, 2 * MiB - 1}, {2 * MiB, 4 * MiB - 1}, {4 * MiB, 6 * MiB - 1},
                                    {6 * MiB, 8 * MiB - 1}};
    std::vector<Range> pending(f.downloader.m_pending.begin(), f.downloader.m_pending.end());
    // Sorted so that the test asks only that no segment is lost, not where in the queue the
    // refused one ends up.
    std::sort(pending.begin(), pending.end());
    EXPECT_EQ(all, pending);
}

TEST(StartPendingSegmentTest, StartsTheOldestPinnedToTheGivenAddress)
{
    PlanningFixture f(20 * MiB);
    f.downloader.m_bufferSize = 5242880;
    f.machine.SetFreeMemory(3 * MiB); // the new connection gets no more than is free now
    f.downloader.m_pending = {{0, MiB - 1}, {MiB, 2 * MiB - 1}, {2 * MiB, 3 * MiB - 1}};

    ASSERT_TRUE(f.downloader.StartPendingSegment(f.downloader.m_tempPath, "127.0.0.1"));

    EXPECT_EQ(std::vector<Range>({{0, MiB - 1}}), ConnectionRanges(f.downloader));
    // The smaller of the 3 MiB free now and the 5 MiB limit.
    EXPECT_EQ(3145728, f.downloader.m_connections[0]->GetBufferSize());
    EXPECT_EQ("127.0.0.1", f.downloader.m_connections[0]->GetAddress());
    EXPECT_EQ(2u, f.downloader.m_pending.size());
    // The segment started was taken from the front, so the next oldest is now first.
    EXPECT_EQ(Range(MiB, 2 * MiB - 1), f.downloader.m_pending.front());
    // The remaining count is taken after the started segment has left the queue: three less one.
    EXPECT_EQ(1u, f.log.Count("[INFO] multi, start pending segment range(0~1048575), remaining=[2]."));
}

TEST(StartPendingSegmentTest, ARefusedStartKeepsTheSegmentQueuedAndAnEmptyQueueStartsNothing)
{
    PlanningFixture f(20 * MiB);
    // This count decides the outcome: the 262144 bytes free below would just meet the minimum for
    // a single connection, but 24 connections need 524288.
    f.downloader.m_connectionCount = 24;
    f.machine.SetFreeMemory(256 * 1024); // below the 512 KiB minimum of many connections
    f.downloader.m_pending = {{0, MiB - 1}, {MiB, 2 * MiB - 1}};

    EXPECT_FALSE(f.downloader.StartPendingSegment(f.downloader.m_tempPath, "127.0.0.1"));
    EXPECT_EQ(DOWNLOAD_BUFFER_ERROR, f.downloader.m_status.load());
    EXPECT_EQ(2u, f.downloader.m_pending.size());
    // The refused segment is still first, so a later attempt takes up the same bytes and the order
    // holds.
    EXPECT_EQ(Range(0, MiB - 1), f.downloader.m_pending.front());

    // The status still carries the error from the refused start, so for the empty queue only the
    // result and the connection list are checked.
    f.downloader.m_pending.clear();
    EXPECT_FALSE(f.downloader.StartPendingSegment(f.downloader.m_tempPath, "127.0.0.1"));
    EXPECT_TRUE(f.downloader.m_connections.empty());
}

TEST(SplitRunningRangeTest, SplitsTheFirstRunningRangeWithMoreThanOneMiBLeft)
{
    PlanningFixture f(64 * MiB);
    f.downloader.m_connectionCount = 24;
    // In list order: an idle range (never split), a running range with
    // exactly 1 MiB left (never split), a running range of 1 MiB + 1.
    f.downloader.AddIdleConnection(10 * MiB, 30 * MiB - 1, 0);
    ASSERT_TRUE(f.downloader.StartRange(0, MiB - 1, 5242880, f.downloader.m_tempPath, "127.0.0.1"));
    // Both ends are inclusive, so this range holds 1 MiB + 1 bytes. Nothing has been received from
    // the silent listener, so all of them are still left.
    ASSERT_TRUE(f.downloader.StartRange(2 * MiB, 3 * MiB, 5242880, f.downloader.m_tempPath, "127.0.0.1"));
    // The idle connection counts as active too, although it is passed over for splitting.
    EXPECT_EQ(3, f.downloader.CountActiveRanges());

    ASSERT_TRUE(f.downloader.SplitRunningRange(f.downloader.m_tempPath, "127.0.0.3"));

    // L = 3 MiB, R = 1 MiB + 1: the new range runs from L - R / 2 to L.
    const int64_t cut = 3 * MiB - (MiB + 1) / 2;
    // R / 2 is 1048577 / 2 = 524288, so the cut falls at 3145728 - 524288 = 2621440. The old range
    // keeps 524288 bytes and the new one, added at the end of the list, takes 524289; together
    // they are the 1048577 from before.
    const std::vector<Range> expected = {
        {10 * MiB, 30 * MiB - 1}, {0, MiB - 1}, {2 * MiB, cut - 1}, {cut, 3 * MiB}};
    EXPECT_EQ(expected, ConnectionRanges(f.downloader));
    EXPECT_EQ("127.0.0.3", f.downloader.m_connections[3]->GetAddress());
    EXPECT_EQ(4, f.downloader.CountActiveRanges());

    // Neither half has more than 1 MiB left now.
    EXPECT_FALSE(f.downloader.SplitRunningRange(f.downloader.m_tempPath, "127.0.0.3"));
    EXPECT_EQ(4u, f.downloader.m_connections.size());

    f.downloader.m_connections[1]->Cancel();
    EXPECT_EQ(3, f.downloader.CountActiveRanges()) << "a cancelled connection is no longer active";
}

TEST(DecideGrowthTest, FollowsTheDownloadsShareOfTheMachinesTcpTraffic)
{
    struct Case {
        const char* name;
        uint32_t baselineSegments;
        uint32_t segments;        // the counter's new reading
        int64_t ownGrowth;        // bytes this attempt received since the last reading
        int proposed;
        int connections;
        int maximum;
        int expected;
        bool baselinesMove;
    };
    const uint32_t grown = 1000; // 1,460,000 bytes of TCP growth
    // The share is the download's own growth over the machine's: 1314000 of 1460000 is 0.9. At 0.9
    // the answer is -1 only if the proposed count exceeds the connections, 25 against 24. At 0.5
    // it is 1 while the proposed count is below the maximum, and 0 once it reaches it. At 0.8, and
    // when the download accounts for all the traffic, nothing changes.
    const Case cases[] = {
        {"share 0.9, more than the count", 5000, 5000 + grown, 1314000, 25, 24, 48, -1, true},
        {"share 0.9, within the count", 5000, 5000 + grown, 1314000, 24, 24, 48, 0, true},
        {"share 0.5, below the maximum", 5000, 5000 + grown, 730000, 11, 24, 48, 1, true},
        {"share 0.5, at the maximum", 5000, 5000 + grown, 730000, 48, 24, 48, 0, true},
        {"share 0.8", 5000, 5000 + grown, 1168000, 11, 24, 48, 0, true},
        {"the machine took no more than the download", 5000, 5000 + grown, 1460000, 11, 24, 48, 0, true},
        {"the counter did not move", 5000, 5000, 0, 11, 24, 48, 0, false},
        // 2941758 segments are 4,294,966,680 bytes; 100 more wrap past 2^32.
        {"the 32-bit counter wraps", 2941758, 2941858, 73000, 11, 24, 48, 1, true},
    };
    for (const Case& c : cases) {
        FakeMachine machine;
        RecordingObserver observer;
        ProbeDownloader downloader(&observer);
        downloader.m_url = "http://127.0.0.1:9/package.bin";
        downloader.m_connectionCount = c.connections;
        downloader.m_maxConnections = c.maximum;
        machine.SetTcpSegments(c.baselineSegments);
        // Read while the fake counter still shows the old value; the new reading is set only
        // further down, just before the decision.
        downloader.m_tcpBaseline = ns_FYR::CMultiDownloader::GetTcpReceivedBytes();
        // Matches the 300000 and 200000 bytes of the two connections below, so that only ownGrowth
        // counts as new.
        downloader.m_receivedBaseline = 500000;
        // Two connections share the attempt's bytes.
        downloader.AddIdleConnection(0, 9999999, 300000);
        downloader.AddIdleConnection(10000000, 19999999, 200000 + c.ownGrowth);
        machine.SetTcpSegments(c.segments);

        EXPECT_EQ(c.expected, downloader.DecideGrowth(c.proposed)) << c.name;

        // The product wraps at 2^32 just as the counter does: 2941858 * 1460 is 4295112680, which
        // leaves 145384. Subtracted as unsigned 32-bit values, the growth is still 146000, and
        // 73000 of that is a share of 0.5.
        const uint32_t reading = c.segments * 1460u;
        if (c.baselinesMove) {
            // The baselines move on whenever the counter has grown, even if the answer is 0, so
            // the next decision measures only the traffic since this one.
            EXPECT_EQ(reading, downloader.m_tcpBaseline) << c.name;
            EXPECT_EQ(500000 + c.ownGrowth, downloader.m_receivedBaseline) << c.name;
        } else {
            EXPECT_EQ(500000, downloader.m_receivedBaseline) << c.name;
        }
    }
}

TEST(MachineFiguresTest, TheMachinesOwnFiguresCanBeRead)
{
    // No FakeMachine here, so the figures come from the system itself. Their values cannot be
    // known in advance; the test asks only for some free memory and a counter that can be read.
    EXPECT_GT(ns_FYR::GetFreePhysicalMemory(), 0u);
    uint32_t segments = 0;
    EXPECT_TRUE(ns_FYR::GetTcpSegmentsReceived(&segments));
}

} // namespace
