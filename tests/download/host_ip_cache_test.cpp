// The host-address cache against the local test server: addresses from the
// system resolver or DNS-over-HTTPS, the size probe of every address with
// the majority rule (the server answers a size per loopback address), and
// the download's own address table.
#include "download/host_ip_cache.h"

#include "tests/download/downloader_probe.h"
#include "tests/support/local_server.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

using dlprobe::CapturedLog;
using dlprobe::ProbeDownloader;
using dlprobe::RecordingObserver;
using ns_FYR::CHostIpCache;
using testsupport::Escape;
using testsupport::LocalServer;
using testsupport::ScratchDir;
using testsupport::UniqueToken;

namespace {

using Texts = std::vector<std::string>;

const LocalServer& Server() { return LocalServer::Get(); }

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

size_t AppendBody(char* data, size_t size, size_t count, void* body)
{
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

// The port that 127.0.0.1 to 127.0.0.12 all serve (started on first use).
int MultiHostPort()
{
    static int port = 0;
    if (port == 0) {
        CURL* curl = curl_easy_init();
        std::string body;
        const std::string url =
            "http://127.0.0.1:" + std::to_string(Server().Port("http")) + "/_ctl/multihost?count=12";
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        long status = 0;
        if (curl_easy_perform(curl) == CURLE_OK) {
            curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        }
        curl_easy_cleanup(curl);
        port = status == 200 ? atoi(body.c_str()) : 0;
    }
    return port;
}

// A host name of its own that only the DNS-over-HTTPS resolver knows.
std::string DohOnlyHost(const std::string& label, const Texts& addresses)
{
    const std::string host = UniqueToken(label) + ".ixo.test";
    std::string list;
    for (const auto& address : addresses) {
        list += (list.empty() ? "" : ",") + address;
    }
    EXPECT_TRUE(Server().Control("/_ctl/doh?name=" + Escape(host) + "&doh1=" + Escape("list:" + list) +
                                 "&doh2=refuse"));
    return host;
}

Texts Loopbacks(int count)
{
    Texts addresses;
    for (int k = 1; k <= count; ++k) {
        addresses.push_back("127.0.0." + std::to_string(k));
    }
    return addresses;
}

// The address each request of the token reached.
std::set<std::string> ProbedAddresses(const std::string& token)
{
    std::set<std::string> addresses;
    for (const auto& entry : Server().Journal(token)) {
        addresses.insert(entry.local.substr(0, entry.local.find(':')));
    }
    return addresses;
}

} // namespace

TEST(HostIpCacheTest, SplitsUrlsIntoSchemeHostAndPath)
{
    struct Case {
        const wchar_t* url;
        bool ok;
        const wchar_t* scheme;
        const wchar_t* host;
        const wchar_t* path;
    } cases[] = {
        {L"https://cdn.example/a/b.exe?x=1", true, L"https", L"cdn.example", L"/a/b.exe?x=1"},
        {L"http://cdn.example:8080", true, L"http", L"cdn.example:8080", L""},
        {L"cdn.example/a.exe", false, L"", L"", L""},
    };
    for (const Case& c : cases) {
        std::wstring scheme, host, path;
        EXPECT_EQ(CHostIpCache::SplitUrl(c.url, &scheme, &host, &path), c.ok);
        if (c.ok) {
            EXPECT_EQ(scheme, c.scheme);
            EXPECT_EQ(host, c.host);
            EXPECT_EQ(path, c.path);
        }
    }
}

// Every address is asked for the size; the size most addresses report wins
// (the smaller one on a tie) and the addresses that disagree are dropped.
TEST(HostIpCacheTest, KeepsTheAddressesThatAgreeWithTheMajoritySize)
{
    const int port = MultiHostPort();
    ASSERT_NE(port, 0) << "the test server's shared-port listeners did not start";
    struct Case {
        const char* sizes; // per address 127.0.0.1, .2, ...; an address without one answers 404
        int addresses;
        int64_t size; // agreed; 0 when none
        Texts kept;
        int probed;
    } cases[] = {
        {"100,100,99", 3, 100, Loopbacks(2), 3},
        {"99,100", 2, 99, Loopbacks(1), 2},
        // Ten agreeing addresses are enough: the last two are not asked, and go.
        {"100,100,100,100,100,100,100,100,100,100,100,100", 12, 100, Loopbacks(10), 10},
        // No address gives a size: all stay, and no size is known.
        {"", 3, 0, Loopbacks(3), 3},
    };
    for (const Case& c : cases) {
        const std::string token = UniqueToken("majority");
        const std::string host = DohOnlyHost("majority", Loopbacks(c.addresses));
        const std::string url = "http://" + host + ":" + std::to_string(port) + "/dl/bylocal/" + token +
                                "?sizes=" + c.sizes;
        CHostIpCache* cache = CHostIpCache::GetInstance();
        ASSERT_TRUE(cache->InitHost(Wide(url))) << c.sizes;
        EXPECT_EQ(cache->GetSize(Wide(url)), c.size) << c.sizes;
        Texts kept;
        EXPECT_TRUE(cache->GetHostAddressList(host, &kept));
        EXPECT_EQ(kept, c.kept) << c.sizes;
        EXPECT_EQ(ProbedAddresses(token).size(), static_cast<size_t>(c.probed)) << c.sizes;

        // Known now: asked again, nothing is probed.
        const size_t requests = Server().Journal(token).size();
        EXPECT_TRUE(cache->HasHost(Wide(url)));
        ASSERT_TRUE(cache->InitHost(Wide(url)));
        EXPECT_EQ(Server().Journal(token).size(), requests);
    }
}

TEST(HostIpCacheTest, TakesTheAddressesOfDnsOverHttpsWhenTheSystemResolverHasNone)
{
    ScratchDir dir;
    CapturedLog log(dir);
    const int port = MultiHostPort();
    ASSERT_NE(port, 0);
    // 127.0.1.1 serves nothing: its probe fails, and it stays all the same.
    const std::string host = DohOnlyHost("doh", {"127.0.0.2", "127.0.1.1"});
    const std::string url = "http://" + host + ":" + std::to_string(port) + "/dl/bylocal/" + UniqueToken("doh");
    CHostIpCache* cache = CHostIpCache::GetInstance();
    ASSERT_TRUE(cache->InitHost(Wide(url)));
    std::string name;
    std::string text;
    ASSERT_TRUE(cache->GetHostAddresses(Wide(url), &name, &text));
    EXPECT_EQ(name, host);
    // Ordered as the addresses' 32-bit values read on this machine: the last octet weighs most.
    EXPECT_EQ(text, "127.0.1.1,127.0.0.2");
    EXPECT_EQ(log.Count("[INFO] query httpdns, host=[" + host + "], ip count=[2]."), 1u);

    // The system resolver's answer comes first when it has one.
    const std::string token = UniqueToken("id=sys");
    const std::string local = "http://localhost:" + std::to_string(Server().Port("http")) + "/x/" + token + "/bytes/777";
    ASSERT_TRUE(cache->InitHost(Wide(local)));
    Texts addresses;
    ASSERT_TRUE(cache->GetHostAddressList("localhost", &addresses));
    EXPECT_EQ(addresses, Texts{"127.0.0.1"});
    EXPECT_EQ(cache->GetSize(Wide(local)), 777);

    // Bad input: nothing to resolve.
    EXPECT_FALSE(cache->InitHost(L""));
    EXPECT_FALSE(cache->InitHost(L"no scheme here"));
    EXPECT_FALSE(cache->GetHostAddressList("never-asked.ixo.test", &addresses));
    EXPECT_TRUE(addresses.empty());
}

// A cancel ends the size probe of an address that accepts the connection and
// never answers: the request under way is aborted (curl code 42) instead of
// sitting out its time limit (code 28), no further request starts, and the
// host is left unknown for the next caller.
TEST(HostIpCacheTest, ACancelEndsTheProbeOfAnAddressThatNeverAnswers)
{
    ScratchDir dir;
    CapturedLog log(dir);
    dlprobe::SilentServer silent;
    const std::string silentUrl = silent.Url();  // http://127.0.0.1:<port>/package.bin
    const size_t portAt = silentUrl.rfind(':') + 1;
    const std::string port = silentUrl.substr(portAt, silentUrl.find('/', portAt) - portAt);
    const std::string host = DohOnlyHost("cancel", {"127.0.0.1"});
    const std::wstring url = Wide("http://" + host + ":" + port + "/package.bin");

    std::atomic<bool> cancel{false};
    std::atomic<bool> connected{false};
    std::thread canceller([&] {
        // The cancel comes once the probe's request is under way.
        connected = silent.WaitForConnection(60000);
        cancel.store(true);
    });
    CHostIpCache* cache = CHostIpCache::GetInstance();
    EXPECT_FALSE(cache->InitHost(url, &cancel));
    canceller.join();
    ASSERT_TRUE(connected) << "the probe did not connect to the silent address within 60 s";

    EXPECT_EQ(log.Count("[ERROR] curl request, curl easy perform failed, code=[42]."), 1u) << log.Text();
    EXPECT_EQ(log.Count("code=[28]"), 0u) << log.Text();
    EXPECT_EQ(log.Count("[INFO] init host cancelled, host=[" + host + "]."), 1u) << log.Text();
    EXPECT_FALSE(cache->HasHost(url));
}

TEST(DownloaderHostTest, PickAddressTakesTheLeastUsedFirstInTextOrder)
{
    RecordingObserver observer;
    ProbeDownloader downloader(&observer);
    EXPECT_EQ(downloader.PickAddress(), "");
    EXPECT_FALSE(downloader.SetAddressList({}));

    downloader.m_addresses = {{"10.0.0.1", 2}, {"10.0.0.2", 1}, {"10.0.0.3", 1}};
    EXPECT_EQ(downloader.PickAddress(), "10.0.0.2");
    EXPECT_EQ(downloader.m_addresses["10.0.0.2"], 2);
    EXPECT_EQ(downloader.PickAddress(), "10.0.0.3");
    EXPECT_EQ(downloader.PickAddress(), "10.0.0.1");

    ASSERT_TRUE(downloader.SetAddressList({"10.0.0.9", "10.0.0.8"}));
    EXPECT_EQ(downloader.m_addresses, (std::map<std::string, int>{{"10.0.0.8", 0}, {"10.0.0.9", 0}}));
}

// A download learns the host's addresses and agreed size once; asked to
// flush, it forgets the cache, reports it, and examines the host again.
TEST(DownloaderHostTest, InitHostFillsTheTableAndReportsTheAddresses)
{
    const int port = MultiHostPort();
    ASSERT_NE(port, 0);
    const std::string token = UniqueToken("dlhost");
    const std::string host = DohOnlyHost("dlhost", Loopbacks(3));
    const std::string url = "http://" + host + ":" + std::to_string(port) + "/dl/bylocal/" + token +
                            "?sizes=5000,5000,5000";

    RecordingObserver observer;
    ProbeDownloader downloader(&observer);
    ASSERT_TRUE(downloader.InitHost(url, false));
    EXPECT_EQ(downloader.m_totalSize.load(), 5000);
    EXPECT_EQ(downloader.m_addresses.size(), 3u);
    auto reports = observer.OfType(ns_FYR::TASK_EVT_QUERY_DNS);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].text, host + ":127.0.0.1,127.0.0.2,127.0.0.3");
    EXPECT_EQ(Server().Journal(token).size(), 3u);

    RecordingObserver second;
    ProbeDownloader again(&second);
    again.m_status = 22;
    ASSERT_TRUE(again.InitHost(url, true));
    const auto cleared = second.OfType(ns_FYR::TASK_EVT_CLEAR_DNS_CACHE);
    ASSERT_EQ(cleared.size(), 1u);
    EXPECT_EQ(second.OfType(ns_FYR::TASK_EVT_QUERY_DNS).size(), 1u);
    EXPECT_EQ(Server().Journal(token).size(), 6u);

    RecordingObserver third;
    ProbeDownloader unknown(&third);
    EXPECT_FALSE(unknown.InitHost("http://" + DohOnlyHost("none", {}) + "/p.exe", false));
    EXPECT_TRUE(unknown.m_addresses.empty());
}
