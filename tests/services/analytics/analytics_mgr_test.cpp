#include "services/analytics/analytics_mgr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/system/own_temp_folder.h"
#include "tests/support/local_server.h"
#include "tests/services/analytics/collector_helper.h"
#include "tests/support/own_temp_world.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/test_paths.h"
#include "tests/support/wait_until.h"

using analyticstest::CollectedRecords;
using analyticstest::CollectorRequests;
using analyticstest::CollectorUrl;
using testsupport::WaitUntil;

// An allocation failure on another thread, the way one would reach the
// analytics worker: armed with the arming thread's id, the next allocation
// made by any other thread throws std::bad_alloc.
static std::atomic<DWORD> g_failNextForeignAllocation{0};

void* operator new(size_t size) {
    DWORD armed = g_failNextForeignAllocation.load();
    if (armed != 0 && armed != GetCurrentThreadId() && g_failNextForeignAllocation.compare_exchange_strong(armed, 0))
        throw std::bad_alloc();
    if (void* block = std::malloc(size ? size : 1)) return block;
    throw std::bad_alloc();
}
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }
#pragma GCC diagnostic pop

namespace {

DWORD WINAPI DestroyManager(LPVOID manager) {
    delete static_cast<AnalyticsMgr*>(manager);
    return 0;
}

// The staging file lives in the program's own folder in the temporary
// folder: each test gets its own temporary folder.
class AnalyticsMgrTest : public ::testing::Test {
protected:
    void SetUp() override { UseTemp(m_dir.Path()); }
    void TearDown() override {
        ForgetOwnTempFolder();
        m_temp.reset();
        m_tmp.reset();
    }

    // The temporary folder of the managers made from now on.
    void UseTemp(const std::wstring& temp) {
        ForgetOwnTempFolder();
        m_temp.reset();
        m_tmp.reset();
        m_tmp.reset(new testsupport::ScopedEnvironment(L"TMP", temp.c_str()));
        m_temp.reset(new testsupport::ScopedEnvironment(L"TEMP", temp.c_str()));
    }
    static std::wstring StagingPath() { return OwnTempFolder() + L"ixo_analytics"; }
    std::string StagingText() const { return testsupport::ReadFileBytes(StagingPath()); }

    static std::string EventOf(const std::string& record) {
        const size_t at = record.find("\"event\":\"");
        return at == std::string::npos ? "" : record.substr(at + 9, record.find('"', at + 9) - at - 9);
    }
    static std::vector<std::string> Events(const std::vector<std::string>& records) {
        std::vector<std::string> events;
        for (const std::string& r : records) events.push_back(EventOf(r));
        return events;
    }
    static bool Has(const std::string& record, const std::string& member) {
        return record.find(member) != std::string::npos;
    }

    testsupport::ScratchDir m_dir;
    std::unique_ptr<testsupport::ScopedEnvironment> m_tmp;
    std::unique_ptr<testsupport::ScopedEnvironment> m_temp;
};

TEST_F(AnalyticsMgrTest, EventsTrackedBeforeInitGoOutAfterItInOrder) {
    const std::string token = testsupport::UniqueToken("an-mgr-order");
    {
        AnalyticsMgr mgr;
        mgr.Track("downloader_web", "page", "thank_you_page");
        mgr.TrackPop("stop_downloading");
        mgr.TrackDns("cdn.example", "127.0.0.1");
        mgr.Track("downloader_startup", "", "ignored");
        mgr.Init({CollectorUrl(token)}, "did-order", "UA-Ixo-Web", false);
        EXPECT_TRUE(mgr.Stop());
    }
    const std::vector<std::string> records = CollectedRecords(token);
    EXPECT_EQ((std::vector<std::string>{"downloader_web", "downloader_pop", "downloader_dns", "downloader_startup"}),
              Events(records));
    ASSERT_EQ(4u, records.size());
    for (const std::string& r : records) {
        EXPECT_TRUE(Has(r, "\"distinct_id\":\"did-order\"")) << r;
        EXPECT_TRUE(Has(r, "\"tid\":\"UA-Ixo-Web\"")) << r;
        EXPECT_TRUE(Has(r, "\"ostype\":\"windows\"")) << r;
        EXPECT_TRUE(Has(r, "\"osbit\":64")) << r;
    }
    EXPECT_TRUE(Has(records[0], "\"page\":\"thank_you_page\""));
    EXPECT_TRUE(Has(records[2], "\"domain\":\"cdn.example\",\"ip\":\"127.0.0.1\""));
    EXPECT_FALSE(Has(records[3], "ignored"));
}

TEST_F(AnalyticsMgrTest, ClickCarriesButtonAndProgressOnlyWhenGiven) {
    const std::string token = testsupport::UniqueToken("an-mgr-click");
    {
        AnalyticsMgr mgr;
        mgr.Init({CollectorUrl(token)}, "did-click", "UA-Ixo-Web", false);
        mgr.TrackClick("install_init", "", 0);
        mgr.TrackClick("tray_exit", "downloading", 0);
        mgr.TrackClick("downloading", "pause", 42);
        mgr.TrackClick("bad_text", "\xED\xA0\x80", 0);  // refused text: left out, event kept
        EXPECT_TRUE(mgr.Stop());
    }
    const std::vector<std::string> records = CollectedRecords(token);
    ASSERT_EQ(4u, records.size());
    EXPECT_TRUE(Has(records[0], "\"pop_name\":\"install_init\""));
    EXPECT_FALSE(Has(records[0], "\"button\""));
    EXPECT_FALSE(Has(records[0], "\"progress_rate\""));
    EXPECT_TRUE(Has(records[1], "\"button\":\"downloading\""));
    EXPECT_FALSE(Has(records[1], "\"progress_rate\""));
    EXPECT_TRUE(Has(records[2], "\"button\":\"pause\""));
    EXPECT_TRUE(Has(records[2], "\"progress_rate\":42"));
    EXPECT_TRUE(Has(records[3], "\"pop_name\":\"bad_text\""));
    EXPECT_FALSE(Has(records[3], "\"button\""));
}

TEST_F(AnalyticsMgrTest, TypedEventsCarryTheirPropertiesAsNumbersOrTexts) {
    const std::string token = testsupport::UniqueToken("an-mgr-typed");
    {
        AnalyticsMgr mgr;
        mgr.Init({CollectorUrl(token)}, "did-typed", "UA-Ixo-Web", false);
        mgr.SetProductProperties("1234", "2.1.0", "store", "brand", "ENG", "Quillory");
        DownloadEventInfo info;
        info.type = "product";
        info.state = "finish";
        info.times = 2;
        info.errorCode = 11;
        info.chunkSize = "4M";
        info.concurrencyCount = 8;
        mgr.TrackDownload(info);
        mgr.TrackInstall("product", "finish", 1, 0, 95, 0, true);
        mgr.TrackCrash("0x00401000", "4096", "C:\\a.dll", ".text", -1073741819);
        mgr.TrackRedeemFailed("free_membership_benefits", 366001);
        EXPECT_TRUE(mgr.Stop());
    }
    const std::vector<std::string> records = CollectedRecords(token);
    ASSERT_EQ(4u, records.size());
    EXPECT_TRUE(Has(records[0], "\"pid\":1234,\"plang\":\"ENG\",\"pname\":\"Quillory\""));
    EXPECT_TRUE(Has(records[0], "\"chunk_cnt\":0,\"chunk_size\":\"4M\",\"concurrency_cnt\":8"));
    EXPECT_TRUE(Has(records[0], "\"error_code\":11,\"error_msg\":\"\""));
    EXPECT_TRUE(Has(records[0], "\"times\":2,\"type\":\"product\""));
    EXPECT_TRUE(Has(records[1], "\"duration\":95,\"error_code\":0,\"error_msg\":\"\",\"is_first_install\":1"));
    EXPECT_TRUE(Has(records[2], "\"crashaddr\":\"0x00401000\""));
    EXPECT_TRUE(Has(records[2], "\"error_code\":-1073741819,\"error_msg\":\"\""));
    EXPECT_TRUE(Has(records[3], "\"error\":366001,"));
    EXPECT_TRUE(Has(records[3], "\"page\":\"free_membership_benefits\""));
}

// The crash filter's way: the event queued and the worker given its time to
// send it, without the closing sequence.
TEST_F(AnalyticsMgrTest, CrashEventQueuedWithBoundedLocksIsSentBeforeTheWorkerEnds) {
    const std::string token = testsupport::UniqueToken("an-mgr-crash");
    AnalyticsMgr mgr;
    mgr.Init({CollectorUrl(token)}, "did-crash", "UA-Ixo-Web", false);
    EXPECT_TRUE(mgr.TryTrackCrash("0x7FF612340000", "12891", "C:\\setup.exe", ".text", -1073741819, 200));
    EXPECT_TRUE(mgr.TryStop(200, 20000));
    const std::vector<std::string> records = CollectedRecords(token);
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ("downloader_crash", EventOf(records[0]));
    EXPECT_TRUE(Has(records[0], "\"crashaddr\":\"0x7FF612340000\"")) << records[0];
    EXPECT_TRUE(Has(records[0], "\"crashsection\":\".text\"")) << records[0];
}

TEST_F(AnalyticsMgrTest, ASecondInitChangesNothing) {
    const std::string first = testsupport::UniqueToken("an-mgr-init1");
    const std::string second = testsupport::UniqueToken("an-mgr-init2");
    {
        AnalyticsMgr mgr;
        mgr.Init({CollectorUrl(first)}, "did-first", "tid-first", false);
        mgr.Init({CollectorUrl(second)}, "did-second", "tid-second", true);
        mgr.TrackPop("p");
        EXPECT_TRUE(mgr.Stop());
    }
    const std::vector<std::string> records = CollectedRecords(first);
    ASSERT_EQ(1u, records.size());
    EXPECT_TRUE(Has(records[0], "\"distinct_id\":\"did-first\""));
    EXPECT_TRUE(Has(records[0], "\"tid\":\"tid-first\""));
    EXPECT_TRUE(CollectedRecords(second).empty());
}

TEST_F(AnalyticsMgrTest, ClosingWithNoEventStartsAndWaitsForNothing) {
    AnalyticsMgr mgr;
    EXPECT_TRUE(mgr.Stop());
    EXPECT_FALSE(mgr.HasWorker());
    mgr.Init({CollectorUrl(testsupport::UniqueToken("an-mgr-none"))}, "did", "tid", false);
    EXPECT_TRUE(mgr.Stop());
    EXPECT_FALSE(mgr.HasWorker());
}

// The staging file lives in the temporary folder, whose name the ANSI code
// page may not be able to spell.
TEST_F(AnalyticsMgrTest, RecordsTheCollectorRefusedAreSentByTheNextRunsFirstFlush) {
    const struct {
        const char* label;
        std::wstring folder;
    } cases[] = {{"plain", L"plain"}, {"non-ansi", L"temp-\u65E5\u672C-\u0436-\u00E9"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::wstring temp = m_dir.File(c.folder) + L"\\";
        ASSERT_TRUE(CreateDirectoryW(temp.c_str(), nullptr));
        UseTemp(temp);
        const std::wstring staging = StagingPath();
        EXPECT_EQ(staging, temp + L"Talvenor\\IXO\\ixo_analytics");
        const std::string down = testsupport::UniqueToken("an-mgr-down");
        const std::string up = testsupport::UniqueToken("an-mgr-up");
        {
            AnalyticsMgr run;
            const std::string failing = CollectorUrl(down, "status=500,bodylen=40");
            run.Init({failing, failing}, "did-run", "tid", false);
            run.TrackPop("first");
            run.TrackPop("second");
            EXPECT_TRUE(run.Stop());
            run.TrackPop("closing");  // after the worker's last pass: staged all the same
        }
        const std::string staged = testsupport::ReadFileBytes(staging);
        EXPECT_NE(std::string::npos, staged.find("\"pop_name\":\"first\"")) << staged;
        EXPECT_NE(std::string::npos, staged.find("\"pop_name\":\"second\"")) << staged;
        EXPECT_NE(std::string::npos, staged.find("\"pop_name\":\"closing\"")) << staged;
        EXPECT_TRUE(CollectedRecords(down).empty());
        {
            AnalyticsMgr next;
            next.Init({CollectorUrl(up)}, "did-run", "tid", false);
            next.TrackPop("third");
            EXPECT_TRUE(next.Stop());
        }
        const std::vector<std::string> records = CollectedRecords(up);
        ASSERT_EQ(4u, records.size());
        EXPECT_TRUE(Has(records[0], "\"pop_name\":\"first\""));
        EXPECT_TRUE(Has(records[1], "\"pop_name\":\"second\""));
        EXPECT_TRUE(Has(records[2], "\"pop_name\":\"closing\""));
        EXPECT_TRUE(Has(records[3], "\"pop_name\":\"third\""));
        EXPECT_EQ(GetFileAttributesW(staging.c_str()) != INVALID_FILE_ATTRIBUTES, true);
        EXPECT_EQ("", testsupport::ReadFileBytes(staging));
    }
}

// Whatever another user planted in the temporary folder, the staging file
// lies in the program's own folder; a link put at its name is neither read
// nor replaced, and the run goes on without it.
TEST_F(AnalyticsMgrTest, StagingNeverGoesThroughALinkOrOutOfTheOwnFolder) {
    struct Case {
        testsupport::TempRoad road;
        bool linkAtStaging;
    };
    std::vector<Case> cases;
    for (testsupport::TempRoad road : testsupport::kTempRoads) cases.push_back({road, false});
    cases.push_back({testsupport::TempRoad::Sound, true});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(testsupport::TempRoadName(c.road)) + (c.linkAtStaging ? ", link at staging" : ""));
        testsupport::OwnTempWorld world(c.road);
        ASSERT_TRUE(world.planted);
        ASSERT_FALSE(world.Own().empty()) << OwnTempFolderNote();
        if (c.linkAtStaging) ASSERT_TRUE(world.LinkInOwnFolder(L"ixo_analytics"));
        const std::string down = testsupport::UniqueToken("an-mgr-road");
        {
            AnalyticsMgr run;
            const std::string failing = CollectorUrl(down, "status=500,bodylen=40");
            run.Init({failing}, "did-road", "tid", false);
            run.TrackPop("staged");
            EXPECT_TRUE(run.Stop());
        }
        std::string what;
        EXPECT_TRUE(world.NothingOutsideChanged(&what)) << what;
        const std::wstring staging = world.Own() + L"ixo_analytics";
        if (c.linkAtStaging) {
            EXPECT_EQ(testsupport::ReadFileBytes(staging), "secret") << "the link stays as it was";
        } else {
            EXPECT_NE(std::string::npos, testsupport::ReadFileBytes(staging).find("\"pop_name\":\"staged\""));
        }
    }
}

// A run whose brand folder is refused stages in a fallback folder of its
// own; the next run, whichever folder it gets, removes that folder and sends
// what it staged first.
TEST_F(AnalyticsMgrTest, RecordsStagedInAnEarlierRunsFallbackFolderAreSentAndTheFolderGoes) {
    for (bool linkStays : {true, false}) {
        SCOPED_TRACE(linkStays ? "the next run falls back too" : "the next run has the brand folder");
        testsupport::OwnTempWorld world(testsupport::TempRoad::LinkAtMaker);
        ASSERT_TRUE(world.planted);
        const std::wstring first = world.Own();
        ASSERT_EQ(first.compare(0, world.temp.size() + 4, world.temp + L"IXO-"), 0);
        const std::string down = testsupport::UniqueToken("an-mgr-fallback-down");
        {
            AnalyticsMgr run;
            const std::string failing = CollectorUrl(down, "status=500,bodylen=40");
            run.Init({failing}, "did-fallback", "tid", false);
            run.TrackPop("earlier");
            EXPECT_TRUE(run.Stop());
        }
        ASSERT_NE(std::string::npos, testsupport::ReadFileBytes(first + L"ixo_analytics").find("earlier"));
        // The next process.
        ForgetOwnTempFolder();
        if (!linkStays) ASSERT_TRUE(testsupport::RemoveUnixLink(world.temp + L"Talvenor"));
        const std::string up = testsupport::UniqueToken("an-mgr-fallback-up");
        {
            AnalyticsMgr next;
            next.Init({CollectorUrl(up)}, "did-fallback", "tid", false);
            next.TrackPop("later");
            EXPECT_TRUE(next.Stop());
        }
        EXPECT_NE(world.Own(), first);
        EXPECT_EQ(GetFileAttributesW(first.c_str()), INVALID_FILE_ATTRIBUTES) << "the earlier folder is gone";
        const std::vector<std::string> records = CollectedRecords(up);
        ASSERT_EQ(2u, records.size());
        EXPECT_TRUE(Has(records[0], "\"pop_name\":\"earlier\""));
        EXPECT_TRUE(Has(records[1], "\"pop_name\":\"later\""));
        std::string what;
        EXPECT_TRUE(world.NothingOutsideChanged(&what)) << what;
        if (linkStays) testsupport::RemoveUnixLink(world.temp + L"Talvenor");
    }
}

// A collector that takes the connection and never answers, a backlog the
// worker has taken, and one more event after that: the manager's destruction
// still ends, and every event is staged for the next run.
TEST_F(AnalyticsMgrTest, TeardownEndsWhileTheCollectorNeverAnswers) {
    const std::string token = testsupport::UniqueToken("an-mgr-hang");
    AnalyticsMgr* mgr = new AnalyticsMgr;
    mgr->Init({CollectorUrl(token, "stall=60")}, "did-hang", "tid", false);
    mgr->TrackPop("backlog0");
    ASSERT_TRUE(WaitUntil([&] { return CollectorRequests(token).size() == 1; }));  // its batch is in flight
    for (int i = 1; i < 8; ++i) mgr->TrackPop("backlog" + std::to_string(i));
    // The first batch timed out and the worker's next pass, with the backlog, sends again.
    ASSERT_TRUE(WaitUntil([&] { return CollectorRequests(token).size() == 2; }));
    mgr->TrackPop("late");
    EXPECT_FALSE(mgr->Stop(100));  // the closing sequence gives up on the worker

    HANDLE teardown = CreateThread(nullptr, 0, &DestroyManager, mgr, 0, nullptr);
    ASSERT_NE(nullptr, teardown);
    // The closing sequence fixed the exit's deadline: the destruction waits
    // no longer than the batch's cut-off (1.5 s and the work around it). One
    // that waited out the exit's own 10 s would take at least the 8.5 s before
    // its cut-off, by the clock, however idle or busy the machine: the
    // budget stays below that and leaves the rest to a busy machine.
    const DWORD withinBudget = WaitForSingleObject(teardown, 8000);
    // Far beyond the exit's bound: only a hang gets here.
    ASSERT_EQ(WAIT_OBJECT_0, withinBudget == WAIT_OBJECT_0 ? withinBudget : WaitForSingleObject(teardown, 30000))
        << "the manager's destruction hangs";
    EXPECT_EQ(WAIT_OBJECT_0, withinBudget) << "the destruction waited past the deadline the closing sequence set";
    CloseHandle(teardown);

    const std::string staged = StagingText();
    for (int i = 0; i < 8; ++i) {
        EXPECT_NE(std::string::npos, staged.find("\"pop_name\":\"backlog" + std::to_string(i) + "\"")) << i;
    }
    EXPECT_NE(std::string::npos, staged.find("\"pop_name\":\"late\"")) << staged;
}

// An exception in one pass of the worker (here an allocation that fails)
// must not leave the events after it unsent.
TEST_F(AnalyticsMgrTest, EventsAfterAFailedWorkerPassStillGoOut) {
    const std::string token = testsupport::UniqueToken("an-mgr-throw");
    {
        AnalyticsMgr mgr;
        mgr.Init({CollectorUrl(token)}, "did-throw", "tid", false);
        mgr.TrackPop("before");
        ASSERT_TRUE(WaitUntil([&] { return CollectedRecords(token).size() == 1; }));
        g_failNextForeignAllocation = GetCurrentThreadId();
        mgr.TrackPop("lost");
        ASSERT_TRUE(WaitUntil([] { return g_failNextForeignAllocation == 0; }));  // the worker's pass threw
        mgr.TrackPop("after");
        EXPECT_TRUE(mgr.Stop());
    }
    g_failNextForeignAllocation = 0;
    const std::vector<std::string> records = CollectedRecords(token);
    ASSERT_FALSE(records.empty());
    EXPECT_TRUE(Has(records.front(), "\"pop_name\":\"before\""));
    EXPECT_TRUE(Has(records.back(), "\"pop_name\":\"after\"")) << records.back();
}

TEST(AnalyticsMgrInstanceTest, ThreadsRacingForTheInstanceGetTheSameOne) {
    std::vector<AnalyticsMgr*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = AnalyticsMgr::GetInstance(); });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(1u, std::set<AnalyticsMgr*>(seen.begin(), seen.end()).size());
    EXPECT_NE(nullptr, seen[0]);
}

}  // namespace
