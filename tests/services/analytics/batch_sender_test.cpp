#include "services/analytics/batch_sender.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "foundation/http/tls_settings.h"
#include "tests/services/analytics/collector_helper.h"
#include "tests/support/local_server.h"
#include "tests/support/test_paths.h"

using testsupport::LocalServer;

namespace {

// The project's test CA for the test's requests; the earlier setting after.
class TestCa {
public:
    TestCa() : m_saved(GetHttpCaFile()) { SetHttpCaFile(testsupport::WinePath(IXO_TEST_CA_DIR "/ca.pem")); }
    ~TestCa() { SetHttpCaFile(m_saved); }

private:
    std::wstring m_saved;
};

}  // namespace

// A batch carries the client sign: it is sent only to a collector whose
// certificate chains to the trusted CA and names the host, like every other
// request of the program.
TEST(BatchSender, SendsOnlyToACollectorWhoseCertificateChecksOut) {
    TestCa ca;
    struct Case {
        const char* listener;
        bool sent;
    } cases[] = {
        {"analytics", true},
        {"https_other_ca", false},
        {"https_wrong_name", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listener);
        const std::string token = testsupport::UniqueToken("tls");
        const std::string url = "https://localhost:" + std::to_string(LocalServer::Get().Port(c.listener)) +
                                "/x/id=" + token + "/sa?project=UA_Ixo_Web";
        EXPECT_EQ(analytics_sdk::SendBatch({url}, "[{\"n\":1}]", {}, nullptr), c.sent);
        EXPECT_EQ(LocalServer::Get().Journal("id=" + token + "/", c.listener).size(), c.sent ? 1u : 0u);
    }
}
