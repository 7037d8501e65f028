#pragma once
// The project's local test server as the HTTP tests see it: its listeners'
// ports (from the state folder the test run's fixture fills), its control
// routes and its journal. Control requests use libcurl directly, never the
// code under test.
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// One request as the server saw it.
struct JournalEntry {
    std::string listener;
    std::string local;    // address:port that was hit
    std::string method;
    std::string target;   // path and query
    std::string version;  // "HTTP/1.0", "HTTP/1.1"
    std::vector<std::string> headers;  // "Name: value", in order
    size_t bodySize = 0;
    std::string bodyMd5;
    std::string body;     // the first 4096 bytes
    std::vector<std::string> notes;

    std::string Header(const std::string& name) const;  // value of the first such header, or ""
    bool HasNote(const std::string& note) const;
};

class LocalServer {
public:
    // The server of this test run; fails the calling test when it cannot be read.
    static const LocalServer& Get();

    int Port(const std::string& listener) const;
    // "http://localhost:<port>" + path for a listener on 127.0.0.1, "https://" for TLS listeners.
    std::wstring Url(const std::string& listener, const std::string& path) const;

    // A control route, e.g. "/_ctl/doh?name=..."; false when it does not answer 200.
    bool Control(const std::string& pathAndQuery) const;
    // Bodies of URLs with the fault pause=<name> stop before the file offset
    // from now on, however busy the machine, until the pause moves or is
    // lifted; false when the server did not take it.
    bool PauseAt(const std::string& name, int64_t offset) const;
    bool LiftPause(const std::string& name) const;
    // Requests whose target contains match (and of the listener, when given).
    std::vector<JournalEntry> Journal(const std::string& match, const std::string& listener = "") const;

    bool loaded = false;  // false when the server's state could not be read

private:
    std::vector<std::pair<std::string, int>> m_ports;
};

// A token no other request of this run carries, for matching journal entries.
std::string UniqueToken(const std::string& prefix);

// Percent-encoding for query values.
std::string Escape(const std::string& text);

}  // namespace testsupport
