// IxoMgr::InitAnalytics and IxoMgr::ReportClick, seen at the
// analytics collector of the local test server. The process's analytics layer
// is initialised once, so one test covers the set-up and the click.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "foundation/system/client_sign.h"
#include "foundation/system/text_convert.h"
#include "installer/ixo_mgr.h"
#include "services/analytics/analytics_hosts.h"
#include "services/analytics/analytics_mgr.h"
#include "tests/services/support/web_services.h"
#include "tests/support/local_server.h"
#include "tests/support/own_temp_world.h"
#include "tests/support/test_paths.h"

using testsupport::JournalEntry;
using testsupport::LocalServer;

namespace {

// The records of the collector's batches posted as the main window posts
// them that carry the token (every record of the run carries it as a super
// property), with the requests' targets.
std::vector<std::string> CollectedRecords(const std::string& token, std::vector<std::string>& targets)
{
    // The target is added once for each matching record, not once for each request, so both lists
    // have the same length and the same order.
    std::vector<std::string> records;
    for (const JournalEntry& entry : LocalServer::Get().Journal("/sa?project=UA_Ixo_Web", "analytics"))
        for (const std::string& note : entry.notes)
            if (note.compare(0, 7, "record ") == 0 && note.find(token) != std::string::npos) {
                // Cuts off the seven characters of "record ", which leaves the record's JSON text.
                records.push_back(note.substr(7));
                targets.push_back(entry.target);
            }
    return records;
}

std::vector<std::string> OfEvent(const std::vector<std::string>& records, const std::string& event)
{
    // Looks for the name with its closing quote, so an event whose name merely begins the same way
    // does not match. The search also expects no space after the colon.
    std::vector<std::string> found;
    for (const std::string& record : records)
        if (record.find("\"event\":\"" + event + "\"") != std::string::npos) found.push_back(record);
    return found;
}

size_t Count(const std::string& text, const std::string& part)
{
    // Moves on by one character after a find, so overlapping matches count as well: "aa" occurs
    // twice in "aaa".
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST(InitAnalytics, TwoThreadsSendTheStartupEventOnceWithEverySuperPropertyAndClicksFollow)
{
    testsupport::CapturedLog log;
    // The staging file goes to the program's own folder in a scratch
    // temporary folder; both hosts are the collector.
    testsupport::OwnTempWorld staging;
    // Must come before InitAnalytics, so that the events go to the local collector from the first
    // one on.
    SetAnalyticsHosts("localhost", "localhost", LocalServer::Get().Port("analytics"));

    // Goes in as the clipboard parameter below and comes back in each record, which is how
    // CollectedRecords tells this run's records from others in the journal.
    const std::string token = testsupport::UniqueToken("stats-startup");
    IxoMgr mgr{DownloadManagerFactory()};
    mgr.productConfig.ProductID = L"1021";
    mgr.productConfig.PrivacyPost = L"0";
    mgr.productConfig.SceneCode = L"SC7";
    mgr.productConfig.DownloadFirstUrl = L"https://cdn.test/q.exe";
    mgr.productConfig.Channel = L"store";
    mgr.productConfig.ProductBrand = L"Quillory";
    mgr.productConfig.ProductName = L"Quillory Local";
    mgr.serverConfig.version = L"2.1.0";
    // Differs from ProductName on purpose: the startup event is expected to carry this name as
    // pname, not "Quillory Local".
    mgr.serverConfig.name = L"Quillory Server";
    mgr.clipboardParam = Utf8ToWide(token);
    // Does not fit in 32 bits. Cut to 32 bits it would arrive as 705032704, and the package_size
    // check would fail.
    mgr.packageSize = 5000000000ULL;
    // Expected back as plang "DEU", while downloader_lang, the downloader's own language, is
    // expected as "ENG".
    mgr.runConfig.SelectLang = L"Deutsch";

    // The prepare and the download thread, at the same moment.
    std::atomic<bool> go{false};
    // Both threads spin until go is set, which happens after both have been created. Otherwise the
    // first could finish its call before the second exists, and the two would not compete.
    auto init = [&] {
        while (!go) std::this_thread::yield();
        mgr.InitAnalytics("UA_Ixo_Web", "UA-Ixo-Web");
    };
    std::thread prepare(init), download(init);
    go = true;
    prepare.join();
    download.join();
    // Sent after both threads are joined, so the set-up is complete and the click can carry the
    // super properties, the token among them.
    mgr.ReportClick("privacy_pop", "agree", 42);
    // Comes before the journal is read, so the analytics layer has ended its work when the records
    // are collected.
    EXPECT_TRUE(AnalyticsMgr::GetInstance()->Stop());

    std::vector<std::string> targets;
    const std::vector<std::string> records = CollectedRecords(token, targets);
    ASSERT_FALSE(records.empty());
    for (const std::string& target : targets) EXPECT_EQ(target, "/sa?project=UA_Ixo_Web");
    const std::vector<std::string> startups = OfEvent(records, "downloader_startup");
    // Two calls to InitAnalytics ran, yet one startup event may arrive. The log line is counted
    // too, so a second report would show even if its record were lost on the way.
    ASSERT_EQ(startups.size(), 1u);
    EXPECT_EQ(Count(log.Text(), "[INFO] report EVENT_STARTUP after all super properties set."), 1u);

    wchar_t own[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, own, MAX_PATH);
    // The part after the last backslash. Without a backslash, rfind gives npos, and npos + 1 wraps
    // to 0, so the whole text is taken.
    const std::string exeName = WideToUtf8(std::wstring(own).substr(std::wstring(own).rfind(L'\\') + 1));
    const std::string sign = UnicodeToAnsi(GetClientSign(L"Talvenor"));
    const std::string version = WideToUtf8(GetIxoVersion(true));
    // Three dots mean a version of four parts, the form the downloader_ver member is compared
    // with.
    EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 3) << version;
    // Members are compared as JSON text, so the quotes matter: package_size is text while pid is a
    // number. The plain literals are wrapped in std::string because a braced list in a range-for
    // needs elements of one type.
    for (const std::string& member :
         {"\"distinct_id\":\"" + sign + "\"", std::string("\"tid\":\"UA-Ixo-Web\""),
          "\"downloader_ver\":\"" + version + "\"", std::string("\"scene_code\":\"SC7\""),
          "\"exe_name\":\"" + exeName + "\"", "\"clipboard_param\":\"" + token + "\"",
          "\"track_id\":\"" + sign + "\"", std::string("\"downloader_lang\":\"ENG\""),
          std::string("\"downloader_url\":\"https://cdn.test/q.exe\""),
          std::string("\"package_size\":\"5000000000\""), std::string("\"auto_install\":\"0\""),
          std::string("\"pid\":1021"), std::string("\"pver\":\"2.1.0\""), std::string("\"psource\":\"store\""),
          std::string("\"pbrand\":\"Quillory\""), std::string("\"plang\":\"DEU\""),
          std::string("\"pname\":\"Quillory Server\"")})
        EXPECT_NE(startups[0].find(member), std::string::npos) << member << " in " << startups[0];

    const std::vector<std::string> clicks = OfEvent(records, "downloader_click");
    ASSERT_EQ(clicks.size(), 1u);
    // 42 is the progress handed to ReportClick, and it arrives as a number, without quotes.
    for (const char* member : {"\"pop_name\":\"privacy_pop\"", "\"button\":\"agree\"", "\"progress_rate\":42"})
        EXPECT_NE(clicks[0].find(member), std::string::npos) << member << " in " << clicks[0];
}

}  // namespace
