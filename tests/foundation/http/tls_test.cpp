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
