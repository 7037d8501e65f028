// Settings every test of this program runs under: the local test server's
// CA as the trusted root, its DNS-over-HTTPS resolvers, and a system resolver
// that knows only loopback names, so that no test sends a name query to the
// machine's DNS server.
#include "download/system_resolver.h"
#include "foundation/http/http_dns_config.h"
#include "foundation/http/tls_settings.h"
#include "tests/support/local_server.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

bool LoopbackOnlyResolver(const std::string& host, std::vector<uint32_t>* addresses)
{
    if (host == "localhost") {
        addresses->push_back(0x0100007Fu); // 127.0.0.1 in network byte order
        return true;
    }
    return false;
}

class DownloadEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        ns_FYR::SetSystemResolverHook(&LoopbackOnlyResolver);
        const testsupport::LocalServer& server = testsupport::LocalServer::Get();
        ASSERT_TRUE(server.loaded) << "the local test server's ports.txt is missing";
        SetHttpCaFile(testsupport::WinePath(IXO_TEST_CA_DIR "/ca.pem"));
        SetHttpDnsResolvers("https://localhost:" + std::to_string(server.Port("doh1")),
                            "https://localhost:" + std::to_string(server.Port("doh2")));
    }
};

const ::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new DownloadEnvironment);

} // namespace
