/*
 * Sends requests through CurlRequest to a local test server and checks both ends: the error code
 * and reply text the caller gets, and the server's journal of what arrived. Tests that read the
 * journal put a token into the URL and look entries up by it, so that each finds its own requests.
 * The cases cover methods, header capture, the removal of "\r\n" pairs, broken or slow transfers,
 * and which redirects are followed.
 */
#include "foundation/http/curl_request.h"

#include "tests/support/local_server.h"

#include <gtest/gtest.h>

#include <curl/curl.h>

using testsupport::JournalEntry;
using testsupport::LocalServer;
using testsupport::UniqueToken;

namespace {

const LocalServer& Server() { return LocalServer::Get(); }

}  // namespace

TEST(CurlRequest, PostSendsExactlyTheGivenRequestAndRemovesCrLfFromTheReply) {
    std::string tag = UniqueToken("post");
    // Not 0 at the start, so the 0 expected below must have been written by the call.
    int code = -1;
    // Eight bytes, the Content-Length expected below. They reach the server unchanged; only the
    // echoed reply loses its pairs.
    std::string body = "a\r\nb\nc\r\n";
    // The first flag selects HTTP/1.0: true gives that version in the journal here, false gives
    // HTTP/1.1 in the next test. The second flag puts the response headers in front of the body.
    std::string reply = CurlRequest(CURL_REQUEST_POST, Server().Url("http", "/echo?" + tag),
                                    {"X-First: 1", "Content-Type: application/json", "X-Last: z"}, true, false, body,
                                    code, 10);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(reply, "ab\nc");  // every "\r\n" goes, a lone "\n" stays

    std::vector<JournalEntry> journal = Server().Journal(tag);
    ASSERT_EQ(journal.size(), 1u);
    const JournalEntry& request = journal[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.version, "HTTP/1.0");
    std::vector<std::string> expectedHeaders = {
        "Host: localhost:" + std::to_string(Server().Port("http")),
        "Accept: */*",
        "X-First: 1",
        "Content-Type: application/json",
        "X-Last: z",
        "Content-Length: 8",
    };
    // The whole list is compared in order, so a header that curl adds by itself, such as Expect,
    // would fail the test.
    EXPECT_EQ(request.headers, expectedHeaders);
    EXPECT_EQ(request.body, body);
}

TEST(CurlRequest, PostWithAnEmptyBodySendsAnEmptyBodyOfLengthZero) {
    std::string tag = UniqueToken("empty-post");
    int code = -1;
    std::string reply = CurlRequest(CURL_REQUEST_POST, Server().Url("http", "/echo?" + tag), {}, false, false, "",
                                    code, 10);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(reply, "");
    std::vector<JournalEntry> journal = Server().Journal(tag);
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].method, "POST");
    EXPECT_EQ(journal[0].version, "HTTP/1.1");
    // The header must be present with the value 0, not left out because there is nothing to send.
    EXPECT_EQ(journal[0].Header("Content-Length"), "0");
    EXPECT_EQ(journal[0].bodySize, 0u);
}

TEST(CurlRequest, CapturedHeadersOfEveryResponseComeBeforeTheBody) {
    std::string tag = UniqueToken("hdr");
    int code = -1;
    // With redirect=1 the server answers 302 before the 200, so the reply holds two header blocks
    // and then the five body bytes.
    std::string reply = CurlRequest(CURL_REQUEST_GET, Server().Url("http", "/x/id=" + tag + ",redirect=1/bytes/5"),
                                    {}, false, true, "", code, 10);
    EXPECT_EQ(code, 0);
    // Headers keep their line ends; only the body loses its "\r\n" pairs.
    size_t first = reply.find("HTTP/1.1 302 Found\r\n");
    size_t second = reply.find("HTTP/1.1 200 OK\r\n");
    ASSERT_NE(first, std::string::npos) << reply;
    ASSERT_NE(second, std::string::npos) << reply;
    EXPECT_LT(first, second);
    EXPECT_NE(reply.find("Content-Length: 5\r\n", second), std::string::npos);
    // The length 5 is passed because the body begins with a NUL, which would otherwise end the
    // literal at once.
    EXPECT_EQ(reply.substr(reply.size() - 5), std::string("\x00\x01\x02\x03\x04", 5));
}

TEST(CurlRequest, HeadReturnsTheHeadersWithoutABody) {
    int code = -1;
    std::string reply = CurlRequest(CURL_REQUEST_HEAD, Server().Url("http", "/bytes/1234"), {}, false, true, "",
                                    code, 10);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(reply.compare(0, 17, "HTTP/1.1 200 OK\r\n"), 0) << reply;
    EXPECT_NE(reply.find("Content-Length: 1234\r\n"), std::string::npos);
    // The text ends with the blank line that closes the headers; none of the 1234 announced bytes
    // follow.
    EXPECT_EQ(reply.substr(reply.size() - 4), "\r\n\r\n");
}

TEST(CurlRequest, ReportsTransferFailuresAndKeepsWhatArrivedBeforeThem) {
    struct Case {
        const char* faults;
        int timeoutSeconds;
        int expectedCode;
        // Whether the reply opens with a status line. A transfer that fails midway still returns
        // what came before the failure, while "empty" fails with nothing received.
        bool expectHeaders;
    } cases[] = {
        {"empty", 10, CURLE_GOT_NOTHING, false},
        {"cut=100", 10, CURLE_PARTIAL_FILE, true},
        // Headers arrive at once (well within the time-out, however busy the
        // machine), the body trickles past it: 400 bytes take 20 s.
        {"rate=20", 5, CURLE_OPERATION_TIMEDOUT, true},
        // An error page is a transfer that worked: the status is not looked at.
        {"status=404,bodylen=30", 10, CURLE_OK, true},
    };
    for (const Case& c : cases) {
        int code = -1;
        std::string reply = CurlRequest(CURL_REQUEST_GET,
                                        Server().Url("http", "/x/" + UniqueToken("id=f") + "," + c.faults + "/bytes/400"),
                                        {}, false, true, "", code, c.timeoutSeconds);
        EXPECT_EQ(code, c.expectedCode) << c.faults;
        // An empty reply makes find return npos, which counts as no headers.
        EXPECT_EQ(reply.find("HTTP/1.1 ") == 0, c.expectHeaders) << c.faults << ": " << reply;
    }
}

TEST(CurlRequest, ConnectionRefusedGivesAnErrorCodeAndAnEmptyText) {
    // Starts as the success value, so a call that left the code untouched would be noticed.
    int code = 0;
    // Port 1 on loopback: nothing listens there.
    std::string reply = CurlRequest(CURL_REQUEST_GET, L"http://127.0.0.1:1/", {}, false, true, "", code, 10);
    EXPECT_EQ(code, CURLE_COULDNT_CONNECT);
    EXPECT_EQ(reply, "");
}

TEST(CurlRequest, AMalformedUrlIsAnErrorNotARequest) {
    int code = 0;
    std::string reply = CurlRequest(CURL_REQUEST_GET, L"no scheme here", {}, false, false, "", code, 10);
    // Which error curl picks for such a text is left open; it only must not be 0.
    EXPECT_NE(code, 0);
    EXPECT_EQ(reply, "");
}

// A request that starts at https never follows a redirect to plain http: the
// rest of the exchange would travel unprotected. From http, https is followed.
TEST(CurlRequest, ARedirectFromHttpsLeadsOnlyToHttps) {
    // The toplain fault takes the port of the plain http listener, where its redirect leads.
    const std::string plainPort = std::to_string(Server().Port("http"));
    struct Case {
        const char* name;
        const char* listener;
        std::string faults;
        bool followed;
    } cases[] = {
        {"https to http", "https", "toplain=" + plainPort, false},
        {"https to https", "https", "redirect=1", true},
        {"http to http", "http", "toplain=" + plainPort, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new token for each case keeps the count on the plain listener to this case alone.
        const std::string tag = UniqueToken("redir");
        int code = -1;
        const std::string reply = CurlRequest(
            CURL_REQUEST_GET, Server().Url(c.listener, "/x/id=" + tag + "," + c.faults + "/bytes/5"), {}, false,
            false, "", code, 10);
        // A redirect that is not followed must show as an error with an empty text, so the caller
        // cannot take the 302 for a result. A followed one gives the five bytes.
        EXPECT_EQ(code == 0, c.followed) << "code " << code;
        EXPECT_EQ(reply.size(), c.followed ? 5u : 0u);
        // The plain listener never hears from a request that began at https.
        const size_t plainRequests = Server().Journal("id=" + tag, "http").size();
        // From http, both the first request and the redirected one reach the plain listener, hence
        // 2.
        if (c.listener == std::string("https")) EXPECT_EQ(plainRequests, 0u);
        else EXPECT_EQ(plainRequests, 2u);
    }
}
