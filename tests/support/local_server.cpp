/*
 * Connects tests with the HTTP server that runs beside them. Ports are read once from a file;
 * control requests and journal queries go through ControlGet to the "http" listener, whichever
 * listener a test is about. Journal turns the server's text back into entries, which a test finds
 * by a mark such as UniqueToken makes, placed in the address it requests.
 */
#include "tests/support/local_server.h"

#include "tests/support/test_paths.h"

#include <curl/curl.h>
#include <windows.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace testsupport {

std::string JournalEntry::Header(const std::string& name) const {
    // The colon and blank belong to the prefix, so "Range" does not match a header "Range-Unit:
    // x". The comparison minds upper and lower case.
    std::string prefix = name + ": ";
    for (const std::string& header : headers)
        if (header.compare(0, prefix.size(), prefix) == 0) return header.substr(prefix.size());
    return std::string();
}

bool JournalEntry::HasNote(const std::string& note) const {
    for (const std::string& n : notes)
        if (n == note) return true;
    return false;
}

namespace {

size_t AppendBytes(char* bytes, size_t size, size_t count, void* target) {
    // libcurl may deliver a body in several pieces, so each is appended. Returning another number
    // than was offered would abort the transfer.
    static_cast<std::string*>(target)->append(bytes, size * count);
    return size * count;
}

bool ControlGet(int port, const std::string& pathAndQuery, std::string* body) {
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) return false;
    std::string url = "http://127.0.0.1:" + std::to_string(port) + pathAndQuery;
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, AppendBytes);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, body);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, 10L);
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    long status = 0;
    if (curl_easy_perform(curl.get()) != CURLE_OK) return false;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    // A 404 also ends in CURLE_OK, so the status is checked by itself; body may hold text even
    // when the result is false.
    return status == 200;
}

std::string HexToBytes(const std::string& hex) {
    std::string bytes;
    // Two digits make one byte: "4a6f" gives "Jo". A single digit left at the end is not used.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

}  // namespace

const LocalServer& LocalServer::Get() {
    // Initialised once, on the first call, and kept for the life of the process; later changes to
    // the ports file are not seen.
    static const LocalServer server = [] {
        LocalServer loaded;
        std::ifstream ports(std::filesystem::path(WinePath(std::string(IXO_BINARY_DIR) + "/testserver/ports.txt")));
        std::string name, address;
        int port = 0;
        while (ports >> name >> address >> port) loaded.m_ports.emplace_back(name, port);
        loaded.loaded = !loaded.m_ports.empty();
        return loaded;
    }();
    return server;
}

int LocalServer::Port(const std::string& listener) const {
    for (const auto& entry : m_ports)
        if (entry.first == listener) return entry.second;
    // An unknown listener gives port 0, and requests built on it fail.
    return 0;
}

std::wstring LocalServer::Url(const std::string& listener, const std::string& path) const {
    // Goes by the start of the name, so "https_primary" and "doh1" both count as TLS.
    bool tls = listener.compare(0, 5, "https") == 0 || listener.compare(0, 3, "doh") == 0;
    std::string url = (tls ? "https://localhost:" : "http://localhost:") + std::to_string(Port(listener)) + path;
    // Widens byte by byte, which is right for ASCII only; other text has to go through Escape
    // first.
    return std::wstring(url.begin(), url.end());
}

bool LocalServer::Control(const std::string& pathAndQuery) const {
    std::string body;
    return ControlGet(Port("http"), pathAndQuery, &body);
}

bool LocalServer::PauseAt(const std::string& name, int64_t offset) const {
    return Control("/_ctl/pause?name=" + Escape(name) + "&at=" + std::to_string(offset));
}

bool LocalServer::LiftPause(const std::string& name) const {
    // The same route without "at" takes the pause away.
    return Control("/_ctl/pause?name=" + Escape(name));
}

std::vector<JournalEntry> LocalServer::Journal(const std::string& match, const std::string& listener) const {
    std::string text;
    std::vector<JournalEntry> entries;
    // A failed request gives an empty list, just as no match does.
    if (!ControlGet(Port("http"), "/_ctl/journal?match=" + Escape(match) + "&listener=" + Escape(listener), &text))
        return entries;
    std::istringstream lines(text);
    std::string line;
    JournalEntry entry;
    while (std::getline(lines, line)) {
        // Splits at the first blank only: "header Range: bytes=0-9" gives the field "header" and
        // the value "Range: bytes=0-9".
        size_t blank = line.find(' ');
        std::string field = line.substr(0, blank);
        std::string value = blank == std::string::npos ? std::string() : line.substr(blank + 1);
        if (field == "entry") {
            entry = JournalEntry();
        } else if (field == "listener") {
            entry.listener = value;
        } else if (field == "local") {
            entry.local = value;
        } else if (field == "request") {
            std::istringstream request(value);
            request >> entry.method >> entry.target >> entry.version;
        } else if (field == "header") {
            entry.headers.push_back(value);
        } else if (field == "body") {
            std::istringstream body(value);
            std::string hex;
            body >> entry.bodySize >> entry.bodyMd5 >> hex;
            entry.body = HexToBytes(hex);
        } else if (field == "note") {
            entry.notes.push_back(value);
        } else if (field == "end") {
            // An entry counts only once its "end" line has come; one cut short is dropped.
            entries.push_back(entry);
        }
    }
    return entries;
}

std::string UniqueToken(const std::string& prefix) {
    static std::atomic<int> counter{0};
    // The process id keeps programs running side by side apart, the counter the calls within one.
    return prefix + "-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter);
}

std::string Escape(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned, because a negative char would index before kHex. A slash, 0x2F, becomes "%2F".
    for (unsigned char c : text) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '.' || c == '_' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace testsupport
