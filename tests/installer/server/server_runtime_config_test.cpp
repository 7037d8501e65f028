// The server runtime configuration against the substitute's platform host
// (listener "https") and product-web host: the request each configuration
// makes, what a reply sets, what a failure leaves, and the run's track id.
#include "installer/server_runtime_config.h"

#include <gtest/gtest.h>

#include <regex>

#include "foundation/system/client_sign.h"
#include "foundation/system/text_convert.h"
#include "installer/ixo_mgr.h"
#include "services/analytics/analytics_mgr.h"
#include "services/track/track_records.h"
#include "services/webapi/prodweb_host.h"
#include "tests/services/support/web_services.h"

using testsupport::CapturedLog;
using testsupport::Escape;
using testsupport::JournalEntry;
using testsupport::LocalServer;
using testsupport::ScriptReply;
using testsupport::TestId;

namespace {

std::string HostBase(const std::string& faults) {
    // The faults text becomes one path segment that starts with the test's id, such as
    // /x/id=abc,status=500. The substitute's journal is later looked up by that id, so each case
    // sees only its own requests.
    return "https://localhost:" + std::to_string(LocalServer::Get().Port("https")) + "/x/" + faults;
}

// What a request without extra headers carries.
std::vector<std::string> PlainHeaders() {
    // The tests compare this list with the recorded headers for equality, so an added header, a
    // missing one or a different order fails them.
    return {"Host: localhost:" + std::to_string(LocalServer::Get().Port("https")), "Accept: */*"};
}

bool ScriptRuntime(const std::string& id, const std::string& document) {
    // Both values travel in a query string, so they are escaped; an unescaped & in an XML document
    // would end the body parameter early.
    return LocalServer::Get().Control("/_ctl/runtime?id=" + Escape(id) + "&body=" + Escape(document));
}

// A manager whose platform and product-web hosts are the substitute's
// "https" listener with the test's faults.
struct ServerMgr {
    explicit ServerMgr(const std::string& faults) : mgr(nullptr) {
        // The platform host is given with a closing slash, while the product-web base below is
        // given without one. The expected targets have single slashes in both cases, so the two
        // forms aren't interchangeable.
        mgr.productConfig.ServerHost = Utf8ToWide(HostBase(faults)) + L"/";
        // The id 5101 comes back in the expected query strings, in the default product name and at
        // the start of locally made track ids, so changing it means changing those too.
        mgr.productConfig.ProductID = L"5101";
        mgr.productConfig.SceneCode = L"sc1";
        mgr.productConfig.PrivacyPost = L"0";
        // This base is set through a free function and not on the manager, and nothing here
        // restores the former one. When two of these objects exist, the one built last has set it.
        SetProductWebBase(HostBase(faults));
    }
    IxoMgr mgr;
};

std::vector<JournalEntry> Requests(const std::string& id, const std::string& path) {
    std::vector<JournalEntry> kept;
    // The path is matched as a substring anywhere in the target, and the entries keep their order
    // from the journal.
    for (const JournalEntry& entry : LocalServer::Get().Journal(id, "https"))
        if (entry.target.find(path) != std::string::npos) kept.push_back(entry);
    return kept;
}

TEST(LoadServerXml, RequestsTheConfigurationInTheFormTheProductConfigurationCallsFor) {
    struct Case {
        const char* name;
        const wchar_t* appId;
        const wchar_t* channel;
        const wchar_t* privacy;
        bool wow64, arm64;
        std::string target;  // after /x/id=<id>; "{sign}" stands for the client sign
    };
    const std::string version = WideToUtf8(GetIxoVersion(false));
    const std::string query = "product_id=5101&ixo=" + version + "&scene_code=sc1&platform=";
    // A static XML file is requested only when both AppID and Channel are set; with one of them
    // empty, the runtime query is used. PrivacyPost "1" leaves client_sign empty but keeps the
    // parameter. The ARM64 flag counts only together with isWow64: both set give win_arm64,
    // isWow64 alone gives win_x64, and ARM64 alone gives win_x86.
    const Case cases[] = {
        {"app and channel", L"A7", L"web", L"0", true, false, "/pkg/v2/xml/A7_web.xml"},
        {"privacy mode on x86", L"", L"web", L"1", false, false,
         "/rest/v2/downloader/runtime/?client_sign=&" + query + "win_x86"},
        {"x64", L"A7", L"", L"0", true, false,
         "/rest/v2/downloader/runtime/?client_sign={sign}&" + query + "win_x64"},
        {"arm64", L"", L"", L"0", true, true, "/rest/v2/downloader/runtime/?client_sign={sign}&" + query + "win_arm64"},
        {"an ARM64 flag without 64-bit Windows", L"", L"", L"0", false, true,
         "/rest/v2/downloader/runtime/?client_sign={sign}&" + query + "win_x86"},
    };
    const std::string sign = WideToUtf8(GetClientSign(L"Talvenor"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string id = TestId("url");
        ServerMgr server("id=" + id);
        IxoMgr& mgr = server.mgr;
        mgr.productConfig.AppID = c.appId;
        mgr.productConfig.Channel = c.channel;
        mgr.productConfig.PrivacyPost = c.privacy;
        // The first case expects /pkg/v2/xml/A7_web.xml, so its path shares the /pkg/v2/ folder of
        // this download address. The other cases set the address too and must still go to the
        // runtime query.
        mgr.productConfig.Downurl_Url_Down = Utf8ToWide(HostBase("id=" + id)) + L"/pkg/v2/setup.exe";
        mgr.isWow64 = c.wow64;
        mgr.isArm64 = c.arm64;
        CapturedLog log;

        EXPECT_TRUE(mgr.LoadServerXml());

        std::string expected = "/x/id=" + id + c.target;
        // The first case has no {sign} and the privacy case has an empty value, so the 6
        // characters are replaced only where they are found.
        size_t at = expected.find("{sign}");
        if (at != std::string::npos) expected.replace(at, 6, sign);
        // The two searches together cover both kinds of address, and no expected target contains
        // both substrings. A total of one therefore also rules out a second request of the other
        // kind.
        std::vector<JournalEntry> requests = Requests(id, "xml");
        std::vector<JournalEntry> runtime = Requests(id, "/runtime/");
        requests.insert(requests.end(), runtime.begin(), runtime.end());
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, "GET");
        EXPECT_EQ(requests[0].target, expected);
        EXPECT_EQ(requests[0].version, "HTTP/1.0");
        EXPECT_EQ(requests[0].headers, PlainHeaders());
        EXPECT_TRUE(log.Contains("[INFO] LoadServerXml, url=[https://localhost:")) << log.Text();
        // The default document of the substitute names the product it was asked about.
        EXPECT_EQ(mgr.serverConfig.name, c.appId[0] && c.channel[0] ? L"Product A7" : L"Product 5101");
    }
}

// Every key of <runtime> with the member it must land in.
struct KeyMember {
    const char* key;
    // A pointer to member lets one loop check each key against its own field, through
    // serverConfig.*key.member.
    std::wstring ServerRuntimeConfig::*member;
};
// The table supplies both the document that is sent and the values that are checked, so a row
// added here covers a new key on both sides. banner_url is not in it, because a timestamp is
// appended to that value and it would not equal the text sent; it has a test of its own.
const KeyMember kKeys[] = {
    {"name", &ServerRuntimeConfig::name},
    {"version", &ServerRuntimeConfig::version},
    {"process_name", &ServerRuntimeConfig::process_name},
    {"install_url", &ServerRuntimeConfig::install_url},
    {"download_url", &ServerRuntimeConfig::download_url},
    {"download_url_with_framework", &ServerRuntimeConfig::download_url_with_framework},
    {"download_url_net", &ServerRuntimeConfig::download_url_net},
    {"download_url_net_with_framework", &ServerRuntimeConfig::download_url_net_with_framework},
    {"download_url_x64", &ServerRuntimeConfig::download_url_x64},
    {"download_url_arm64", &ServerRuntimeConfig::download_url_arm64},
    {"oiap_url", &ServerRuntimeConfig::oiap_url},
    {"md5", &ServerRuntimeConfig::md5},
    {"history_md5_32", &ServerRuntimeConfig::history_md5_32},
    {"md5_64", &ServerRuntimeConfig::md5_64},
    {"history_md5_64", &ServerRuntimeConfig::history_md5_64},
    {"md5_arm64", &ServerRuntimeConfig::md5_arm64},
    {"history_md5_arm64", &ServerRuntimeConfig::history_md5_arm64},
    {"filesize", &ServerRuntimeConfig::filesize},
    {"netfx_minver", &ServerRuntimeConfig::netfx_minver},
    {"netfxlite_url", &ServerRuntimeConfig::netfxlite_url},
    {"languages", &ServerRuntimeConfig::languages},
    {"Url_Jump", &ServerRuntimeConfig::Url_Jump},
    {"install_error_url", &ServerRuntimeConfig::install_error_url},
    {"custom_install_path", &ServerRuntimeConfig::custom_install_path},
    {"is_allow_install_admin_path", &ServerRuntimeConfig::is_allow_install_admin_path},
    {"user_agreement_url", &ServerRuntimeConfig::user_agreement_url},
    {"privacy_agreement_url", &ServerRuntimeConfig::privacy_agreement_url},
    {"not_support_win32", &ServerRuntimeConfig::not_support_win32},
    {"download_process_config", &ServerRuntimeConfig::download_process_config},
};

DependentProduct LocalDependent(const wchar_t* pid, const wchar_t* url) {
    DependentProduct dependent;
    dependent.ProductID = pid;
    // Local entries carry Url_Down, so a test can tell from that field whether an entry is still
    // the local one or came from the server.
    dependent.Url_Down = url;
    dependent.ForceInstall = L"true";
    return dependent;
}

TEST(LoadServerXml, ReadsEveryRuntimeKeyAndLetsBindItemsReplaceOrAddDependents) {
    std::string id = TestId("doc");
    // Keys in reverse order, bind before runtime, a CDATA value and an entity:
    // the reader must find every key wherever it stands.
    std::string runtime;
    // The index is unsigned, so it is tested before it is decremented: the body runs from the last
    // row down to row 0 and then stops. Each value contains its own key, as in v-md5 for md5, so a
    // value that lands in the wrong member shows up.
    for (size_t i = sizeof(kKeys) / sizeof(kKeys[0]); i-- > 0;)
        runtime += std::string("<") + kKeys[i].key + ">v-" + kKeys[i].key + "</" + kKeys[i].key + ">";
    std::string document =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<vqrp><downloader>"
        "<bind>"
        "<item><ProductID>7001</ProductID><Url_Downx64>https://cdn.test/7001.exe</Url_Downx64>"
        "<md5>m1</md5><history_md5_32>h1</history_md5_32><md5_arm64>a1</md5_arm64><filesize>99</filesize></item>"
        "<item><ProductID>7003</ProductID><ProductName><![CDATA[Tools & more]]></ProductName>"
        "<Url_Down>https://cdn.test/7003.exe?a=1&amp;b=2</Url_Down><ForceInstall>false</ForceInstall></item>"
        "<item><ProductID>7004</ProductID><ProductName>no address</ProductName></item>"
        "<item><Url_Down>https://cdn.test/none.exe</Url_Down></item>"
        "</bind>"
        "<runtime>" + runtime + "</runtime>"
        "</downloader></vqrp>\r\n";
    ASSERT_TRUE(ScriptRuntime(id, document));
    ServerMgr server("id=" + id);
    IxoMgr& mgr = server.mgr;
    // 7001 also appears among the bind items and 7002 does not, which gives one entry to replace
    // and one to keep.
    mgr.productConfig.dependents = {LocalDependent(L"7001", L"https://local.test/7001.exe"),
                                    LocalDependent(L"7002", L"https://local.test/7002.exe")};
    CapturedLog log;

    ASSERT_TRUE(mgr.LoadServerXml());

    for (const KeyMember& key : kKeys)
        EXPECT_EQ(mgr.serverConfig.*key.member, L"v-" + Utf8ToWide(key.key)) << key.key;
    EXPECT_EQ(mgr.serverConfig.banner_url, L"");

    // 7001 replaced (and moved behind the local 7002), 7003 added, the
    // items without an address or an id ignored.
    const std::vector<DependentProduct>& dependents = mgr.productConfig.dependents;
    ASSERT_EQ(dependents.size(), 3u);
    EXPECT_EQ(dependents[0].ProductID, L"7002");
    EXPECT_EQ(dependents[1].ProductID, L"7001");
    // The item for 7001 has only an x64 address. An empty Url_Down shows that the local address
    // didn't survive the replacement, so the fields are not simply laid over the old entry. The
    // item doesn't mention ForceInstall either, yet "true" is expected below.
    EXPECT_EQ(dependents[1].Url_Down, L"");
    EXPECT_EQ(dependents[1].Url_Downx64, L"https://cdn.test/7001.exe");
    EXPECT_EQ(dependents[1].ForceInstall, L"true");
    EXPECT_EQ(dependents[1].filesize, L"99");
    EXPECT_EQ(dependents[2].ProductID, L"7003");
    EXPECT_EQ(dependents[2].ProductName, L"Tools & more");
    EXPECT_EQ(dependents[2].Url_Down, L"https://cdn.test/7003.exe?a=1&b=2");
    EXPECT_EQ(dependents[2].ForceInstall, L"false");
    {
        // The task map is shared, so it is read under its lock, and the braces release the lock
        // before the checks that follow. Indexing creates a missing entry, which is why the
        // absence of 7004 is checked with count. For 7001 the list joins md5, history_md5_32 and
        // md5_arm64 to m1,h1,a1 and leaves no gap for the values the item lacks.
        std::lock_guard<std::mutex> guard(g_bindTaskLock);
        EXPECT_EQ(g_bindTasks[7001].force, 1);
        EXPECT_EQ(g_bindTasks[7001].md5List, L"m1,h1,a1");
        EXPECT_EQ(g_bindTasks[7003].force, 0);
        EXPECT_EQ(g_bindTasks[7003].md5List, L"");
        EXPECT_EQ(g_bindTasks.count(7004), 0u);
    }
    // The order is fixed by architecture, with the current value before the history: 32-bit,
    // 64-bit, then ARM64. It doesn't follow the document, where the keys stand in reverse.
    EXPECT_EQ(GetTrackValue("serverxmlmd5"),
              "v-md5,v-history_md5_32,v-md5_64,v-history_md5_64,v-md5_arm64,v-history_md5_arm64");
    EXPECT_EQ(GetTrackValue("xmlprodcutver"), "v-version");
    EXPECT_TRUE(log.Contains("[INFO] LoadServerXml downloader.runtime."));
    // 7004 is ignored for want of an address but is still logged, so the log line comes whether or
    // not the item is taken over.
    for (const char* pid : {"7001", "7003", "7004"})
        EXPECT_TRUE(log.Contains(std::string("[INFO] LoadServerXml bind.item pid=[") + pid + "].")) << pid;
}

TEST(LoadServerXml, BannerUrlGetsATimestampWithTheRightSeparator) {
    struct Case {
        const char* banner;
        const char* pattern;
    };
    // An address without a query gets ?_t= and one that already has ?lang=en gets &_t=. The digits
    // are left open in the pattern because they change from run to run.
    const Case cases[] = {
        {"https://banner.test/page", R"(https://banner\.test/page\?_t=\d+)"},
        {"https://banner.test/page?lang=en", R"(https://banner\.test/page\?lang=en&_t=\d+)"},
    };
    for (const Case& c : cases) {
        std::string id = TestId("banner");
        ASSERT_TRUE(ScriptRuntime(id, std::string("<vqrp><downloader><runtime><banner_url>") + c.banner +
                                          "</banner_url></runtime></downloader></vqrp>"));
        ServerMgr server("id=" + id);
        ASSERT_TRUE(server.mgr.LoadServerXml());
        // regex_match has to cover the whole string, so text after the digits or a second
        // timestamp would fail the test.
        EXPECT_TRUE(std::regex_match(WideToUtf8(server.mgr.serverConfig.banner_url), std::regex(c.pattern)))
            << WideToUtf8(server.mgr.serverConfig.banner_url);
    }
}

TEST(LoadServerXml, AFailedOrForeignReplyLeavesTheLocalValues) {
    struct Case {
        const char* name;
        const char* faults;    // after id=<id>
        const char* document;  // scripted; null for the default
        bool loaded;
    };
    // The load succeeds as soon as a downloader element is found, even an empty one, so the last
    // case returns true although no value was set. A runtime element directly under the root
    // doesn't count.
    const Case cases[] = {
        {"status 500", ",status=500", nullptr, false},
        {"no reply", ",empty", nullptr, false},
        {"no downloader element", "", "<vqrp><runtime><version>1</version></runtime></vqrp>", false},
        {"not XML", "", "{\"code\":0}", false},
        {"downloader without runtime", "", "<vqrp><downloader/></vqrp>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string id = TestId("fail");
        if (c.document) {
            ASSERT_TRUE(ScriptRuntime(id, c.document));
        }
        ServerMgr server("id=" + id + c.faults);
        IxoMgr& mgr = server.mgr;
        mgr.productConfig.dependents = {LocalDependent(L"7101", L"https://local.test/7101.exe")};
        // The track id is shared by the process and may be left over from an earlier case. Without
        // this reset the check at the end of the loop could pass on the old id.
        SetTrackId(L"");

        // The prepare thread tries twice.
        EXPECT_EQ(mgr.LoadServerXml(), c.loaded);
        EXPECT_EQ(mgr.LoadServerXml(), c.loaded);

        // Two calls must give two requests: neither a failure nor a load without values is
        // remembered and answered without asking again.
        EXPECT_EQ(Requests(id, "/rest/v2/downloader/runtime/").size(), 2u);
        EXPECT_EQ(GetServerMd5List(mgr.serverConfig), L"");
        EXPECT_EQ(mgr.serverConfig.version, L"");
        EXPECT_EQ(mgr.serverConfig.name, L"");
        ASSERT_EQ(mgr.productConfig.dependents.size(), 1u);
        EXPECT_EQ(mgr.productConfig.dependents[0].Url_Down, L"https://local.test/7101.exe");
        EXPECT_EQ(GetTrackValue("serverxmlmd5"), "");
        // The run gets a track id whatever the configuration did.
        EXPECT_FALSE(GetTrackId().empty());
    }
}

// Records the analytics collector decoded for requests carrying the token.
std::vector<std::string> CollectedRecords(const std::string& token) {
    std::vector<std::string> records;
    for (const JournalEntry& entry : LocalServer::Get().Journal(token, "analytics"))
        for (const std::string& note : entry.notes)
            if (note.compare(0, 7, "record ") == 0) records.push_back(note.substr(7));
    return records;
}

TEST(LoadServerXml, ReportsTheConfigurationToAnalyticsWhateverTheReply) {
    // The process's analytics layer sends to the collector from here on; its
    // staging file goes to a scratch folder.
    testsupport::ScratchDir staging;
    // TMP is redirected only around Init and put back straight after it. Passing null removes the
    // variable, so a process that started without TMP ends without it. The scratch folder is
    // declared before this and outlives the Stop call further down.
    wchar_t previousTmp[MAX_PATH] = {};
    bool hadTmp = GetEnvironmentVariableW(L"TMP", previousTmp, MAX_PATH) > 0;
    SetEnvironmentVariableW(L"TMP", staging.Path().c_str());
    const std::string token = TestId("config-event");
    AnalyticsMgr::GetInstance()->Init({"https://localhost:" + std::to_string(LocalServer::Get().Port("analytics")) +
                                       "/x/id=" + token + "/sa?project=UA_Ixo_Web"},
                                      "did", "UA-Ixo-Web", false);
    SetEnvironmentVariableW(L"TMP", hadTmp ? previousTmp : nullptr);

    std::string id = TestId("event");
    // The size 3000000000 is above 2147483647, the largest signed 32-bit number, so the event
    // shows the right value only if the size isn't squeezed into an int on the way.
    ASSERT_TRUE(ScriptRuntime(id, "<vqrp><downloader><runtime><name>Event Product</name>"
                                  "<process_name>evp.exe</process_name><filesize>3000000000</filesize>"
                                  "<download_url>https://cdn.test/p32.exe</download_url><md5>m32</md5>"
                                  "<download_url_x64>https://cdn.test/p64.exe</download_url_x64><md5_64>m64</md5_64>"
                                  "<download_url_arm64>https://cdn.test/pa.exe</download_url_arm64>"
                                  "<md5_arm64>ma</md5_arm64></runtime></downloader></vqrp>"));
    ServerMgr served("id=" + id);
    ASSERT_TRUE(served.mgr.LoadServerXml());
    // The failing load has to come second, because the checks below tell the two events apart by
    // position alone: the last is this one and the one before it is the served one.
    ServerMgr failed("id=" + TestId("event") + ",status=500");
    failed.mgr.productConfig.ProductID = L"5199";
    EXPECT_FALSE(failed.mgr.LoadServerXml());
    // The collector is read only after Stop has returned, since events are sent by the analytics
    // layer and not by the test's own calls.
    EXPECT_TRUE(AnalyticsMgr::GetInstance()->Stop());

    std::vector<std::string> events;
    for (const std::string& record : CollectedRecords(token))
        if (record.find("\"event\":\"downloader_config\"") != std::string::npos) events.push_back(record);
    // This has to abort the test when there are fewer than two events: size() - 2 is unsigned and
    // would wrap round to a huge index.
    ASSERT_GE(events.size(), 2u);
    const std::string& served_event = events[events.size() - 2];
    // The members are searched as plain text, so the record must have no blanks around its colons.
    // The size and the error code must be bare numbers, without quotes.
    for (const char* member :
         {"\"name\":\"Event Product\"", "\"exe_name\":\"evp.exe\"", "\"pkg_size\":3000000000",
          "\"pkg_url\":\"https://cdn.test/p32.exe\"", "\"pkg_md5\":\"m32\"",
          "\"x64_pkg_url\":\"https://cdn.test/p64.exe\"", "\"x64_pkg_md5\":\"m64\"",
          "\"arm64_pkg_url\":\"https://cdn.test/pa.exe\"", "\"arm64_pkg_md5\":\"ma\"", "\"error_code\":0"})
        EXPECT_NE(served_event.find(member), std::string::npos) << member << " in " << served_event;
    // A server error page is still a transfer that worked: the event goes out
    // with empty values.
    EXPECT_NE(events.back().find("\"name\":\"\""), std::string::npos) << events.back();
    EXPECT_NE(events.back().find("\"pkg_size\":0"), std::string::npos) << events.back();
}

TEST(GetServerMd5List, JoinsTheSixValuesLeavingOutEmptyOnes) {
    ServerRuntimeConfig config;
    EXPECT_EQ(GetServerMd5List(config), L"");
    config.md5_64 = L"b";
    EXPECT_EQ(GetServerMd5List(config), L"b");
    // md5 is set after md5_64 but comes first in the result, so the order is that of the fields
    // and not of the assignments. The history value "f,g" is already a list and is passed on as it
    // stands, which makes a,b,f,g.
    config.md5 = L"a";
    config.history_md5_arm64 = L"f,g";
    EXPECT_EQ(GetServerMd5List(config), L"a,b,f,g");
}

TEST(RequestTrackId, TakesTheServersIdOnlyFromASuccessfulReplyWithAStringData) {
    struct Case {
        const char* name;
        const char* faults;  // after id=<id>
        const char* reply;   // scripted; null for the route's own answer
        const char* pattern; // the expected id; "local" for a local id
    };
    // The accepted replies have code 0 followed by a non-empty string in data, with blanks allowed
    // around the colon. 01 is refused although it starts with 0, so the whole number has to be
    // read. A reply with data in front of code is refused too, although its values are the same as
    // in a good one.
    const Case cases[] = {
        {"the route's own id", "", nullptr, R"(srv-5101-\d+)"},
        {"scripted id", "", R"({"code":0,"msg":"ok","data":"tid-42"})", "tid-42"},
        {"blanks around the colon", "", R"({"code":0, "data" : "tid-43"})", "tid-43"},
        {"non-zero code", ",code=1007", nullptr, "local"},
        {"code 0 is only the start of the number", "", R"({"code":01,"data":"tid-44"})", "local"},
        {"data is a number", "", R"({"code":0,"msg":"ok","data":12345})", "local"},
        {"data before code", "", R"({"data":"tid-45","code":0})", "local"},
        {"empty data", "", R"({"code":0,"data":""})", "local"},
        {"server error page", ",status=500", nullptr, "local"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string id = TestId("tid");
        if (c.reply) {
            ASSERT_TRUE(ScriptReply(id, "/api/v1/prodweb/trk", c.reply));
        }
        ServerMgr server("id=" + id + c.faults);
        CapturedLog log;

        std::string trackId = WideToUtf8(server.mgr.RequestTrackId());

        std::vector<JournalEntry> requests = Requests(id, "/api/v1/prodweb/trk");
        // One request is expected in the failing cases too: the local id is made without asking
        // the server a second time.
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].target, "/x/id=" + id + c.faults + "/api/v1/prodweb/trk?pid=5101&os=Windows");
        EXPECT_EQ(requests[0].version, "HTTP/1.0");
        EXPECT_EQ(requests[0].headers, PlainHeaders());
        EXPECT_TRUE(log.Contains("[INFO] get tid: https://localhost:"));
        EXPECT_TRUE(log.Contains("[INFO] response tid: "));
        bool local = std::string(c.pattern) == "local";
        // A local id has the form 5101_digits_digits and starts with the product id. The scripted
        // ids are used as patterns directly, which works because they contain no character with a
        // special meaning in a regex.
        EXPECT_TRUE(std::regex_match(trackId, std::regex(local ? R"(5101_\d+_\d+)" : c.pattern))) << trackId;
        // The check works in both directions: the message must appear for a local id and must be
        // absent when the server's id was taken.
        EXPECT_EQ(log.Contains("[INFO] generate local tid: pid=[5101], timestamp=["), local);
    }
}

}  // namespace
