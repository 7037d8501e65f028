// Settings every HTTP test of this program runs under: the test CA as the only
// trusted root (under Wine, Schannel alone accepts any certificate, so only the
// CA-file check can be exercised) and the DNS-over-HTTPS resolvers on the
// local server, addressed by IP as the real ones are.
#include "foundation/http/http_dns_config.h"
#include "foundation/http/tls_settings.h"
#include "tests/support/local_server.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

namespace {

class HttpEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        const testsupport::LocalServer& server = testsupport::LocalServer::Get();
        ASSERT_TRUE(server.loaded) << "the local test server's ports.txt is missing";
        SetHttpCaFile(testsupport::WinePath(IXO_TEST_CA_DIR "/ca.pem"));
        SetHttpDnsResolvers("https://127.0.0.1:" + std::to_string(server.Port("doh1")),
                            "https://127.0.0.1:" + std::to_string(server.Port("doh2")));
    }
};

const ::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new HttpEnvironment);

}  // namespace
