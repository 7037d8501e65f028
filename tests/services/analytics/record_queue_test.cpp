#include "services/analytics/record_queue.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "services/analytics/staging_file.h"
#include "tests/support/local_server.h"
#include "tests/services/analytics/collector_helper.h"
#include "tests/support/test_paths.h"
#include "tests/support/unix_links.h"
#include "tests/support/wait_until.h"

using analytics_sdk::RecordQueue;
using analyticstest::CollectedRecords;
using analyticstest::CollectorRequests;
using analyticstest::CollectorUrl;

namespace {

std::string Record(int n) {
    return "{\"n\":" + std::to_string(n) + "}";
}

std::vector<std::string> Records(int first, int count) {
    std::vector<std::string> records;
    for (int i = first; i < first + count; ++i) records.push_back(Record(i));
    return records;
}

class RecordQueueTest : public ::testing::Test {
protected:
    std::wstring StagingPath() const { return m_dir.File(L"ixo_analytics"); }
    std::string StagingText() const { return testsupport::ReadFileBytes(m_dir.File(L"ixo_analytics")); }
    void Stage(const std::string& text) const {
        ASSERT_TRUE(testsupport::WriteFileBytes(m_dir.File(L"ixo_analytics"), text));
    }
    static void AddAll(RecordQueue& queue, const std::vector<std::string>& records) {
        for (const std::string& record : records) queue.Add(record);
    }

    testsupport::ScratchDir m_dir;
};

TEST_F(RecordQueueTest, TheRecordBeyondTheLimitPushesOutTheOldest) {
    RecordQueue queue(StagingPath(), {});
    AddAll(queue, Records(0, 100));
    EXPECT_EQ(Records(0, 100), queue.Records());
    queue.Add(Record(100));
    EXPECT_EQ(Records(1, 100), queue.Records());
}

TEST_F(RecordQueueTest, LoadStagingKeepsObjectLinesInFrontOnceAndEmptiesTheFile) {
    // An array line, a blank line, a torn line (a crash mid-write) and
    // Windows line ends: only whole objects come back.
    Stage("[{\"a\":1}]\n{\"s\":1}\r\n\n{\"torn\":\n  {\"s\":2}\nnot json\n{\"s\":3}");
    RecordQueue queue(StagingPath(), {});
    queue.Add(Record(0));
    queue.LoadStaging();
    EXPECT_EQ((std::vector<std::string>{"{\"s\":1}", "{\"s\":3}", Record(0)}), queue.Records());
    EXPECT_EQ("", StagingText());

    // Only the first load reads the file.
    Stage("{\"late\":1}\n");
    queue.LoadStaging();
    EXPECT_EQ(3u, queue.Size());
}

TEST_F(RecordQueueTest, LoadStagingFillsOnlyTheRoomLeftWithTheNewestStagedRecords) {
    struct Case {
        const char* name;
        int inMemory;
        int staged;
        int expectedStagedKept;  // the newest of the staged records
    };
    const Case cases[] = {
        {"room for all", 10, 5, 5},
        {"room for two", 98, 5, 2},
        {"full queue discards them", 100, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        for (const std::string& r : Records(1000, c.staged)) text += r + "\n";
        Stage(text);
        RecordQueue queue(StagingPath(), {});
        AddAll(queue, Records(0, c.inMemory));
        queue.LoadStaging();
        std::vector<std::string> expected = Records(1000 + c.staged - c.expectedStagedKept, c.expectedStagedKept);
        const std::vector<std::string> own = Records(0, c.inMemory);
        expected.insert(expected.end(), own.begin(), own.end());
        EXPECT_EQ(expected, queue.Records());
        EXPECT_EQ("", StagingText());
    }
}

TEST_F(RecordQueueTest, FlushSendsTheOldestThirtyThenTheRestAndTheCollectorDecodesThem) {
    const std::string token = testsupport::UniqueToken("an-flush");
    RecordQueue queue(StagingPath(), {CollectorUrl(token)});
    // Texts with bytes that the Base64 and URL-encoding steps must carry.
    std::vector<std::string> records;
    for (int i = 0; i < 45; ++i)
        records.push_back("{\"n\":" + std::to_string(i) + ",\"s\":\"a+b/c=d~e %&\\\"\xC3\xA9\"}");
    AddAll(queue, records);

    EXPECT_TRUE(queue.Flush());
    EXPECT_EQ(15u, queue.Size());
    EXPECT_TRUE(queue.Flush());
    EXPECT_TRUE(queue.Empty());
    EXPECT_TRUE(queue.Flush());  // nothing to send is a success, without a request

    const auto requests = CollectorRequests(token);
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ(30u, analyticstest::RecordsOf(requests[0]).size());
    EXPECT_EQ(records, CollectedRecords(token));
    EXPECT_EQ("POST", requests[0].method);
    EXPECT_EQ("IxoAnalytics CPP SDK 0.8", requests[0].Header("User-Agent"));
    EXPECT_EQ("application/x-www-form-urlencoded", requests[0].Header("Content-Type"));
    EXPECT_EQ("", requests[0].Header("Cookie"));
}

TEST_F(RecordQueueTest, AServerThatFailsIsFollowedByTheNextWithTheSameBody) {
    const std::string token = testsupport::UniqueToken("an-next");
    const std::string unused = testsupport::UniqueToken("an-unused");
    RecordQueue queue(StagingPath(),
                      {CollectorUrl(token, "status=500,bodylen=40"), CollectorUrl(token), CollectorUrl(unused)});
    AddAll(queue, Records(0, 3));
    EXPECT_TRUE(queue.Flush());
    EXPECT_TRUE(queue.Empty());

    const auto requests = CollectorRequests(token);
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ(requests[0].bodyMd5, requests[1].bodyMd5);
    EXPECT_EQ(requests[0].body, requests[1].body);
    EXPECT_EQ(Records(0, 3), analyticstest::RecordsOf(requests[1]));
    // The first 200 ends the walk.
    EXPECT_TRUE(CollectorRequests(unused).empty());
}

TEST_F(RecordQueueTest, ABatchNoServerTakesGoesBackToTheFront) {
    struct Case {
        const char* name;
        std::string faults;
    };
    // A refusal, a redirect (never followed) and a server that hangs past the
    // time-out all count as failures.
    const Case cases[] = {
        {"500", "status=500,bodylen=40"},
        {"redirect", "redirect=1"},
        {"hang", "stall=6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string token = testsupport::UniqueToken("an-back");
        RecordQueue queue(StagingPath(), {CollectorUrl(token, c.faults), CollectorUrl(token, c.faults)});
        AddAll(queue, Records(0, 40));
        EXPECT_FALSE(queue.Flush());
        EXPECT_EQ(Records(0, 40), queue.Records());
        EXPECT_EQ(2u, CollectorRequests(token).size());
    }
}

TEST_F(RecordQueueTest, RecordsArrivingDuringAFailedSendLeaveRoomForTheNewestOfTheBatch) {
    // The server holds the batch until the new records are in, then refuses
    // it. The send's own 3 s time-out bounds the hold: where the machine kept
    // this thread from adding them for that long, the send had ended first,
    // and the case is tried again.
    for (int attempt = 1; attempt <= 5; ++attempt) {
        const std::string token = testsupport::UniqueToken("an-room");
        RecordQueue queue(StagingPath(), {CollectorUrl(token, "hold=" + token + ",status=500,bodylen=40")});
        AddAll(queue, Records(0, 30));
        bool result = true;
        std::atomic<bool> sent{false};
        std::thread flusher([&] {
            result = queue.Flush();
            sent = true;
        });
        const bool taken = testsupport::WaitUntil([&] { return queue.Empty(); }, 60000);
        AddAll(queue, Records(100, 80));
        const bool arrivedInFlight = !sent;
        testsupport::LocalServer::Get().Control("/_ctl/release?name=" + token);
        flusher.join();
        ASSERT_TRUE(taken) << "the flush did not take the batch within 60 s";
        if (!arrivedInFlight) continue;
        EXPECT_FALSE(result);
        std::vector<std::string> expected = Records(10, 20);
        const std::vector<std::string> fresh = Records(100, 80);
        expected.insert(expected.end(), fresh.begin(), fresh.end());
        EXPECT_EQ(expected, queue.Records());
        ASSERT_EQ(1u, CollectorRequests(token).size());
        return;
    }
    FAIL() << "in 5 tries the send always ended (its 3 s time-out) before the new records were added";
}

// Events are added on the threads that track them while the worker flushes:
// the previous run's staged records go first, then every added one, each
// exactly once and in order, whether sent or staged at the close.
TEST_F(RecordQueueTest, AddsDuringFlushesKeepEveryRecordOnceAndInOrder) {
    const std::string token = testsupport::UniqueToken("an-race");
    std::string staged;
    for (const std::string& record : Records(900, 5)) staged += record + "\n";
    Stage(staged);
    RecordQueue queue(StagingPath(), {CollectorUrl(token)});
    std::atomic<bool> adding{true};
    std::thread adder([&] {
        for (const std::string& record : Records(0, 90)) {
            queue.Add(record);
            std::this_thread::yield();
        }
        adding = false;
    });
    std::thread flusher([&] {
        do {
            EXPECT_TRUE(queue.Flush());
        } while (adding);
    });
    adder.join();
    flusher.join();
    queue.Close();

    std::vector<std::string> seen = CollectedRecords(token);
    const size_t sent = seen.size();
    for (const std::string& record : analytics_sdk::ReadStagingRecords(StagingPath())) seen.push_back(record);
    std::vector<std::string> expected = Records(900, 5);
    const std::vector<std::string> added = Records(0, 90);
    expected.insert(expected.end(), added.begin(), added.end());
    EXPECT_EQ(expected, seen) << sent << " sent";
    EXPECT_GT(sent, 0u);
}

// Several threads add thousands of records without pause while one flushes
// (every batch refused: it is taken out and put back) and one stages the
// queue: the queue and the staging file stay whole, within the limit, each
// adder's records in their order.
TEST_F(RecordQueueTest, ManyAddersBesideAFlushAndAStagingPassKeepTheQueueWhole) {
    const int kAdders = 8;
    const int kEach = 5000;
    // Long enough to live on the heap: a torn copy shows.
    const std::string pad(96, 'x');
    const auto parse = [&pad](const std::string& record, int* a, int* i) {
        char tail[128] = {};
        return sscanf(record.c_str(), "{\"a\":%d,\"i\":%d,\"pad\":\"%127[x]\"}", a, i, tail) == 3 && pad == tail &&
               record.size() == record.find('}') + 1;
    };
    // A few rounds: each is short, and a race shows in some of them.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        DeleteFileW(StagingPath().c_str());
        RecordQueue queue(StagingPath(), {});
        std::atomic<int> running{kAdders};
        std::vector<std::thread> adders;
        for (int a = 0; a < kAdders; ++a) {
            adders.emplace_back([&queue, &running, &pad, a] {
                for (int i = 0; i < kEach; ++i) {
                    queue.Add("{\"a\":" + std::to_string(a) + ",\"i\":" + std::to_string(i) + ",\"pad\":\"" + pad +
                              "\"}");
                }
                --running;
            });
        }
        std::thread flusher([&] {
            while (running > 0) queue.Flush();
        });
        std::thread stager([&] {
            while (running > 0) queue.DumpStaging();
        });
        for (std::thread& adder : adders) adder.join();
        flusher.join();
        stager.join();

        const std::vector<std::string> records = queue.Records();
        EXPECT_EQ(records.size(), size_t{RecordQueue::kLimit});
        std::vector<int> last(kAdders, -1);
        for (const std::string& record : records) {
            int a = -1, i = -1;
            ASSERT_TRUE(parse(record, &a, &i)) << record;
            ASSERT_TRUE(a >= 0 && a < kAdders && i >= 0 && i < kEach) << record;
            EXPECT_GT(i, last[a]) << record << " out of order";
            last[a] = i;
        }
        const std::vector<std::string> staged = analytics_sdk::ReadStagingRecords(StagingPath());
        EXPECT_LE(staged.size(), size_t{RecordQueue::kLimit});
        for (const std::string& record : staged) {
            int a = -1, i = -1;
            ASSERT_TRUE(parse(record, &a, &i)) << "staged: " << record;
        }
    }
}

TEST_F(RecordQueueTest, CloseStagesUnsentRecordsAfterThoseAnotherInstanceStaged) {
    Stage(Record(900) + "\n");
    RecordQueue first(StagingPath(), {});
    first.LoadStaging();  // takes record 900 and empties the file
    AddAll(first, Records(0, 2));

    // A second instance ends first and stages its own records.
    RecordQueue second(StagingPath(), {});
    second.LoadStaging();
    AddAll(second, Records(50, 3));
    second.Close();
    EXPECT_EQ(Record(50) + "\n" + Record(51) + "\n" + Record(52) + "\n", StagingText());

    first.Close();
    EXPECT_EQ(Record(50) + "\n" + Record(51) + "\n" + Record(52) + "\n" + Record(900) + "\n" + Record(0) + "\n" +
                  Record(1) + "\n",
              StagingText());
    // The next run reads them back in that order; no scratch file is left.
    RecordQueue next(StagingPath(), {});
    next.LoadStaging();
    EXPECT_EQ(6u, next.Size());
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(m_dir.File(L"*.tmp").c_str(), &found);
    EXPECT_EQ(INVALID_HANDLE_VALUE, search);
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
}

// Another instance may read the staging file at any moment: it must see the
// whole old content or the whole new one.
TEST_F(RecordQueueTest, AReaderNeverSeesAHalfWrittenStagingFile) {
    std::string bigA;
    for (int i = 0; i < 100; ++i)
        bigA += "{\"a\":" + std::to_string(i) + ",\"pad\":\"" + std::string(300, 'a') + "\"}\n";
    Stage(bigA);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int round = 0; round < 60; ++round) {
            RecordQueue queue(StagingPath(), {});
            queue.LoadStaging();  // takes what is there and empties the file
            queue.Close();        // and stages it again
        }
        done = true;
    });
    int torn = 0, reads = 0;
    while (!done) {
        // Read as another instance does.
        std::string text;
        {
            analytics_sdk::StagingFileLock lock(StagingPath());
            for (const std::string& line : analytics_sdk::ReadStagingRecords(StagingPath())) text += line + "\n";
        }
        ++reads;
        if (!text.empty() && text != bigA) ++torn;
    }
    writer.join();
    EXPECT_EQ(0, torn) << "of " << reads << " reads";
    EXPECT_EQ(bigA, StagingText());
}

}  // namespace

// A link or a second name put at the staging file's name leads to a file of
// somebody else's: its lines are never taken as records, and the staging
// file is not replaced there; the records stay in memory.
TEST_F(RecordQueueTest, AStagingFileReachedThroughALinkIsNeitherReadNorReplaced) {
    for (bool hardLink : {false, true}) {
        SCOPED_TRACE(hardLink ? "second name" : "link");
        testsupport::ScratchDir scratch;
        const std::wstring foreign = scratch.File(L"foreign.txt");
        ASSERT_TRUE(testsupport::WriteFileBytes(foreign, "{\"private\":1}\n"));
        const std::wstring staging = scratch.File(L"ixo_analytics");
        ASSERT_TRUE(hardLink ? CreateHardLinkW(staging.c_str(), foreign.c_str(), nullptr) != FALSE
                             : testsupport::MakeUnixLink(foreign, staging));
        EXPECT_TRUE(analytics_sdk::ReadStagingRecords(staging).empty());

        RecordQueue queue(staging, {});
        queue.Add(Record(1));
        queue.Close();
        EXPECT_EQ(queue.Records(), std::vector<std::string>{Record(1)});
        EXPECT_EQ(testsupport::ReadFileBytes(foreign), "{\"private\":1}\n");
        EXPECT_FALSE(analytics_sdk::ReplaceStagingFile(staging, {Record(2)}));
        EXPECT_EQ(testsupport::ReadFileBytes(foreign), "{\"private\":1}\n");
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW(scratch.File(L"*.tmp").c_str(), &found);
        EXPECT_EQ(search, INVALID_HANDLE_VALUE) << "no new file left behind";
        if (search != INVALID_HANDLE_VALUE) FindClose(search);
    }
    // The new file's name is known in advance: a link there is not written through.
    testsupport::ScratchDir scratch;
    const std::wstring foreign = scratch.File(L"foreign.txt");
    ASSERT_TRUE(testsupport::WriteFileBytes(foreign, "private"));
    const std::wstring staging = scratch.File(L"ixo_analytics");
    wchar_t suffix[64];
    swprintf(suffix, 64, L".%lu.%lu.tmp", GetCurrentProcessId(), GetCurrentThreadId());
    ASSERT_TRUE(testsupport::MakeUnixLink(foreign, staging + suffix));
    EXPECT_FALSE(analytics_sdk::ReplaceStagingFile(staging, {Record(2)}));
    EXPECT_EQ(testsupport::ReadFileBytes(foreign), "private");
    EXPECT_EQ(GetFileAttributesW(staging.c_str()), INVALID_FILE_ATTRIBUTES);
    // Without a folder of the program's own nothing is written anywhere.
    EXPECT_FALSE(analytics_sdk::ReplaceStagingFile(L"", {Record(3)}));
    EXPECT_TRUE(analytics_sdk::ReadStagingRecords(L"").empty());
}
