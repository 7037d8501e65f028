#pragma once
// The substitute of the maker's web services as the services tests see it:
// the local test server's two API listeners ("https_primary",
// "https_fallback"), faults and scripted replies per test, and a captured
// program log. Linking web_services.cpp also installs, before the first test,
// the test CA as the only trusted root and the two listeners as the API hosts.
#include <memory>
#include <string>
#include <vector>

#include "foundation/log/simple_log.h"
#include "tests/support/local_server.h"
#include "tests/support/test_paths.h"

namespace testsupport {

// "https://localhost:<port>" of the listener, followed by "/x/<faults>" when
// faults are given (e.g. "id=t7,code=1001"; see tools/testserver/README.md).
std::string ApiBase(const std::string& listener, const std::string& faults = std::string());

// Points the API hosts at the two listeners, each with its faults, and puts
// them back to the plain listeners when it goes out of scope.
class ApiHostsScope {
public:
    ApiHostsScope(const std::string& primaryFaults, const std::string& fallbackFaults);
    ~ApiHostsScope();
    ApiHostsScope(const ApiHostsScope&) = delete;
    ApiHostsScope& operator=(const ApiHostsScope&) = delete;
};

// A token for the fault id=<token> that no other request of the run carries
// and that is no prefix of another: journal matches on it are exact.
std::string TestId(const std::string& prefix);

// Makes the substitute answer body for requests of path (no query) that carry
// the fault id=<id>; false when the server refused.
bool ScriptReply(const std::string& id, const std::string& path, const std::string& body);

// Requests of one API listener whose target carries the test id and contains
// path (any path when empty).
std::vector<JournalEntry> ApiJournal(const std::string& id, const std::string& listener,
                                     const std::string& path = std::string());

// A program log in a scratch folder, installed as g_simpleLog for its lifetime.
class CapturedLog {
public:
    CapturedLog();
    ~CapturedLog();
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    std::string Text() const;
    bool Contains(const std::string& text) const { return Text().find(text) != std::string::npos; }

private:
    ScratchDir m_dir;
    std::unique_ptr<simpleLog> m_log;
    simpleLog* m_previous;
};

}  // namespace testsupport
