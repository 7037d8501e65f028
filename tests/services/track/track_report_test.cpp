/*
 * Runs whole reports against the local server and checks what arrives there and what copy is left
 * on disk. A test fills the shared track records, points the base address at the server under a
 * token of its own, calls ReportTrack or TryReportTrack, then looks up the requests by that token
 * and the copies by product id. Consent and a client sign must be set first, which the fixture
 * does. The later tests add failing servers, TLS hosts, planted links, held locks and concurrent
 * writers, and there threads must be released before they are joined.
 */
#include "services/track/track_report.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/http/tls_settings.h"
#include "foundation/log/simple_log.h"
#include "foundation/system/own_temp_folder.h"
#include "foundation/system/text_convert.h"
#include "services/track/track_records.h"
#include "services/track/track_remarks.h"
#include "tests/services/track/track_test_support.h"
#include "tests/support/own_temp_world.h"
#include "tests/support/test_paths.h"
#include "tests/support/wait_until.h"

namespace {

using tracktest::ReceivedReport;
using tracktest::ReceivedReports;
using tracktest::ReportCopies;
using tracktest::RemoveReportCopies;
using tracktest::UseTrackServer;
using testsupport::WaitUntil;

// Files of the program's own folder that match the pattern.
size_t CountTempFiles(const std::wstring& pattern) {
    size_t count = 0;
    WIN32_FIND_DATAW data = {};
    HANDLE find = FindFirstFileW((OwnTempFolder() + pattern).c_str(), &data);
    // No match and a failed search both count as 0.
    if (find == INVALID_HANDLE_VALUE)
        return 0;
    // FindFirstFileW has already delivered the first match, so it is counted before the next one
    // is asked for.
    do {
        ++count;
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return count;
}

const wchar_t kClientSign[] = L"{5c0ffee0-0000-4000-8000-00000000abcdG}";

// Every test uses product ids of its own, so that its report copies are its own.
class TrackReportTest : public tracktest::TrackRecordsTest {
protected:
    // The base class prepares the records first. Without consent and a client sign ReportTrack
    // sends and saves nothing, so both are set here for all tests of the fixture.
    void SetUp() override {
        TrackRecordsTest::SetUp();
        g_isJoinExp = true;
        SetTrackString("client_sign", kClientSign);
    }
    void TearDown() override {
        for (const std::string& id : m_productIds)
            RemoveReportCopies(id);
        TrackRecordsTest::TearDown();
    }
    // Removes copies left by an earlier run, so that a test can expect an exact number of them,
    // and remembers the id for TearDown.
    std::string ProductId(const std::string& id) {
        RemoveReportCopies(id);
        m_productIds.push_back(id);
        return id;
    }
    // The ending keeps one token from being the prefix of another: x1 is a prefix of x12, but x1-t
    // is not a prefix of x12-t.
    std::string Token(const std::string& prefix) { return testsupport::UniqueToken(prefix) + "-t"; }

    std::vector<std::string> m_productIds;
};

// The order has three parts: four leading members, then the stored values sorted by name, then the
// computed ones. A name already sent is not sent again, so whichever comes first wins.
TEST_F(TrackReportTest, ReportMembersArriveInTheirOrderWithTheStoredValuesBetween) {
    std::string id = ProductId("9100001");
    std::string token = UseTrackServer(Token("track-order"));
    SetTrackString("product_id", L"9100001");
    SetTrackString("channel", L"web");
    SetTrackInt("closetype", 3);
    SetTrackInt("downstatus", 2);
    SetTrackInt("downcode", 7);
    SetTrackInt("installstatus", 2);
    SetTrackInt("installcode", 5);
    SetTrackString("ixover", L"999");     // comes after the fixed member: refused
    SetTrackString("WinBits", L"stored");  // comes before it: the fixed one is refused
    {
        // The block ends the lock before ReportTrack, which takes the same mutex; std::mutex is
        // not recursive, so holding it across the call would hang the test.
        std::lock_guard<std::mutex> guard(g_trackCdnLock);
        g_cdnIpCount[L"10.0.0.9"] = 4;
        g_cdnIpCount[L"10.0.0.1"] = 1;
        g_cdnUrlCount[L"http://cdn.test/a.exe"] = 1;
    }
    SetBindTaskForce(31, true);
    SetBindDownloadError(31, 7);
    AddTrackRemark(L"retries", L"2", false);
    AddPageEvent(L"{\"key\":\"banner\",\"event\":\"click\",\"time\":\"1700000000\",\"data\":\"d\"}");
    g_crashInfo.crashed = 1;
    // Reported in decimal: 0xC0000005 is 3221225477. The address below is reported in hexadecimal,
    // padded to eight digits as 0x001234AB.
    g_crashInfo.exceptionCode = 0xC0000005;
    g_crashInfo.exceptionAddress = 0x1234AB;
    g_crashInfo.moduleFileName = L"ixo.exe";
    g_isFirstInstall = false;

    ReportTrack(false);

    std::vector<ReceivedReport> reports = ReceivedReports(token);
    ASSERT_EQ(reports.size(), 1u);
    const ReceivedReport& report = reports[0];
    // WinBits leads the stored values because capitals sort before small letters. The stored
    // product_id and ixover do not appear a second time.
    const std::vector<std::string> expectedKeys = {
        "product_id", "ixover", "ixoversion", "ixonamepid",
        "WinBits", "channel", "client_sign", "closetype", "downcode", "downstatus", "installcode", "installstatus",
        "winver", "auto_install", "iever", "ixostart", "ixoend", "downstate", "installstate",
        "cdniplist", "cdnurllist", "bindtasks", "binddownfail", "bindinstallfail", "binddowntime",
        "bindinstalltime", "crash", "crashcode", "crashattr", "crashoffset", "crashfilename", "crashsection",
        "timezone", "syslcid", "srceensize", "ixoclose", "remark1", "remark2", "remark3", "ixotrackid",
        "is_first_install"};
    EXPECT_EQ(report.keys, expectedKeys);
    EXPECT_EQ(report.Value("product_id"), "9100001");
    EXPECT_EQ(report.Value("ixover"), "204");
    EXPECT_EQ(report.Value("WinBits"), "stored");
    // The version depends on the machine, so only its dotted form is checked.
    EXPECT_EQ(report.Value("winver").find('.') != std::string::npos, true) << report.Value("winver");
    EXPECT_EQ(report.Value("auto_install"), "0");
    EXPECT_EQ(report.Value("downstate"), "1000");  // closetype 3 wins over the failure
    EXPECT_EQ(report.Value("installstate"), "2002");
    EXPECT_EQ(report.Value("cdniplist"), "10.0.0.1,10.0.0.9");
    EXPECT_EQ(report.Value("cdnurllist"), "http://cdn.test/a.exe");
    EXPECT_EQ(report.Value("bindtasks"), "31,1");
    EXPECT_EQ(report.Value("binddownfail"), "31,7");
    EXPECT_EQ(report.Value("bindinstallfail"), "31,0");
    EXPECT_EQ(report.Value("crash"), "1");
    EXPECT_EQ(report.Value("crashcode"), "3221225477");
    EXPECT_EQ(report.Value("crashattr"), "0x001234AB");
    EXPECT_EQ(report.Value("crashfilename"), "ixo.exe");
    EXPECT_EQ(report.Value("crashsection"), "-");
    // The remark is JSON inside a JSON string, so its quotes travel escaped, and Value hands them
    // back with the backslashes still there.
    EXPECT_EQ(report.Value("remark1"), "{\\\"retries\\\":2}");
    EXPECT_EQ(report.Value("remark2"), "{\\\"banner\\\":\\\"click,1700000000,d\\\"}");
    EXPECT_EQ(report.Value("remark3"), "");
    EXPECT_EQ(report.Value("ixotrackid"), UnicodeToAnsi(kClientSign));
    EXPECT_EQ(report.Value("is_first_install"), "0");  // a number, not a string
    // Compared as numbers, since a comparison of texts would put 9 after 10.
    EXPECT_EQ(std::strtoul(report.Value("ixoclose").c_str(), nullptr, 10) >=
                  std::strtoul(report.Value("ixostart").c_str(), nullptr, 10),
              true);

    const testsupport::JournalEntry& request = report.request;
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.version, "HTTP/1.0");
    EXPECT_EQ(request.Header("Content-Type"), "application/json");
    std::string query = "/rest/v2/downloader/track?client_sign=" + UnicodeToAnsi(kClientSign);
    // Only the end of the target is compared, because the part before it varies with the test's
    // token.
    EXPECT_EQ(request.target.substr(request.target.size() - query.size()), query) << request.target;

    // The copy holds exactly the posted text.
    std::vector<std::wstring> copies = ReportCopies(id);
    ASSERT_EQ(copies.size(), 1u);
    ASSERT_LT(request.bodySize, 4096u);
    EXPECT_EQ(testsupport::ReadFileBytes(copies[0]), request.body);
}

TEST_F(TrackReportTest, ProductIdStoredAsNumberIsNotSentTwice) {
    ProductId("9100002");
    std::string token = UseTrackServer(Token("track-pid"));
    // The numeric setter stores the text 9100002, the same as the string setter would; the report
    // must still recognise it as the product id it has already sent.
    SetTrackInt("product_id", 9100002);
    ReportTrack(false);
    std::vector<ReceivedReport> reports = ReceivedReports(token);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(std::count(reports[0].keys.begin(), reports[0].keys.end(), "product_id"), 1);
    EXPECT_FALSE(reports[0].request.HasNote("duplicate product_id"));
    EXPECT_EQ(reports[0].Value("product_id"), "9100002");
}

TEST_F(TrackReportTest, NothingIsSentOrSavedWithoutConsentOrClientSign) {
    std::string id = ProductId("9100003");
    std::string token = UseTrackServer(Token("track-none"));
    SetTrackString("product_id", L"9100003");
    SetTrackInt("closetype", 5);

    g_isJoinExp = false;
    // Refused consent counts in both modes, so the privacy report is tried as well.
    ReportTrack(false);
    ReportTrack(true);

    g_isJoinExp = true;
    // Consent is back, so the empty client sign is now the only reason to send nothing.
    SetTrackString("client_sign", L"");
    ReportTrack(false);

    EXPECT_TRUE(ReceivedReports(token).empty());
    EXPECT_TRUE(ReportCopies(id).empty());
}

TEST_F(TrackReportTest, PrivacyModeHidesTheMachine) {
    ProductId("9100004");
    std::string token = UseTrackServer(Token("track-privacy"));
    SetTrackString("product_id", L"9100004");
    // Contradictory on purpose: the records say closed with 13 yet downloaded with status 3. The
    // privacy report must send status 0, and with that status the close type gives 1013.
    SetTrackInt("closetype", 13);
    SetTrackInt("downstatus", 3);
    ReportTrack(true);
    std::vector<ReceivedReport> reports = ReceivedReports(token);
    ASSERT_EQ(reports.size(), 1u);
    const ReceivedReport& report = reports[0];
    EXPECT_EQ(report.Value("winver"), "unknown");
    EXPECT_EQ(report.Value("winbits"), "0");
    // An ordinary report sends 0 here.
    EXPECT_EQ(report.Value("auto_install"), "2");
    EXPECT_EQ(report.Value("timezone"), "0");
    EXPECT_EQ(report.Value("syslcid"), "0");
    // Closed on the privacy page: the download never started.
    EXPECT_EQ(report.Value("downstatus"), "0");
    EXPECT_EQ(report.Value("downstate"), "1013");
}

TEST_F(TrackReportTest, EachBoundProductGetsAReportAndACopyOfItsOwn) {
    std::string first = ProductId("9100011");
    std::string second = ProductId("9100012");
    std::string token = UseTrackServer(Token("track-bind"));
    g_isBindReport = true;
    // The id of the main product. It appears in neither report, because each bound product puts
    // its own id in its place.
    SetTrackString("product_id", L"9100010");
    SetBindTaskMd5List(9100011, L"md5-one");
    // Only the download of the first product fails, so its states are 1007 and 2000; for the
    // second, install error 5 gives 1000 and 2002.
    SetBindDownloadError(9100011, 7);
    SetBindTaskMd5List(9100012, L"md5-two");
    SetBindInstallError(9100012, 5);

    ReportTrack(false);

    std::vector<ReceivedReport> reports = ReceivedReports(token);
    ASSERT_EQ(reports.size(), 2u);
    const struct {
        // A reference to first or second above, which outlive the table.
        const std::string& id;
        const char* md5;
        const char* downState;
        const char* installState;
    } expected[] = {{first, "md5-one", "1007", "2000"}, {second, "md5-two", "1000", "2002"}};
    // The reports arrive in the order of the product ids, so the index picks the expected row.
    for (size_t i = 0; i < 2; ++i) {
        const ReceivedReport& report = reports[i];
        EXPECT_EQ(report.Value("product_id"), expected[i].id);
        EXPECT_EQ(report.Value("ixonamepid"), expected[i].id);
        EXPECT_EQ(report.Value("startupproduct"), expected[i].id);
        EXPECT_EQ(report.Value("serverxmlmd5"), expected[i].md5);
        EXPECT_EQ(report.Value("downstate"), expected[i].downState);
        EXPECT_EQ(report.Value("installstate"), expected[i].installState);
        // A per-product report leaves the lists of bound products empty, although the map holds
        // two.
        EXPECT_EQ(report.Value("bindtasks"), "");
        EXPECT_EQ(report.Value("binddownfail"), "-");
        EXPECT_EQ(ReportCopies(expected[i].id).size(), 1u) << expected[i].id;
    }

    // Without bound products a per-product run reports nothing.
    std::string emptyToken = UseTrackServer(Token("track-bind-none"));
    {
        // The flag g_isBindReport stays set, so the next call has no product to report.
        std::lock_guard<std::mutex> guard(g_bindTaskLock);
        g_bindTasks.clear();
    }
    ReportTrack(false);
    EXPECT_TRUE(ReceivedReports(emptyToken).empty());
}

TEST_F(TrackReportTest, FailingOrHangingServerStillLeavesTheCopy) {
    const struct {
        const char* fault;
        const char* productId;
    } cases[] = {{"status=500", "9100021"}, {"stall=15", "9100022"}};
    for (const auto& c : cases) {
        std::string id = ProductId(c.productId);
        // The fault follows the token after a comma, as in id,status=500, so the request can still
        // be found by its token.
        std::string token = UseTrackServer(Token("track-fail") + "," + c.fault);
        SetTrackString("product_id", AnsiToUnicode(id));
        ReportTrack(false);
        // Exactly one request also means that a failed report is not sent a second time.
        EXPECT_EQ(ReceivedReports(token).size(), 1u) << c.fault;
        EXPECT_EQ(ReportCopies(id).size(), 1u) << c.fault;
        // A copy is first written under a .part name; none may be left once the report returns.
        EXPECT_EQ(CountTempFiles(L"IXO_" + AnsiToUnicode(id) + L"_T*.part"), 0u) << c.fault;
    }
}

// The report carries the client sign and the install token: an https
// platform host must hold a certificate of the trusted CA for its name. The
// copy is written either way.
TEST_F(TrackReportTest, HttpsPlatformHostMustProveItsName) {
    // The CA file is a process-wide setting that later tests rely on. The checks in the loop are
    // EXPECTs, which do not return, so the restoring line at the end is reached.
    const std::wstring savedCa = GetHttpCaFile();
    SetHttpCaFile(testsupport::TestCaDir() + L"\\ca.pem");
    const struct {
        const char* listener;
        const char* productId;
        bool sent;
    } cases[] = {{"https", "9100061", true},
                 {"https_other_ca", "9100062", false},
                 {"https_wrong_name", "9100063", false}};
    for (const auto& c : cases) {
        std::string id = ProductId(c.productId);
        std::string token = Token(std::string("track-tls-") + c.listener);
        // Built by hand instead of with UseTrackServer, because the listener changes from case to
        // case.
        SetTrackBaseUrl(testsupport::LocalServer::Get().Url(c.listener, "/x/" + token + "/"));
        SetTrackString("product_id", AnsiToUnicode(id));
        ReportTrack(false);
        // A refused certificate must stop the request itself: the journal of that listener stays
        // empty, so the client sign has not left the machine.
        EXPECT_EQ(ReceivedReports(token, c.listener).size(), c.sent ? 1u : 0u) << c.listener;
        EXPECT_EQ(ReportCopies(id).size(), 1u) << c.listener;
    }
    SetHttpCaFile(savedCa);
}

// The copy's names are known in advance (the product, the second, the
// process and the thread): links planted at them for the coming seconds lead
// to a file of somebody else's. Neither the new part nor the copy is written
// through one; a copy that cannot be written is left out (and logged), and
// the report still goes. Whatever another user planted in the temporary
// folder, the copy lies in the program's own folder.
TEST_F(TrackReportTest, ACopyIsNeverWrittenThroughALinkNorOutsideTheOwnFolder) {
    // AtPart plants links at the names of the unfinished file, AtCopy at the final names, and None
    // leaves the names free and relies on the state of the temporary folder alone.
    enum class Link { None, AtPart, AtCopy };
    const struct {
        testsupport::TempRoad road;
        Link link;
        const char* productId;
    } cases[] = {{testsupport::TempRoad::Sound, Link::AtPart, "9100071"},
                 {testsupport::TempRoad::Sound, Link::AtCopy, "9100072"},
                 {testsupport::TempRoad::LinkAtMaker, Link::None, "9100073"},
                 {testsupport::TempRoad::LinkAtProgram, Link::None, "9100074"},
                 {testsupport::TempRoad::OpenTemporaryFolder, Link::None, "9100075"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.productId);
        testsupport::ScratchDir dir;  // the log's, outside the temporary folder
        testsupport::OwnTempWorld world(c.road);
        ASSERT_TRUE(world.planted);
        std::string id = ProductId(c.productId);
        std::string token = UseTrackServer(Token("track-copy"));
        SetTrackString("product_id", AnsiToUnicode(id));
        wchar_t part[48];
        // The part name contains the process and thread ids. ReportTrack runs on this same thread
        // below, so the names match. The longest result is 1 + 10 + 1 + 10 + 5 = 27 characters,
        // within the 48.
        std::swprintf(part, 48, L".%lu.%lu.part", GetCurrentProcessId(), GetCurrentThreadId());
        const time_t now = time(nullptr);
        // The name changes every second, so one link is planted for each of the next twelve, which
        // leaves room for a slow start. Cases with Link::None skip the loop.
        for (int second = 0; c.link != Link::None && second < 12; ++second) {
            const time_t at = now + second;
            tm local = {};
            localtime_s(&local, &at);
            wchar_t stamp[32];
            wcsftime(stamp, 32, L"%Y%m%d%H%M%S", &local);
            const std::wstring copy = world.Own() + L"IXO_" + AnsiToUnicode(id) + L"_T" + stamp + L".json";
            // The link leads to world.secret, so writing through it would show up as a change
            // outside the folder.
            ASSERT_TRUE(testsupport::MakeUnixLink(world.secret, c.link == Link::AtPart ? copy + part : copy));
        }
        simpleLog log(UnicodeToAnsi(dir.File(L"test.log")));
        simpleLog* previousLog = g_simpleLog;
        g_simpleLog = &log;
        simpleLog::Log();

        ReportTrack(false);

        // Restored before the checks, since an ASSERT that fails returns at once and log is a
        // local object.
        g_simpleLog = previousLog;
        EXPECT_EQ(ReceivedReports(token).size(), 1u);
        std::string what;
        EXPECT_TRUE(world.NothingOutsideChanged(&what)) << what;
        // With links at the part names the twelve found are the planted ones: they were neither
        // followed to the end nor removed. In the other cases no part may remain.
        EXPECT_EQ(CountTempFiles(L"IXO_" + AnsiToUnicode(id) + L"_T*.part"), c.link == Link::AtPart ? 12u : 0u);
        const std::string text = testsupport::ReadFileBytes(dir.File(L"test.log"));
        // Only a blocked part makes saving fail. A link at the final name does not lead to this
        // error.
        EXPECT_EQ(text.find("[ERROR] track report, save copy failed, path=[") != std::string::npos,
                  c.link == Link::AtPart)
            << text;
        if (c.link == Link::None) {
            ASSERT_EQ(ReportCopies(id).size(), 1u);
            // The path of the copy must begin with the program's own folder.
            EXPECT_EQ(ReportCopies(id)[0].compare(0, world.Own().size(), world.Own()), 0);
        }
        // Done while world still exists; by TearDown the folder it set up for this case is gone.
        RemoveReportCopies(id);
    }
}

// A report waits up to ten seconds for the platform host; the values it
// copied are its own by then, so the setters of every other thread go on.
TEST_F(TrackReportTest, SettersGoOnWhileAReportWaitsForTheServer) {
    std::string id = ProductId("9100081");
    std::string token = Token("track-held");
    // The token also names the hold, so the release below frees this request and no other.
    UseTrackServer(token + ",hold=" + token);
    SetTrackString("product_id", AnsiToUnicode(id));
    std::atomic<bool> reported(false);
    std::thread reporter([&reported] {
        ReportTrack(false);
        reported = true;
    });
    // The journal lists a request while its answer is still held back, so a report found there is
    // one that ReportTrack is waiting on.
    const bool held = WaitUntil([&] { return !ReceivedReports(token).empty(); });  // held by the server now
    EXPECT_TRUE(held);
    if (!held) {
        // The thread must be joined before returning: destroying a joinable std::thread ends the
        // process. The release comes first in case the report is being held after all.
        testsupport::LocalServer::Get().Control("/_ctl/release?name=" + token);
        reporter.join();
        return;
    }

    std::promise<std::string> stored;
    std::future<std::string> storedValue = stored.get_future();
    // The setters run on a thread of their own, so if they did block, the test could still time
    // out, release the server and finish.
    std::thread setter([&stored] {
        SetTrackInt("closetype", 7);
        SetTrackString("channel", L"web");
        stored.set_value(GetTrackValue("closetype"));
    });
    // Well within the report's own time-out: a setter that waited for the
    // report would still be waiting here.
    const bool setterDone = storedValue.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    // An EXPECT, not an ASSERT: the test has to go on to the release and the joins below.
    EXPECT_TRUE(setterDone) << "a setter waited for the report in flight";
    // Checked before the release. Had the report already ended, the setters would have had nothing
    // to wait for and the result would prove nothing.
    EXPECT_FALSE(reported);

    // Must come before the joins, or they would wait until the report times out.
    EXPECT_TRUE(testsupport::LocalServer::Get().Control("/_ctl/release?name=" + token));
    setter.join();
    reporter.join();
    if (setterDone) {
        EXPECT_EQ(storedValue.get(), "7");
    }
    EXPECT_TRUE(reported);
    EXPECT_EQ(ReportCopies(id).size(), 1u);
}

// Writers on other threads while reports are built: every structure the
// report reads is written at the same time, so a missing lock shows as a
// crash or a report that the substitute cannot decode.
TEST_F(TrackReportTest, ReportsStayWholeWhileOtherThreadsWrite) {
    ProductId("9100031");
    std::string token = UseTrackServer(Token("track-race"));
    SetTrackString("product_id", L"9100031");
    std::atomic<bool> stop(false);
    std::vector<std::thread> writers;
    // Each writer has a range of its own, such as 2000 to 2299 for w = 2, so the lists reach at
    // most 4 * 300 = 1200 different entries. The k and bind keys are shared, so writers also
    // collide on the same entries.
    for (int w = 0; w < 4; ++w) {
        writers.emplace_back([w, &stop] {
            for (int i = 0; !stop; ++i) {
                // Bounded keys: the lists stay a few kilobytes however long the reports take.
                std::wstring n = std::to_wstring(w * 1000 + i % 300);
                // Repeated remarks are dropped, which keeps this list bounded however often the
                // loop runs.
                AddTrackRemark(L"r", n, false);
                AddPageEvent(L"{\"key\":\"p" + n + L"\",\"event\":\"e\",\"time\":\"1\",\"data\":\"d\"}");
                SetTrackInt("k" + std::to_string(i % 50), i);
                SetBindDownloadError(i % 20, i);
                // Taken last, after the setters that use locks of their own, so this thread does
                // not hold the CDN lock while it waits for another.
                std::lock_guard<std::mutex> guard(g_trackCdnLock);
                g_cdnIpCount[L"10.0." + n] += 1;
                g_cdnUrlCount[L"http://cdn.test/" + n] += 1;
            }
        });
    }
    const int kReports = 6;
    for (int i = 0; i < kReports; ++i)
        ReportTrack(false);
    // The writers are stopped and joined before the first ASSERT, which could otherwise return
    // while they are still running.
    stop = true;
    for (std::thread& writer : writers)
        writer.join();

    std::vector<ReceivedReport> reports = ReceivedReports(token);
    ASSERT_EQ(reports.size(), static_cast<size_t>(kReports));
    for (const ReceivedReport& report : reports) {
        // No keys means the body could not be decoded. The message then shows its size and the
        // start of the first note.
        ASSERT_FALSE(report.keys.empty()) << report.request.bodySize << " bytes, notes: "
                                          << (report.request.notes.empty() ? "" : report.request.notes[0].substr(0, 200));
        // This member is sent last, so finding it at the end shows that the report was not cut
        // short.
        EXPECT_EQ(report.keys.back(), "is_first_install");
        EXPECT_FALSE(report.request.HasNote("duplicate product_id"));
    }
}

// A report waits for a writer that holds the lock of a structure it reads,
// rather than reading that structure half-written.
TEST_F(TrackReportTest, ReportWaitsForEveryWriterLock) {
    ProductId("9100041");
    SetTrackString("product_id", L"9100041");
    const struct {
        const char* name;
        std::mutex* lock;
    } locks[] = {{"cdn", &g_trackCdnLock}, {"remarks", &g_trackRemarkLock}, {"bind", &g_bindTaskLock}};
    for (const auto& held : locks) {
        // The three rounds share one product id, so the copies of the round before are cleared.
        RemoveReportCopies("9100041");
        std::string token = UseTrackServer(Token(std::string("track-lock-") + held.name));
        std::atomic<bool> done(false);
        // Declared outside the block, so that the thread outlives the guard and can be joined
        // after the lock is free.
        std::thread reporter;
        {
            std::lock_guard<std::mutex> guard(*held.lock);
            reporter = std::thread([&done] {
                ReportTrack(false);
                done = true;
            });
            // That the report waits can only be seen by its not finishing, so the pause must be
            // clearly longer than an unhindered report.
            Sleep(300);  // far longer than a report to the local server takes
            EXPECT_FALSE(done) << held.name;
        }
        // Joining inside the block would deadlock: the reporter waits for the lock that this
        // thread holds.
        reporter.join();
        EXPECT_EQ(ReceivedReports(token).size(), 1u) << held.name;
    }
}

// The crash filter's report: it does not wait for a statistic's lock that
// stays held, nor for a report that another thread has in flight, and
// reports as ReportTrack does when nothing is in its way.
TEST_F(TrackReportTest, CrashReportGivesUpOnWhatIsHeldAndReportsOtherwise) {
    std::string id = ProductId("9100091");
    SetTrackString("product_id", AnsiToUnicode(id));
    {
        std::string token = UseTrackServer(Token("track-try-lock"));
        // A unique_lock, so that the mutex can be released before the block ends.
        std::unique_lock<std::mutex> held(g_trackRemarkLock);
        // Starts as true, so the false expected below can only come from the call.
        bool reported = true;
        // Called on another thread, because trying to lock a std::mutex that the calling thread
        // already holds is undefined.
        std::thread crash([&reported] { reported = TryReportTrack(false, 50); });
        crash.join();
        EXPECT_FALSE(reported);
        held.unlock();
        // Giving up must leave no trace: neither a request nor a copy.
        EXPECT_TRUE(ReceivedReports(token).empty());
        EXPECT_TRUE(ReportCopies(id).empty());
    }
    {
        std::string token = Token("track-try-busy");
        UseTrackServer(token + ",hold=" + token);
        std::thread other([] { ReportTrack(false); });
        // The trying call only meets a report in flight once the server has received the first
        // one, so wait for that.
        const bool inFlight = WaitUntil([&] { return !ReceivedReports(token).empty(); });
        EXPECT_TRUE(inFlight);
        bool reported = true;
        std::thread crash([&reported] { reported = TryReportTrack(false, 50); });
        crash.join();
        EXPECT_FALSE(reported) << "waited for the report in flight";
        // Comes after the check and before the join: released earlier, the first report might be
        // over before the trying call; later, the join would wait for its time-out.
        testsupport::LocalServer::Get().Control("/_ctl/release?name=" + token);
        other.join();
        // The released report has left a copy under the same id, which would spoil the count of
        // one at the end.
        RemoveReportCopies(id);
    }
    // Nothing is held or in flight now, so the same call with the same wait must send the report
    // and save its copy.
    std::string token = UseTrackServer(Token("track-try-free"));
    SetTrackInt("closetype", 5);
    EXPECT_TRUE(TryReportTrack(false, 50));
    std::vector<ReceivedReport> reports = ReceivedReports(token);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].Value("closetype"), "5");
    EXPECT_EQ(ReportCopies(id).size(), 1u);
}

}  // namespace
