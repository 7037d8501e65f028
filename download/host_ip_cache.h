#pragma once
// The process-wide cache of download hosts' IPv4 addresses. A host's
// addresses are learnt once (system resolver, then DNS-over-HTTPS), each is
// asked for the file's size, and only those agreeing with the most common
// size stay; that size is kept per URL. Downloads copy the addresses into
// their own tables.
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace ns_FYR {

class CHostIpCache {
public:
    // A host that answers the same size from this many addresses is not probed further.
    static constexpr size_t kEnoughAgreeing = 10;

    // Created on the first call (thread-safe), never destroyed.
    static CHostIpCache* GetInstance();

    // "scheme://host/path": false without "://". path starts at the first "/"
    // after the host (empty when there is none); host keeps any ":port".
    static bool SplitUrl(const std::wstring& url, std::wstring* scheme, std::wstring* host, std::wstring* path);

    bool HasHost(const std::wstring& url);
    // Finds the host's addresses and probes each for the file's size. cancel:
    // when set, the probes stop at once and the host is left unknown, so that
    // the next caller examines it afresh.
    bool InitHost(const std::wstring& url, const std::atomic<bool>* cancel = nullptr);
    // Fills the host's address set; the caller holds the mutex.
    bool QueryHost(const std::wstring& host);
    // host: the URL's host name; text: its addresses joined by ",".
    bool GetHostAddresses(const std::wstring& url, std::string* host, std::string* text);
    bool GetHostAddressList(const std::string& host, std::vector<std::string>* addresses);
    int64_t GetSize(const std::wstring& url);
    // Forgets every host's addresses (the sizes stay) and flushes the
    // system's DNS resolver cache.
    void Clear();

private:
    CHostIpCache() = default;

    // Addresses in network byte order; a set of them orders the values as
    // this (little-endian) machine reads them, so the last octet weighs most.
    using AddressSet = std::set<uint32_t>;

    static std::wstring HostName(const std::wstring& url);

    std::map<std::wstring, AddressSet> m_hosts; // host name (no port) -> addresses
    std::map<std::wstring, int64_t> m_sizes;    // URL -> agreed size
    std::mutex m_mutex;
};

// Dotted text of an address in network byte order.
std::string AddressToText(uint32_t address);

} // namespace ns_FYR
