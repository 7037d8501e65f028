/*
 * Connects the services tests to the local test server: builds base addresses for its API
 * listeners, scripts replies, filters the journal and swaps the global program log for one in a
 * scratch folder. The API hosts and g_simpleLog are process-wide, so scope objects change them and
 * their destructors put them back. An environment registered during static initialisation sets the
 * CA file and the hosts before the first test.
 */
#include "tests/services/support/web_services.h"

#include <gtest/gtest.h>

#include "foundation/http/tls_settings.h"
#include "foundation/system/text_convert.h"
#include "services/webapi/api_hosts.h"

namespace testsupport {

std::string ApiBase(const std::string& listener, const std::string& faults) {
    std::string base = "https://localhost:" + std::to_string(LocalServer::Get().Port(listener));
    if (!faults.empty()) base += "/x/" + faults;
    return base;
}

ApiHostsScope::ApiHostsScope(const std::string& primaryFaults, const std::string& fallbackFaults) {
    SetApiHosts(ApiBase("https_primary", primaryFaults), ApiBase("https_fallback", fallbackFaults));
}

ApiHostsScope::~ApiHostsScope() {
    // Goes back to the fault-free listeners, not to the hosts set before, so an inner scope does
    // not restore those of an outer one.
    SetApiHosts(ApiBase("https_primary"), ApiBase("https_fallback"));
}

std::string TestId(const std::string& prefix) {
    return UniqueToken(prefix) + "-t";
}

bool ScriptReply(const std::string& id, const std::string& path, const std::string& body) {
    return LocalServer::Get().Control("/_ctl/webapi?id=" + Escape(id) + "&path=" + Escape(path) +
                                      "&body=" + Escape(body));
}

std::vector<JournalEntry> ApiJournal(const std::string& id, const std::string& listener, const std::string& path) {
    std::vector<JournalEntry> kept;
    // An empty path is found at position 0 of each target, so the default argument filters nothing
    // out.
    for (const JournalEntry& entry : LocalServer::Get().Journal(id, listener))
        if (entry.target.find(path) != std::string::npos) kept.push_back(entry);
    return kept;
}

CapturedLog::CapturedLog() : m_previous(g_simpleLog) {
    m_log.reset(new simpleLog(UnicodeToAnsi(m_dir.File(L"test.log"))));
    g_simpleLog = m_log.get();
    simpleLog::Log();
}

CapturedLog::~CapturedLog() {
    // Runs before m_log is destroyed, so the global never points at a deleted log.
    g_simpleLog = m_previous;
}

std::string CapturedLog::Text() const {
    return ReadFileBytes(m_dir.File(L"test.log"));
}

namespace {

class WebServicesEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_TRUE(LocalServer::Get().loaded) << "the local test server's ports.txt is missing";
        ASSERT_NE(LocalServer::Get().Port("https_primary"), 0) << "the test server has no web-API listeners";
        SetHttpCaFile(WinePath(IXO_TEST_CA_DIR "/ca.pem"));
        SetApiHosts(ApiBase("https_primary"), ApiBase("https_fallback"));
    }
};

// GoogleTest owns the environment and deletes it.
const ::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new WebServicesEnvironment);

}  // namespace

}  // namespace testsupport
