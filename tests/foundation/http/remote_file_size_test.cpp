/*
 * Checks how the size of a remote file is probed: a HEAD request first, then a GET when HEAD
 * yields no usable length. Each request to the local server carries a unique tag in its /x/ path
 * segment, followed by the faults the server should act out. The probe runs first, then the
 * server's journal is read back by that tag, so a test sees its own requests alone. Both the
 * returned size and the recorded requests are compared, because a size of 0 can mean an empty file
 * or a failure.
 */
#include "foundation/http/remote_file_size.h"

#include "tests/support/local_server.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <windows.h>

using testsupport::JournalEntry;
using testsupport::LocalServer;
using testsupport::UniqueToken;

namespace {

const LocalServer& SizeServer() { return LocalServer::Get(); }

// Keeps the journal's order, so comparing the result checks the sequence of requests as well as
// their number.
std::vector<std::string> MethodsOf(const std::vector<JournalEntry>& journal) {
    std::vector<std::string> methods;
    for (const JournalEntry& entry : journal) methods.push_back(entry.method);
    return methods;
}

}  // namespace

// Ten redirects plus the final answer make the 11 HEAD requests of the redirect case. A length of
// 0 from a successful HEAD is an answer and ends the probe, while an error status or an absent
// length leads to the GET.
TEST(GetRemoteFileSize, ReadsTheSizeOfTheFinalSuccessfulResponseOnly) {
    using Methods = std::vector<std::string>;
    struct Case {
        const char* faults;
        const char* file;
        int64_t expected;
        Methods expectedMethods;  // every request of the probe, redirects included
    } cases[] = {
        {"", "/bytes/1234", 1234, {"HEAD"}},
        // Redirect answers announce 10 each; only the final answer counts.
        {"redirect=10", "/bytes/1234", 1234, Methods(11, "HEAD")},
        {"nohead", "/bytes/1234", 1234, {"HEAD", "GET"}},
        {"lowercase", "/bytes/1234", 1234, {"HEAD"}},
        {"nohead,lowercase", "/bytes/1234", 1234, {"HEAD", "GET"}},
        {"", "/bytes/0", 0, {"HEAD"}},
        // An error page's length is no file size.
        {"status=404", "/bytes/1234", 0, {"HEAD", "GET"}},
        {"status=500", "/bytes/1234", 0, {"HEAD", "GET"}},
        {"nolength", "/bytes/1234", 0, {"HEAD", "GET"}},
        {"empty", "/bytes/1234", 0, {"HEAD", "GET"}},
        {"", "/files/no-such-file", 0, {"HEAD", "GET"}},
    };
    for (const Case& c : cases) {
        std::string tag = UniqueToken("id=size");
        // The comma is added only when there are faults: "nohead" gives
        // /x/<tag>,nohead/bytes/1234, and no faults give /x/<tag>/bytes/1234.
        std::string faults = tag + (*c.faults ? std::string(",") + c.faults : std::string());
        int64_t size = GetRemoteFileSize(SizeServer().Url("http", "/x/" + faults + c.file), L"");
        EXPECT_EQ(size, c.expected) << c.faults << " " << c.file;
        // For the cases that expect 0, this list tells a real empty file (HEAD alone) from a
        // failed probe (HEAD, then GET).
        EXPECT_EQ(MethodsOf(SizeServer().Journal(tag)), c.expectedMethods) << c.faults << " " << c.file;
    }
}

TEST(GetRemoteFileSize, SendsTheProbeHeadersAndNoHostOverride) {
    std::string tag = UniqueToken("id=probe");
    ASSERT_EQ(GetRemoteFileSize(SizeServer().Url("http", "/x/" + tag + "/bytes/77"), L""), 77);
    std::vector<JournalEntry> journal = SizeServer().Journal(tag);
    // The count is asserted first because the lines below index the first entry.
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].method, "HEAD");
    EXPECT_EQ(journal[0].version, "HTTP/1.1");
    // The whole list is compared, so an extra header, such as a user agent, or a changed order
    // fails the test. With an empty second argument the Host header keeps the URL's own host and
    // port.
    std::vector<std::string> expectedHeaders = {
        "Host: localhost:" + std::to_string(SizeServer().Port("http")),
        "Accept: */*",
        "connection: close",
        "Cache-Control: no-cache",
        "Pragma: no-cache",
    };
    EXPECT_EQ(journal[0].headers, expectedHeaders);
}

TEST(GetRemoteFileSize, TheGetTryStopsAtTheFirstBodyByte) {
    // A 31 MiB body that HEAD does not describe: reading it all would take the
    // whole body through memory.
    std::string tag = UniqueToken("id=big");
    int64_t size = GetRemoteFileSize(SizeServer().Url("http", "/x/" + tag + ",nohead/files/large.bin"), L"");
    // 31 MiB is 32505856 bytes; the file is 3 bytes longer. The full size is returned although the
    // body is not read to its end.
    EXPECT_EQ(size, 32505859);
    // The server notes the hang-up when its next write fails; on a busy
    // machine that may take a while.
    const bool hungUp = testsupport::WaitUntil(
        [&] {
            // The journal is fetched again on each poll because the note arrives after the probe
            // has returned. Entry 0 is the HEAD and entry 1 the GET, and the size is tested before
            // entry 1 is read.
            std::vector<JournalEntry> journal = SizeServer().Journal(tag);
            return journal.size() == 2 && journal[1].HasNote("client hung up");
        },
        60000);
    EXPECT_TRUE(hungUp) << "within 60 s the server noted no hang-up: it could send the whole body";
}

// The URL carries the address to connect to and the second argument the name to present. The
// journal shows both sides: the Host header holds the name, and the local address shows where the
// connection arrived.
TEST(GetRemoteFileSize, ProbesAChosenAddressUnderTheHostsName) {
    struct Case {
        const char* listener;
        const char* address;
        const char* host;
        const char* expectedLocalAddress;
    } cases[] = {
        {"http2", "127.0.0.2", "ixo-primary.test", "127.0.0.2"},
        // Over TLS the certificate names the host, never the address.
        {"https", "127.0.0.1", "localhost", "127.0.0.1"},
    };
    for (const Case& c : cases) {
        std::string tag = UniqueToken("id=pin");
        // Compares the first five characters: "https" matches, while "http2" differs at the fifth
        // and gets plain http.
        std::string scheme = std::string(c.listener).compare(0, 5, "https") == 0 ? "https://" : "http://";
        std::string port = std::to_string(SizeServer().Port(c.listener));
        std::string url = scheme + c.address + ":" + port + "/x/" + tag + "/bytes/4321";
        // Widening one char at a time is right only for ASCII, which these host names and the URL
        // are.
        std::wstring host(c.host, c.host + strlen(c.host));
        EXPECT_EQ(GetRemoteFileSize(std::wstring(url.begin(), url.end()), host), 4321) << url;
        std::vector<JournalEntry> journal = SizeServer().Journal(tag);
        ASSERT_EQ(journal.size(), 1u) << url;
        EXPECT_EQ(journal[0].Header("Host"), std::string(c.host) + ":" + port);
        EXPECT_EQ(journal[0].local, std::string(c.expectedLocalAddress) + ":" + port);
    }
}

// Failures come back as 0, the same value as an empty file, so a caller cannot tell them apart by
// the result. A host name in the second argument does not rescue a malformed URL.
TEST(GetRemoteFileSize, UnreachableOrMalformedUrlsGiveZero) {
    EXPECT_EQ(GetRemoteFileSize(L"http://127.0.0.1:1/a.bin", L""), 0);
    EXPECT_EQ(GetRemoteFileSize(L"", L""), 0);
    EXPECT_EQ(GetRemoteFileSize(L"not a url", L"host.test"), 0);
}
