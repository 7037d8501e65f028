// The shared web-API client against the substitute: the fallback rule and the
// client-credentials token.
#include "services/webapi/web_api.h"

#include <gtest/gtest.h>

#include "tests/services/support/web_services.h"

using testsupport::ApiHostsScope;
using testsupport::ApiJournal;
using testsupport::CapturedLog;
using testsupport::JournalEntry;
using testsupport::ScriptReply;
using testsupport::TestId;

namespace {

// Serves both as the body handed to PostWebApi and as the text expected from GetClientToken. It is
// compared byte for byte, so member order and the lack of spaces count.
const char kTokenBody[] =
    "{\"grant_type\":\"client_credentials\",\"app_secret\":\"Vw7kLq2RnTz9bXe4HcY1uJm6PdGs3fAo8N\"}";

// The colon is part of the comparison, so removing "Host" drops "Host: a" but keeps a line such as
// "Host-Id: a". The match is case-sensitive.
std::vector<std::string> HeadersWithout(const JournalEntry& entry, const std::string& name) {
    std::vector<std::string> kept;
    for (const std::string& h : entry.headers)
        if (h.compare(0, name.size() + 1, name + ":") != 0) kept.push_back(h);
    return kept;
}

// The header lines the client chose (not those libcurl adds), in order.
std::vector<std::string> ApiClientHeaders(const JournalEntry& entry) {
    std::vector<std::string> kept;
    for (const std::string& h : entry.headers)
        if (h.compare(0, 2, "X-") == 0 || h.compare(0, 13, "Content-Type:") == 0 ||
            h.compare(0, 14, "Authorization:") == 0)
            kept.push_back(h);
    return kept;
}

struct FallbackCase {
    // Becomes the last part of the test name, where GoogleTest accepts only letters, digits and
    // underscores, and it must be unique within the suite.
    const char* name;
    const char* primaryFault;   // "" for a sound primary
    const char* fallbackFault;  // "" for a sound fallback
    bool expectFallback;
    // When both hosts fail this is the fallback's code: 1001 from the primary and 1002 from the
    // fallback give 1002.
    int expectedCode;  // of the returned reply
};

class PostWebApiFallback : public ::testing::TestWithParam<FallbackCase> {};

TEST_P(PostWebApiFallback, TriesTheFallbackOnceWithTheSameRequest) {
    const FallbackCase& c = GetParam();
    std::string id = TestId("fb");
    // An empty fault leaves just "id=<id>"; "code=1001" gives "id=<id>,code=1001". Both hosts
    // share the id, and the journals are told apart by listener.
    std::string primaryFaults = "id=" + id + (*c.primaryFault ? std::string(",") + c.primaryFault : "");
    std::string fallbackFaults = "id=" + id + (*c.fallbackFault ? std::string(",") + c.fallbackFault : "");
    ApiHostsScope hosts(primaryFaults, fallbackFaults);
    // X-Test-Case is a header made up for this test. Finding it on both hosts shows that the
    // caller's lines are passed on as given, not rebuilt from a fixed set.
    std::vector<std::string> headers = {"X-Client-Type: 1", "Content-Type: application/json",
                                        std::string("X-App-Key: ") + kWebApiAppKey, "X-Test-Case: " + id};

    std::string reply = PostWebApi(kWebApiTokenPath, headers, kTokenBody);

    EXPECT_EQ(GetReplyCode(reply), c.expectedCode) << reply;
    std::vector<JournalEntry> primary = ApiJournal(id, "https_primary");
    std::vector<JournalEntry> fallback = ApiJournal(id, "https_fallback");
    ASSERT_EQ(primary.size(), 1u);
    EXPECT_EQ(primary[0].version, "HTTP/1.0");
    EXPECT_EQ(primary[0].body, kTokenBody);
    // Has to return here, because the checks below read fallback[0], which does not exist when the
    // primary's reply was accepted.
    if (!c.expectFallback) {
        EXPECT_TRUE(fallback.empty());
        return;
    }
    ASSERT_EQ(fallback.size(), 1u);
    EXPECT_EQ(fallback[0].method, "POST");
    // Cuts off whatever the base URL puts before "/v3/", so that only the API path is compared.
    EXPECT_EQ(fallback[0].target.substr(fallback[0].target.find("/v3/")), kWebApiTokenPath);
    // Host names the server and so has to differ. All other lines, including those libcurl adds,
    // must match in content and order.
    EXPECT_EQ(HeadersWithout(fallback[0], "Host"), HeadersWithout(primary[0], "Host"));
    EXPECT_EQ(fallback[0].bodyMd5, primary[0].bodyMd5);
}

// The fallback is tried for a non-zero code, for an HTML page with status 502 and for no reply at
// all. Code 0 from the primary is the one case that ends after a single request.
INSTANTIATE_TEST_SUITE_P(
    Replies, PostWebApiFallback,
    ::testing::Values(FallbackCase{"code0", "", "", false, 0},
                      FallbackCase{"nonzero", "code=1001", "", true, 0},
                      FallbackCase{"html", "status=502", "", true, 0},
                      FallbackCase{"noreply", "empty", "", true, 0},
                      // The fallback's reply is returned as it is, and nothing is tried a third time.
                      FallbackCase{"bothfail", "code=1001", "code=1002", true, 1002}),
    [](const ::testing::TestParamInfo<FallbackCase>& info) { return std::string(info.param.name); });

// The certificate check fails during the TLS handshake, before any HTTP request is sent, so the
// other listener's journal stays empty. The code 0 comes from the fallback, which shows that a
// failed connection is handled like a bad reply.
TEST(PostWebApi, PrimaryWithAnUntrustedCertificateIsAFailureAndNothingReachesIt) {
    std::string id = TestId("ca");
    SetApiHosts(testsupport::ApiBase("https_other_ca", "id=" + id), testsupport::ApiBase("https_fallback", "id=" + id));
    std::string reply = PostWebApi(kWebApiTokenPath, {std::string("X-App-Key: ") + kWebApiAppKey}, kTokenBody);
    // The hosts are process-wide and no scope object restores them here, so they are put back by
    // hand before the checks. Later tests would otherwise keep using the listener with the other
    // certificate.
    SetApiHosts(testsupport::ApiBase("https_primary"), testsupport::ApiBase("https_fallback"));

    EXPECT_EQ(GetReplyCode(reply), 0) << reply;
    EXPECT_TRUE(ApiJournal(id, "https_other_ca").empty());
    EXPECT_EQ(ApiJournal(id, "https_fallback").size(), 1u);
}

TEST(GetClientToken, SendsTheExactHeaderLinesAndBodyAndReturnsTheIssuedToken) {
    std::string id = TestId("tok");
    ApiHostsScope hosts("id=" + id, "id=" + id);
    CapturedLog log;

    // The arguments are product id, client sign and version, while the header lines expected below
    // put the sign before the product id.
    std::string token = GetClientToken("14424", "{0a1b2c3d-0000-4000-8000-00000000000aG}", "1.2.3.4");

    std::vector<JournalEntry> primary = ApiJournal(id, "https_primary");
    ASSERT_EQ(primary.size(), 1u);
    EXPECT_EQ(primary[0].method, "POST");
    std::vector<std::string> expected = {"X-Client-Type: 1",
                                         "Content-Type: application/json",
                                         "X-App-Key: e80p7x78p3p5d29j68h8o44e.gafl",
                                         "X-Client-Sn: {0a1b2c3d-0000-4000-8000-00000000000aG}",
                                         "X-Prod-Id: 14424",
                                         "X-Prod-Ver: 1.2.3.4"};
    EXPECT_EQ(ApiClientHeaders(primary[0]), expected);
    EXPECT_EQ(primary[0].body, kTokenBody);
    EXPECT_TRUE(primary[0].HasNote("token=" + token)) << token;
    // Needed beside the note check: with an empty token that check would only look for "token=".
    EXPECT_FALSE(token.empty());
    EXPECT_TRUE(ApiJournal(id, "https_fallback").empty());
    EXPECT_FALSE(log.Contains("[ERROR]"));
}

struct TokenReplyCase {
    const char* name;
    const char* reply;  // scripted on both hosts; "" for an HTML error page from both
    const char* token;
    // In the cases below the line is expected when the reply has no numeric code 0. A reply with
    // code 0 but no usable token gives an empty token and no error line.
    bool errorLine;
};

class GetClientTokenReplies : public ::testing::TestWithParam<TokenReplyCase> {};

TEST_P(GetClientTokenReplies, TokenAndErrorLineFollowTheReply) {
    const TokenReplyCase& c = GetParam();
    std::string id = TestId("tr");
    // Both hosts get the same faults. If only the primary failed, the fallback would issue a real
    // token and the error path would not be reached.
    std::string faults = "id=" + id + (*c.reply ? "" : ",status=500");
    ApiHostsScope hosts(faults, faults);
    if (*c.reply) {
        // Must be in place before GetClientToken runs, since the reply is fetched inside that
        // call.
        ASSERT_TRUE(ScriptReply(id, kWebApiTokenPath, c.reply));
    }
    CapturedLog log;

    EXPECT_EQ(GetClientToken("77", "sign", "1.1.1"), c.token);

    if (!c.errorLine) {
        EXPECT_FALSE(log.Contains("[ERROR]")) << log.Text();
    } else if (*c.reply) {
        // The whole reply, so that the failure can be read from the log alone.
        EXPECT_TRUE(log.Contains(std::string("[ERROR] get token failed! result=[") + c.reply + "].")) << log.Text();
    } else {
        // Checks only how the page begins, so the test does not depend on the rest of the
        // substitute's HTML.
        EXPECT_TRUE(log.Contains("[ERROR] get token failed! result=[<html>")) << log.Text();
    }
}

// Two rows pin down the types. A numeric access_token of 5 is not converted to "5" but gives an
// empty token without an error line. A code sent as the text "0" counts as a failure, so its token
// "x" is not returned.
INSTANTIATE_TEST_SUITE_P(
    Replies, GetClientTokenReplies,
    ::testing::Values(TokenReplyCase{"token", R"({"code":0,"data":{"access_token":"abc.def"}})", "abc.def", false},
                      TokenReplyCase{"noAccessToken", R"({"code":0,"data":{"expires_in":60}})", "", false},
                      TokenReplyCase{"noData", R"({"code":0})", "", false},
                      TokenReplyCase{"tokenNotAString", R"({"code":0,"data":{"access_token":5}})", "", false},
                      TokenReplyCase{"nonZeroCode", R"({"code":40300,"msg":"app key revoked"})", "", true},
                      TokenReplyCase{"codeAsText", R"({"code":"0","data":{"access_token":"x"}})", "", true},
                      TokenReplyCase{"htmlPage", "", "", true}),
    [](const ::testing::TestParamInfo<TokenReplyCase>& info) { return std::string(info.param.name); });

}  // namespace
