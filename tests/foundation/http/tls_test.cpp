// Certificate checks as they can be exercised under Wine: against the CA file
// the test environment names (Schannel there accepts any chain by itself).
#include "foundation/http/curl_request.h"
#include "foundation/http/tls_settings.h"

#include "tests/support/local_server.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

using testsupport::LocalServer;

namespace {

// Restores the environment's CA file when a test changed it.
class CaFileOverride {
public:
    explicit CaFileOverride(const std::wstring& path) : m_saved(GetHttpCaFile()) { SetHttpCaFile(path); }
    ~CaFileOverride() { SetHttpCaFile(m_saved); }

private:
    std::wstring m_saved;
};

}  // namespace

TEST(TlsVerification, AcceptsOnlyTheTrustedCaAndTheRightName) {
    struct Case {
        const char* listener;
        bool accepted;
    } cases[] = {
        {"https", true},
        {"https_other_ca", false},   // chain leads to another CA
        {"https_wrong_name", false}, // right CA, certificate for another name
    };
    for (const Case& c : cases) {
        int code = -1;
        std::string reply = CurlRequest(CURL_REQUEST_POST, LocalServer::Get().Url(c.listener, "/echo"), {}, false,
                                        false, "ping", code, 10);
        EXPECT_EQ(code == 0, c.accepted) << c.listener << " code " << code;
        EXPECT_EQ(reply, c.accepted ? "ping" : "") << c.listener;
    }
}

TEST(TlsVerification, AnUnreadableCaFileRefusesEveryServer) {
    CaFileOverride missing(testsupport::WinePath(IXO_TEST_CA_DIR "/no-such-ca.pem"));
    int code = 0;
    std::string reply =
        CurlRequest(CURL_REQUEST_POST, LocalServer::Get().Url("https", "/echo"), {}, false, false, "ping", code, 10);
    EXPECT_NE(code, 0);
    EXPECT_EQ(reply, "");
}

TEST(TlsVerification, TheUnverifiedEntryAcceptsAnyCertificate) {
    for (const char* listener : {"https", "https_other_ca", "https_wrong_name"}) {
        int code = -1;
        std::string reply = CurlRequestUnverified(CURL_REQUEST_POST, LocalServer::Get().Url(listener, "/echo"), {},
                                                  false, false, "ping", code, 10);
        EXPECT_EQ(code, 0) << listener;
        EXPECT_EQ(reply, "ping") << listener;
    }
}

namespace {

// "https://127.0.0.1:<port of the listener>" + path: the server addressed by IP.
std::wstring ByAddress(const std::string& listener, const std::string& path) {
    return L"https://127.0.0.1:" + std::to_wstring(LocalServer::Get().Port(listener)) +
           std::wstring(path.begin(), path.end());
}

}  // namespace

// libcurl's own name check matches DNS names only; a server addressed by IP
// must instead hold the address among its certificate's IP-address entries,
// and a server that fails the check never receives the request.
TEST(TlsVerification, AServerAddressedByIpMustNameThatAddress) {
    struct Case {
        const char* listener;
        bool accepted;
    } cases[] = {
        {"doh1", true},                // test CA, IP:127.0.0.1
        {"doh_other_address", false},  // test CA, IP:127.0.0.2 only
        {"doh_other_ca", false},       // IP:127.0.0.1, another CA
        {"https", false},              // test CA, DNS names only
        {"https_wrong_name", false},
    };
    for (const Case& c : cases) {
        const std::string token = testsupport::UniqueToken("byip");
        int code = -1;
        std::string reply =
            CurlRequest(CURL_REQUEST_POST, ByAddress(c.listener, "/x/id=" + token + "/echo"), {}, false, false,
                        "ping", code, 10);
        EXPECT_EQ(code == 0, c.accepted) << c.listener << " code " << code;
        EXPECT_EQ(reply, c.accepted ? "ping" : "") << c.listener;
        EXPECT_EQ(LocalServer::Get().Journal(token, c.listener).size(), c.accepted ? 1u : 0u) << c.listener;
    }
}

TEST(TlsVerification, EveryRedirectOnTheAddressIsCheckedAndPasses) {
    const std::string token = testsupport::UniqueToken("byipredirect");
    int code = -1;
    std::string reply = CurlRequest(CURL_REQUEST_GET, ByAddress("doh1", "/x/id=" + token + ",redirect=2/bytes/10"),
                                    {}, false, false, "", code, 10);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(reply.size(), 10u);
    EXPECT_EQ(LocalServer::Get().Journal(token, "doh1").size(), 3u);
}

// Under Wine, Schannel with the system's roots accepts any chain, but the
// address check is the program's own and holds there too.
TEST(TlsVerification, TheAddressCheckHoldsWithTheSystemRoots) {
    CaFileOverride systemRoots(L"");
    for (const char* listener : {"doh1", "doh_other_address"}) {
        int code = -1;
        std::string reply =
            CurlRequest(CURL_REQUEST_POST, ByAddress(listener, "/echo"), {}, false, false, "ping", code, 10);
        bool accepted = std::string(listener) == "doh1";
        EXPECT_EQ(code == 0, accepted) << listener << " code " << code;
        EXPECT_EQ(reply, accepted ? "ping" : "") << listener;
    }
}
