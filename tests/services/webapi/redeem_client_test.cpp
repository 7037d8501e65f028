// The redeem client against the substitute: its own token request on the
// primary host only, the common headers, the offer kept across queries, and
// the apply.
#include "services/webapi/redeem_client.h"

#include <gtest/gtest.h>

#include "tests/services/support/web_services.h"

using testsupport::ApiHostsScope;
using testsupport::ApiJournal;
using testsupport::CapturedLog;
using testsupport::JournalEntry;
using testsupport::ScriptReply;
using testsupport::TestId;

namespace {

const char kRecovery[] = "/v1/product/downloader/recovery";

// Keeps the order in which the lines arrived, so comparing the result with a vector checks order
// as well as content. Lines outside these three prefixes, such as Host, are dropped. The prefixes
// are case-sensitive.
std::vector<std::string> ClientHeaders(const JournalEntry& entry) {
    std::vector<std::string> kept;
    for (const std::string& h : entry.headers)
        if (h.compare(0, 2, "X-") == 0 || h.compare(0, 13, "Content-Type:") == 0 ||
            h.compare(0, 14, "Authorization:") == 0)
            kept.push_back(h);
    return kept;
}

TEST(CRedeemClient, QuerySendsTokenAndCommonHeadersWithTheDefaultProductVersion) {
    std::string id = TestId("rq");
    ApiHostsScope hosts("id=" + id, "id=" + id);
    CRedeemClient client;

    EXPECT_TRUE(client.QueryRedeem(1234, "", "{sign}", "2.0.0.1"));

    EXPECT_EQ(client.GetProductVersion(), "4.0.5.0");
    std::vector<JournalEntry> token = ApiJournal(id, "https_primary", "/v3/user/client/token");
    std::vector<JournalEntry> query = ApiJournal(id, "https_primary", kRecovery);
    ASSERT_EQ(token.size(), 1u);
    ASSERT_EQ(query.size(), 1u);
    std::vector<std::string> common = {"X-Client-Sn: {sign}", "X-Client-Type: 1",
                                       "X-App-Key: e80p7x78p3p5d29j68h8o44e.gafl", "X-Prod-Id: 1234",
                                       "X-Lang: en-us", "X-Prod-Ver: 4.0.5.0"};
    // The token request carries Content-Type ahead of the common lines; the GET further down has
    // Authorization in that place instead.
    std::vector<std::string> tokenHeaders = {"Content-Type: application/json"};
    tokenHeaders.insert(tokenHeaders.end(), common.begin(), common.end());
    EXPECT_EQ(ClientHeaders(token[0]), tokenHeaders);
    EXPECT_EQ(token[0].body,
              "{\"grant_type\":\"client_credentials\",\"app_secret\":\"Vw7kLq2RnTz9bXe4HcY1uJm6PdGs3fAo8N\"}");

    EXPECT_EQ(query[0].method, "GET");
    EXPECT_EQ(query[0].version, "HTTP/1.0");
    // Searched for rather than compared whole, so a path prefix from the base URL does not matter.
    EXPECT_NE(query[0].target.find(std::string(kRecovery) + "?version=2.0.0.1"), std::string::npos);
    EXPECT_TRUE(query[0].HasNote("auth=ok"));
    std::vector<std::string> queryHeaders = ClientHeaders(query[0]);
    ASSERT_FALSE(queryHeaders.empty());
    // The token differs from run to run, so only the 22 characters up to it are compared. The
    // remaining lines must equal the common ones, and the fatal check above keeps begin() + 1
    // within the vector.
    EXPECT_EQ(queryHeaders[0].compare(0, 22, "Authorization: Bearer "), 0);
    EXPECT_EQ(std::vector<std::string>(queryHeaders.begin() + 1, queryHeaders.end()), common);
    // The substitute's offer: an id beyond the exact range of a double.
    EXPECT_EQ(client.GetOfferId(), 9007199254740993LL);
    EXPECT_EQ(client.GetOfferType(), 2);
    EXPECT_EQ(client.GetTipsTitle(), "Welcome back");
}

TEST(CRedeemClient, NeverUsesTheFallbackHost) {
    std::string id = TestId("rf");
    // Only the primary is told to answer with code 5. The fallback is left sound, so a client that
    // turned to it would get a good reply and both results below would change.
    ApiHostsScope hosts("id=" + id + ",code=5", "id=" + id);
    CapturedLog log;
    CRedeemClient client;

    EXPECT_FALSE(client.QueryRedeem(1, "1.0", "s", "2.0"));
    EXPECT_EQ(client.ApplyRedeem("a@b.example"), 5);

    // Four requests also show that a failed token request does not stop the query or the apply,
    // and that the apply asks for a token again.
    EXPECT_EQ(ApiJournal(id, "https_primary").size(), 4u);  // two tokens, the query, the apply
    EXPECT_TRUE(ApiJournal(id, "https_fallback").empty());
    EXPECT_TRUE(log.Contains("[ERROR] query retention strategy failed! err=[5].")) << log.Text();
}

// One client through a run of replies: what each step leaves in the offer.
struct QueryStep {
    const char* reply;  // scripted query reply; "" for no reply at all
    bool result;
    const char* errorLine;  // expected error line, or "" for none
    // The offer fields hold what the client reports after the step, including values carried over
    // from earlier steps, not just what this reply contains.
    int64_t offerId;
    int offerType;
    const char* tipsTitle;
};

// The rows build on each other, so their order matters. The first sets 41, 3 and "T1"; the id-only
// row changes 41 to 42, and the rows after it expect 42 even when their own query fails. A row
// that is moved or inserted needs its expected values worked out again.
TEST(CRedeemClient, QueryKeepsThePreviousOfferWhereTheReplySaysNothing) {
    const QueryStep steps[] = {
        {R"({"code":0,"data":{"id":41,"type":3,"tips":{"title":"T1","content":"C1"}}})", true, "", 41, 3, "T1"},
        // data null: no offer, and no error line.
        {R"({"code":0,"data":null})", false, "", 41, 3, "T1"},
        // no data at all: success, nothing changed.
        {R"({"code":0})", true, "", 41, 3, "T1"},
        // only the id: type and tips stay.
        {R"({"code":0,"data":{"id":42}})", true, "", 42, 3, "T1"},
        // tips null: the tips stay.
        {R"({"code":0,"data":{"type":4,"tips":null}})", true, "", 42, 4, "T1"},
        {R"({"code":7,"msg":"no offer"})", false, "[ERROR] query retention strategy failed! err=[7].", 42, 4, "T1"},
        {"", false, "[ERROR] query retention strategy failed! err=[-1].", 42, 4, "T1"},
    };
    // Created outside the loop because the kept offer lives in this object; a new client for each
    // step would have nothing to carry over.
    CRedeemClient client;
    for (size_t i = 0; i < sizeof(steps) / sizeof(steps[0]); ++i) {
        const QueryStep& s = steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        // A new id for each step keeps its scripted reply and journal entries apart from those of
        // the other steps.
        std::string id = TestId("rs");
        std::string primary = "id=" + id;
        if (*s.reply) {
            // The script covers the recovery path only, so the token request before the query
            // still gets the substitute's ordinary reply.
            ASSERT_TRUE(ScriptReply(id, kRecovery, s.reply));
        } else {
            // An empty table entry means no reply at all, which the client reports as -1, unlike a
            // reply that carries an error code of its own.
            primary += ",empty";
        }
        ApiHostsScope hosts(primary, "id=" + id);
        CapturedLog log;

        EXPECT_EQ(client.QueryRedeem(9, "5.1", "s", "2.0"), s.result);

        EXPECT_EQ(client.GetOfferId(), s.offerId);
        EXPECT_EQ(client.GetOfferType(), s.offerType);
        EXPECT_EQ(client.GetTipsTitle(), s.tipsTitle);
        // Not a table column, because only the first reply brings a content and every later step
        // has to leave it alone.
        EXPECT_EQ(client.GetTipsContent(), "C1");
        if (*s.errorLine) {
            EXPECT_TRUE(log.Contains(s.errorLine)) << log.Text();
        } else {
            EXPECT_FALSE(log.Contains("[ERROR]")) << log.Text();
        }
    }
}

TEST(CRedeemClient, ApplyPostsTheEmailForTheKnownOffer) {
    std::string id = TestId("ra");
    ApiHostsScope hosts("id=" + id, "id=" + id);
    CapturedLog log;
    CRedeemClient client;
    // The apply path contains the offer id, so the query has to succeed first; the fatal check
    // ends the test if it does not.
    ASSERT_TRUE(client.QueryRedeem(9, "5.1", "s", "2.0"));

    EXPECT_EQ(client.ApplyRedeem("ann@example.org"), 0);

    // The id must reach the path digit for digit. Passed through a double, 9007199254740993 would
    // become 9007199254740992 and no entry would match.
    std::vector<JournalEntry> apply = ApiJournal(id, "https_primary", std::string(kRecovery) + "/9007199254740993/apply");
    ASSERT_EQ(apply.size(), 1u);
    EXPECT_EQ(apply[0].method, "POST");
    EXPECT_EQ(apply[0].body, R"({"email":"ann@example.org"})");
    EXPECT_TRUE(apply[0].HasNote("auth=ok"));
    std::vector<std::string> headers = ClientHeaders(apply[0]);
    // Fatal, since the next line reads headers[1].
    ASSERT_GE(headers.size(), 2u);
    EXPECT_EQ(headers[1], "Content-Type: application/json");
    EXPECT_TRUE(log.Contains("[INFO] apply auth success."));
}

TEST(CRedeemClient, ApplyFailuresReturnTheCodeAndLogTheMessage) {
    std::string id = TestId("re");
    {
        ApiHostsScope hosts("id=" + id, "id=" + id);
        CapturedLog log;
        CRedeemClient client;  // no offer was ever received: id 0
        // The client does not hold back a malformed address: the journal check below finds the
        // request, posted under offer id 0.
        EXPECT_EQ(client.ApplyRedeem("no-at-sign"), 10022);
        EXPECT_TRUE(log.Contains("[ERROR] apply auth failed! err=[10022][invalid email].")) << log.Text();
        EXPECT_EQ(ApiJournal(id, "https_primary", std::string(kRecovery) + "/0/apply").size(), 1u);
    }
    {
        // Without a reply there is neither a code nor a message, hence -1 and an empty second pair
        // of brackets in the log line.
        ApiHostsScope hosts("id=" + id + ",empty", "id=" + id);
        CapturedLog log;
        CRedeemClient client;
        EXPECT_EQ(client.ApplyRedeem("ann@example.org"), -1);
        EXPECT_TRUE(log.Contains("[ERROR] apply auth failed! err=[-1][].")) << log.Text();
    }
}

}  // namespace
