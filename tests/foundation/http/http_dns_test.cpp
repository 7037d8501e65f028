/*
 * Runs the HTTP DNS lookup against two test resolvers, doh1 and doh2, on the local server.
 * SetAnswers tells the server what each resolver replies for a host name, the query is made, and
 * the journal shows which resolver was asked and with what. Answers must be set before the query,
 * and both answers and journal entries are found by host name, so most cases make a name of their
 * own. The last test changes the resolver addresses that the other tests rely on and puts them
 * back.
 */
#include "foundation/http/http_dns.h"
#include "foundation/http/http_dns_config.h"

#include "tests/support/local_server.h"

#include <gtest/gtest.h>

using testsupport::Escape;
using testsupport::JournalEntry;
using testsupport::LocalServer;
using testsupport::UniqueToken;

namespace {

const LocalServer& DnsServer() { return LocalServer::Get(); }

// A host name of its own for each query, so its journal entries are its own.
std::string UniqueHost(const std::string& label) { return UniqueToken(label) + ".ixo.test"; }

void SetAnswers(const std::string& host, const std::string& resolver1, const std::string& resolver2) {
    // Answers are escaped because they may hold quotes, brackets or a line end, which cannot stand
    // in a URL. A failed ASSERT ends only this helper; the calling test goes on with the failure
    // recorded.
    ASSERT_TRUE(DnsServer().Control("/_ctl/doh?name=" + Escape(host) + "&doh1=" + Escape(resolver1) +
                                 "&doh2=" + Escape(resolver2)));
}

size_t RequestsTo(const std::string& listener, const std::string& host) {
    // The "&" on both sides matches the name as a whole parameter, so a host that merely contains
    // this one is not counted.
    return DnsServer().Journal("&name=" + host + "&", listener).size();
}

}  // namespace

TEST(QueryHttpDns, SignsTheQueryWithTheAccountAndTheTimeStamp) {
    // The key expected below is computed from the test account, so it cannot match under another
    // one.
    if (GetHttpDnsAccount().accountId != "ixo-test-account")
        GTEST_SKIP() << "the build names a real resolver account";
    const std::string host = "fixed-key.ixo.test";
    SetAnswers(host, "list:10.1.2.3", "list:10.9.9.9");
    std::vector<std::string> addresses;
    // A fixed time stamp makes the signature repeatable, so the whole request target can be
    // compared as text.
    ASSERT_TRUE(QueryHttpDnsAt(host, 1700000000, addresses));
    EXPECT_EQ(addresses, std::vector<std::string>{"10.1.2.3"});

    std::vector<JournalEntry> journal = DnsServer().Journal("&name=" + host + "&ts=1700000000&", "doh1");
    ASSERT_FALSE(journal.empty());
    // Host and time are fixed here, so the journal may hold earlier matches from the same server;
    // the last entry is the one to check.
    const JournalEntry& request = journal.back();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.version, "HTTP/1.0");
    EXPECT_EQ(request.target,
              "/resolve?type=1&short=1&uid=ixo-test-account&ak=ixo-test-access-key&name=fixed-key.ixo.test"
              "&ts=1700000000&key=34b8c060122c359d7249fd3eef015f4cdc47d3883f1d56b69b42b986cf49046b");
    EXPECT_TRUE(request.HasNote("key=ok"));
}

TEST(QueryHttpDns, TheCurrentTimeSignsAQueryTheResolverAccepts) {
    std::string host = UniqueHost("now");
    // Resolver 2 refuses, so the address can only have come from resolver 1.
    SetAnswers(host, "list:10.0.0.7", "refuse");
    std::vector<std::string> addresses;
    ASSERT_TRUE(QueryHttpDns(host, addresses));
    EXPECT_EQ(addresses, std::vector<std::string>{"10.0.0.7"});
    std::vector<JournalEntry> journal = DnsServer().Journal("&name=" + host + "&", "doh1");
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_TRUE(journal[0].HasNote("key=ok"));
}

TEST(QueryHttpDns, KeepsOnlyDottedIPv4AddressesAndAsksResolver2OnlyWhenResolver1Fails) {
    using Addresses = std::vector<std::string>;
    struct Case {
        const char* resolver1;
        const char* resolver2;
        Addresses expected;
        // 0 when resolver 1 sends any body, even garbage or an empty list, since that counts as
        // its answer. 1 when it refuses or its body is empty.
        size_t requestsToResolver2;
    } cases[] = {
        {"raw:[\"10.0.0.1\", \"10.0.0.2\"]", "list:10.9.9.9", {"10.0.0.1", "10.0.0.2"}, 0},
        {"raw:[\"10.0.0.1\",\"10.0.0.2\"]\n", "list:10.9.9.9", {"10.0.0.1", "10.0.0.2"}, 0},
        {"raw:[\"10.0.0.1\", \"::1\", \"300.1.1.1\", \"\", \"x\", \"a.b.c.d\", 10.0.0.3, \"010.0.0.4\", \"10.0.0.5\"]",
         "list:10.9.9.9", {"10.0.0.1", "10.0.0.5"}, 0},
        {"empty-list", "list:10.9.9.9", {}, 0},
        {"garbage", "list:10.9.9.9", {}, 0},
        {"raw:[", "list:10.9.9.9", {}, 0},
        {"empty-body", "list:10.9.9.9", {"10.9.9.9"}, 1},
        {"refuse", "list:10.9.9.9", {"10.9.9.9"}, 1},
        {"refuse", "empty-list", {}, 1},
        {"refuse", "refuse", {}, 1},
    };
    for (const Case& c : cases) {
        std::string host = UniqueHost("parse");
        SetAnswers(host, c.resolver1, c.resolver2);
        std::vector<std::string> addresses;
        EXPECT_EQ(QueryHttpDns(host, addresses), !c.expected.empty()) << c.resolver1;
        EXPECT_EQ(addresses, c.expected) << c.resolver1 << " / " << c.resolver2;
        EXPECT_EQ(RequestsTo("doh1", host), 1u) << c.resolver1;
        EXPECT_EQ(RequestsTo("doh2", host), c.requestsToResolver2) << c.resolver1 << " / " << c.resolver2;
    }
}

TEST(QueryHttpDns, AppendsToWhatTheCallerAlreadyHas) {
    std::string host = UniqueHost("append");
    SetAnswers(host, "empty-list", "empty-list");
    std::vector<std::string> addresses = {"10.5.5.5"};
    // The result tells whether the list holds anything after the call, so the caller's earlier
    // address makes it true although resolver 1 answered with an empty list.
    EXPECT_TRUE(QueryHttpDns(host, addresses));
    EXPECT_EQ(addresses, std::vector<std::string>{"10.5.5.5"});

    SetAnswers(host, "list:10.0.0.1", "empty-list");
    EXPECT_TRUE(QueryHttpDns(host, addresses));
    EXPECT_EQ(addresses, (std::vector<std::string>{"10.5.5.5", "10.0.0.1"}));
}

TEST(QueryHttpDns, AHostNameThatIsNotPlainIsNeverSent) {
    // These names cannot be looked up in the journal one by one, so all resolver requests are
    // counted before and after.
    size_t before = DnsServer().Journal("/resolve?").size();
    // Put into the query unescaped, "&name=b.test" would add a second name and "#x" would cut off
    // the time stamp and key that follow the name.
    for (const char* host : {"", "a.test&name=b.test", "a b.test", "a.test#x", "\xc3\xa9.test"}) {
        std::vector<std::string> addresses;
        EXPECT_FALSE(QueryHttpDns(host, addresses)) << host;
        EXPECT_TRUE(addresses.empty());
    }
    EXPECT_EQ(DnsServer().Journal("/resolve?").size(), before);
}

TEST(QueryHttpDns, Resolver1TimingOutMakesExactlyOneRequestToResolver2) {
    std::string host = UniqueHost("hang");
    // Resolver 1 never answers, so this test lasts at least as long as the time-out of that query.
    SetAnswers(host, "hang", "list:10.4.4.4");
    std::vector<std::string> addresses;
    EXPECT_TRUE(QueryHttpDns(host, addresses));
    EXPECT_EQ(addresses, std::vector<std::string>{"10.4.4.4"});
    // A time-out is not tried again on resolver 1; the query moves on at once.
    EXPECT_EQ(RequestsTo("doh1", host), 1u);
    EXPECT_EQ(RequestsTo("doh2", host), 1u);
}

// The resolvers are addressed by IP: one whose certificate does not name its
// address, or does not chain to the trusted CA, is treated as failing, and the
// signed query never reaches it.
TEST(QueryHttpDns, AResolverThatCannotProveItsAddressNeverReceivesTheQuery) {
    // The addresses set in the loop stay in force for later queries, so they are saved here. The
    // loop uses EXPECT, not ASSERT, so that a failed check cannot leave the test before they are
    // restored.
    const std::string saved1 = GetHttpDnsResolver1(), saved2 = GetHttpDnsResolver2();
    for (const char* listener : {"doh_other_address", "doh_other_ca", "https"}) {
        SetHttpDnsResolvers("https://127.0.0.1:" + std::to_string(DnsServer().Port(listener)), saved2);
        std::string host = UniqueHost("proof");
        SetAnswers(host, "list:10.0.0.1", "list:10.6.6.6");
        std::vector<std::string> addresses;
        EXPECT_TRUE(QueryHttpDns(host, addresses)) << listener;
        EXPECT_EQ(addresses, std::vector<std::string>{"10.6.6.6"}) << listener;
        // A failed certificate check ends the TLS handshake, before the HTTP request with its name
        // and key would be sent.
        EXPECT_EQ(RequestsTo(listener, host), 0u) << listener;
        EXPECT_EQ(RequestsTo("doh2", host), 1u) << listener;
    }
    SetHttpDnsResolvers(saved1, saved2);
}
