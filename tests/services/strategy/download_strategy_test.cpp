// The strategy queries and the bandwidth probe against the substitute. The
// caches live for the whole process, so every test asks about product ids of
// its own.
#include "services/strategy/download_strategy.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "services/strategy/strategy_cache.h"
#include "tests/services/support/web_services.h"

using testsupport::ApiHostsScope;
using testsupport::ApiJournal;
using testsupport::CapturedLog;
using testsupport::JournalEntry;
using testsupport::LocalServer;
using testsupport::ScriptReply;
using testsupport::TestId;

namespace {

std::string RelationPath(int pid) { return "/v5/product/get-relation-pid/" + std::to_string(pid); }

TEST(GetRelationProductIds, AsksTheFallbackHostWithABearerTokenAndCachesTheList) {
    std::string id = TestId("rel");
    ApiHostsScope hosts("id=" + id, "id=" + id);
    // The list holds a 0 on purpose: it must be dropped, so that three items become {12, 34}.
    ASSERT_TRUE(ScriptReply(id, RelationPath(6101), R"({"code":0,"msg":"ok","data":[12, 0, 34]})"));
    CapturedLog log;

    EXPECT_EQ(GetRelationProductIds(6101, "{sign}"), (std::vector<int>{12, 34}));
    EXPECT_EQ(GetRelationProductIds(6101, "{sign}"), (std::vector<int>{12, 34}));

    // One token (primary) and one query (fallback): the second call stayed home.
    std::vector<JournalEntry> token = ApiJournal(id, "https_primary", "/v3/user/client/token");
    std::vector<JournalEntry> query = ApiJournal(id, "https_fallback", RelationPath(6101));
    ASSERT_EQ(token.size(), 1u);
    EXPECT_EQ(token[0].Header("X-Prod-Id"), "6101");
    EXPECT_EQ(token[0].Header("X-Prod-Ver"), "1.1.1");
    // The token request carries the product id and the sign text passed to GetRelationProductIds,
    // unchanged.
    EXPECT_EQ(token[0].Header("X-Client-Sn"), "{sign}");
    ASSERT_EQ(query.size(), 1u);
    EXPECT_EQ(query[0].method, "GET");
    EXPECT_EQ(query[0].version, "HTTP/1.0");
    EXPECT_TRUE(query[0].HasNote("auth=ok"));
    EXPECT_TRUE(ApiJournal(id, "https_primary", RelationPath(6101)).empty());
    EXPECT_TRUE(log.Contains("[INFO] GetRelationProductIds, cache saved, product_id=[6101]"));
    // The count is 2, not 3, so the list was cached after the zero had been removed.
    EXPECT_TRUE(log.Contains("[INFO] GetRelationProductIds, use cache, product_id=[6101], relation_count=[2]"));
}

// One scripted or faulty reply with the ids it must give. Each case sets either reply or fault and
// leaves the other empty; cached tells whether a second call may be answered without a request.
struct RelationCase {
    const char* name;
    const char* reply;  // scripted; "" for the fault in fault
    const char* fault;
    std::vector<int> ids;
    bool cached;
};

class RelationReplies : public ::testing::TestWithParam<RelationCase> {};

TEST_P(RelationReplies, ListAndCacheFollowTheReply) {
    // The cache outlives each parameter's test, so a reused id would find the list of an earlier
    // case. The static counter hands out 6201 to 6207 for the seven cases, clear of the fixed ids
    // in the other tests.
    static int nextPid = 6200;
    const RelationCase& c = GetParam();
    int pid = ++nextPid;
    std::string id = TestId("rr");
    // The fault is added for the fallback host alone, where the query goes; the token from the
    // primary host still succeeds, so the result depends on the query's reply.
    ApiHostsScope hosts("id=" + id, "id=" + id + (*c.fault ? std::string(",") + c.fault : ""));
    if (*c.reply) {
        ASSERT_TRUE(ScriptReply(id, RelationPath(pid), c.reply));
    }

    CapturedLog log;
    EXPECT_EQ(GetRelationProductIds(pid, "s"), c.ids) << log.Text();
    GetRelationProductIds(pid, "s");

    // Caching is seen from outside: after two calls, one journal entry means that the second was
    // served from the cache, two that it asked again.
    EXPECT_EQ(ApiJournal(id, "https_fallback", RelationPath(pid)).size(), c.cached ? 1u : 2u);
}

// An unclosed list gives nothing at all, not even the 5 and 6 before the break. Among the odd
// items the text "41" is read as a number, while -2, 3.5 and "x" are skipped without spoiling the
// rest, which leaves {41, 42}. The last argument names each test after its case; googletest needs
// these names to be unique and without spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Replies, RelationReplies,
    ::testing::Values(
        RelationCase{"emptyListIsNotCached", R"({"code":0,"data":[]})", "", {}, false},
        RelationCase{"apiError", "", "code=5", {}, false},
        RelationCase{"htmlPage", "", "status=502", {}, false},
        RelationCase{"noListInData", R"({"code":0,"data":null})", "", {}, false},
        RelationCase{"unclosedList", R"({"code":0,"data":[5, 6)", "", {}, false},
        // The success test is a text search: "code":0 anywhere passes it.
        RelationCase{"codeZeroAnywhere", R"({"code":3,"last":{"code":0},"data":[8]})", "", {8}, true},
        RelationCase{"oddItemsAreSkipped", R"({"code":0,"data":["41",-2,3.5,"x",42]})", "", {41, 42}, true}),
    [](const ::testing::TestParamInfo<RelationCase>& info) { return std::string(info.param.name); });

TEST(GetPreheatConfig, ReadsTheDataAndCachesEvenARecordThatIsNotValid) {
    std::string id = TestId("ph");
    ApiHostsScope hosts("id=" + id, "id=" + id);
    ASSERT_TRUE(ScriptReply(id, "/v3/downloader/strategy/preheat",
                            R"({"code":0,"data":{"preheat_file_size_mb":-3,"max_probe_time_s":0,)"
                            R"("version":"p-9","hit_strategy":true}})"));

    PreheatConfig first = GetPreheatConfig(6301, 700, "s");
    // Repeats the call so that the single journal entry checked below proves the invalid record
    // came from the cache.
    PreheatConfig second = GetPreheatConfig(6301, 700, "s");

    EXPECT_EQ(first.preheat_file_size_mb, 0);  // negative numbers read as 0
    EXPECT_EQ(first.max_probe_time_s, 0);
    EXPECT_EQ(first.version, "p-9");
    EXPECT_TRUE(first.hit_strategy);
    // The reply has code 0 and hit_strategy true, yet the record is not valid: both the file size
    // (-3, read as 0) and the probe time are 0.
    EXPECT_FALSE(first.valid);
    EXPECT_EQ(second.version, "p-9");
    std::vector<JournalEntry> query = ApiJournal(id, "https_fallback", "/v3/downloader/strategy/preheat");
    ASSERT_EQ(query.size(), 1u);
    EXPECT_NE(query[0].target.find("?pid=6301&package_size=700"), std::string::npos) << query[0].target;
}

// Each block holds its own ApiHostsScope, which ends before the next one begins. The last two
// blocks ask about the same product, 6303, first with a failing reply and then with a good one, so
// the second succeeds only if the failure was not cached.
TEST(GetPreheatConfig, ServerDefaultIsValidAndFailuresAreAskedAgain) {
    {
        ApiHostsScope hosts("", "");
        PreheatConfig config = GetPreheatConfig(6302, 10, "s");
        EXPECT_TRUE(config.valid);
        EXPECT_EQ(config.preheat_file_size_mb, 2);
        EXPECT_EQ(config.max_probe_time_s, 3);
    }
    std::string id = TestId("pf");
    {
        ApiHostsScope hosts("id=" + id, "id=" + id + ",code=9");
        CapturedLog log;
        PreheatConfig config = GetPreheatConfig(6303, 10, "s");
        EXPECT_FALSE(config.valid);
        EXPECT_FALSE(config.hit_strategy);
        // A curl_code of 0 means that the transfer itself worked; the failure lies in the code
        // inside the reply.
        EXPECT_TRUE(log.Contains("[WARN] GetPreheatConfig, api error, product_id=[6303], package_size_mb=[10], "
                                 "curl_code=[0], response=["))
            << log.Text();
    }
    {
        ApiHostsScope hosts("id=" + id, "id=" + id);
        EXPECT_TRUE(GetPreheatConfig(6303, 10, "s").valid);
    }
    // Both blocks use the same id, so the failed query and the successful one are counted
    // together.
    EXPECT_EQ(ApiJournal(id, "https_fallback", "/v3/downloader/strategy/preheat").size(), 2u);
}

TEST(GetPreheatConfig, GivesUpAfterFiveSecondsAndStoresNothing) {
    std::string id = TestId("pt");
    // The stall outlasts the five-second limit and affects only the fallback host, so it is the
    // query that times out and not the token request.
    ApiHostsScope hosts("id=" + id, "id=" + id + ",stall=8");
    CapturedLog log;

    PreheatConfig config = GetPreheatConfig(6304, 10, "s");

    EXPECT_FALSE(config.valid);
    EXPECT_TRUE(log.Contains("[WARN] GetPreheatConfig, timeout (5s), skip. product_id=[6304], package_size_mb=[10]"))
        << log.Text();
    PreheatConfig cached;
    // Looks into the cache directly, since another GetPreheatConfig call would send a request and
    // could store a record itself.
    EXPECT_FALSE(PreheatConfigCache.Find(6304, cached));
}

TEST(GetSliceStrategy, ReadsEveryFieldAndCachesIt) {
    std::string id = TestId("sl");
    ApiHostsScope hosts("id=" + id, "id=" + id);

    SliceStrategy s = GetSliceStrategy(6401, "s", 1.5, 900);
    // The throughput differs from the first call on purpose. The journal still shows one query,
    // with 1.50, so the cached strategy is found by product whatever the throughput.
    GetSliceStrategy(6401, "s", 7.0, 900);

    EXPECT_TRUE(s.valid);
    EXPECT_TRUE(s.hit_strategy);
    EXPECT_EQ(s.slice_count, 8);
    EXPECT_EQ(s.concurrency, 4);
    EXPECT_EQ(s.slice_upper_limit, 16);
    EXPECT_EQ(s.target_slice_size, 4194304);
    EXPECT_EQ(s.version, "slice-v1");
    EXPECT_EQ(s.network_tier_label, "fast");
    EXPECT_EQ(s.package_tier_min_mb, "100");
    EXPECT_EQ(s.package_tier_max_mb, "500");
    std::vector<JournalEntry> query = ApiJournal(id, "https_fallback", "/v3/downloader/strategy?");
    ASSERT_EQ(query.size(), 1u);
    // The throughput is sent with two decimals: 1.5 becomes 1.50.
    EXPECT_NE(query[0].target.find("?pid=6401&throughput_mbps=1.50&package_size=900"), std::string::npos)
        << query[0].target;
}

// Code 0 alone does not make a strategy valid; without a data member the fields keep their empty
// values, such as a slice_count of 0.
TEST(GetSliceStrategy, ReplyWithoutDataIsNotValid) {
    std::string id = TestId("sn");
    ApiHostsScope hosts("id=" + id, "id=" + id);
    ASSERT_TRUE(ScriptReply(id, "/v3/downloader/strategy", R"({"code":0,"msg":"no strategy"})"));
    SliceStrategy s = GetSliceStrategy(6402, "s", 0, 10);
    EXPECT_FALSE(s.valid);
    EXPECT_EQ(s.slice_count, 0);
}

TEST(StrategyCaches, StayWholeUnderLookupsAndStoresFromManyThreads) {
    // The relation list serves the prepare, UI and install threads at once:
    // every thread stores new products while reading those of the others.
    const int kThreads = 8, kStores = 30000, kBase = 1000000;
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0}, ready{0};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &wrong, &ready] {
            // Thread starts are slow under Wine: begin together, or they would take turns.
            ++ready;
            while (ready.load() < kThreads) std::this_thread::yield();
            for (int i = 0; i < kStores; ++i) {
                // Gives each thread ids that no other thread stores. With t = 2 and i = 4 the id
                // is 1000000 + 32 + 2 = 1000034, and the neighbour looked up below is 1000035,
                // which belongs to thread 3.
                int pid = kBase + i * kThreads + t;
                // Fills the list with its own product id, so a reader can tell a foreign or
                // damaged list by its first item. The length varies from 1 to 3.
                RelationProductIdsCache.Store(pid, std::vector<int>(1 + i % 3, pid));
                int other = kBase + i * kThreads + (t + 1) % kThreads;
                std::vector<int> found;
                // Not finding the neighbour's id is no error, as that thread may not have stored
                // it yet; only a list that is found and wrong counts.
                if (RelationProductIdsCache.Find(other, found) && (found.empty() || found.front() != other)) ++wrong;
            }
        });
    }
    // The threads hold references to wrong and ready, so they must all end before the count is
    // read and the locals go away.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
    // Samples the 240000 stored ids for lost entries. The step 997 is odd, so the samples run
    // through the ids of all eight threads instead of staying with one.
    for (int pid = kBase; pid < kBase + kStores * kThreads; pid += 997) {
        std::vector<int> found;
        ASSERT_TRUE(RelationProductIdsCache.Find(pid, found)) << pid;
        EXPECT_EQ(found.front(), pid);
    }
}

TEST(ProbeCdnBandwidth, TimeOutMeasuresWhatArrived) {
    // At most 1,000,000 bytes/s for the 2 s allowed: the time-out ends the probe
    // with part of the body, and that part is what is measured. How much of it
    // arrives depends on how busy the machine is; what the server can send
    // in the measured time bounds it from above.
    std::wstring url = LocalServer::Get().Url("http", "/x/rate=1000000/bytes/4194304");
    double elapsed = 0;
    int64_t bytes = 0;
    double throughput = ProbeCdnBandwidth(url, 4, 2, &elapsed, &bytes);
    // Slightly under the 2 s allowed, to leave room for timer differences.
    EXPECT_GE(elapsed, 1.9);
    EXPECT_LT(elapsed, 20.0) << "the time-out did not end the probe";
    EXPECT_GT(bytes, 0);
    EXPECT_LT(bytes, 4194304) << "the whole body arrived: the time-out never came";
    // The rate times the measured time, plus 262144 bytes of allowance: after 2.0 s at most
    // 2262144 bytes may have been counted.
    EXPECT_LE(static_cast<double>(bytes), 1000000.0 * elapsed + 262144.0) << "faster than the server sends";
    EXPECT_GT(throughput, 0.0);
    // The result is in millions of bytes per second, not bits: 1900000 bytes in 2.0 s give 0.95.
    // The size argument, in contrast, counts units of 1048576 bytes.
    EXPECT_DOUBLE_EQ(throughput, static_cast<double>(bytes) / elapsed / 1000000.0);
}

TEST(ProbeCdnBandwidth, AsksForTheProbeRangeAndOnlyCountsBytes) {
    // The probe acts on nothing it receives: a server of an unknown CA is fine.
    std::string id = TestId("pr");
    std::wstring url = LocalServer::Get().Url("https_other_ca", "/x/id=" + id + "/bytes/3000000");
    int64_t bytes = 0;
    // The elapsed time is optional, so null is passed for it here.
    double throughput = ProbeCdnBandwidth(url, 1, 10, nullptr, &bytes);
    EXPECT_GT(throughput, 0.0);
    // A size of 1 asks for 1048576 bytes. Range ends are inclusive, hence 0-1048575 below, and the
    // 3000000-byte body is long enough to show that the probe stopped at its range.
    EXPECT_EQ(bytes, 1048576);
    std::vector<JournalEntry> entries = LocalServer::Get().Journal(id, "https_other_ca");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Header("Range"), "bytes=0-1048575");
    EXPECT_EQ(entries[0].Header("connection"), "close");
}

// The first four cases have unusable arguments: an empty address, a zero or negative size, or no
// time. The last two have valid arguments and fail on what the server does.
TEST(ProbeCdnBandwidth, FailuresReturnZeroAndClearTheOutputs) {
    struct Case {
        std::wstring url;
        int size;
        int seconds;
    };
    const Case cases[] = {
        {L"", 1, 1},
        {LocalServer::Get().Url("http", "/bytes/10"), 0, 1},
        {LocalServer::Get().Url("http", "/bytes/10"), 1, 0},
        {LocalServer::Get().Url("http", "/bytes/10"), -1, 1},
        {LocalServer::Get().Url("http", "/x/empty/bytes/10"), 1, 2},  // no reply
        {LocalServer::Get().Url("http", "/bytes/0"), 1, 2},           // nothing received
    };
    for (const Case& c : cases) {
        // Starts both outputs at -1, a value the probe must overwrite; starting at 0 would hide a
        // failure path that leaves them untouched.
        double elapsed = -1;
        int64_t bytes = -1;
        EXPECT_EQ(ProbeCdnBandwidth(c.url, c.size, c.seconds, &elapsed, &bytes), 0.0);
        EXPECT_EQ(elapsed, 0.0);
        EXPECT_EQ(bytes, 0);
    }
}

}  // namespace
