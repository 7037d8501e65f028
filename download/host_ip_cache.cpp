/*
 * Learns which IPv4 addresses serve a URL's host and keeps them, with the file size they agree on,
 * for the life of the process. InitHost splits the URL, has QueryHost fill the host's set, asks
 * the addresses in turn for the size and drops those outside the largest agreeing group. Later
 * lookups read two maps under one mutex: addresses by host name without port, sizes by the full
 * URL. InitHost holds that mutex through its network work, so other callers wait for it.
 */
#include "download/host_ip_cache.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <cstdio>

#include "download/system_resolver.h"
#include "foundation/http/address_text.h"
#include "foundation/http/http_dns.h"
#include "foundation/http/remote_file_size.h"
#include "foundation/log/simple_log.h"
#include "foundation/system/text_convert.h"

namespace ns_FYR {

namespace {

bool TextToAddress(const std::string& text, uint32_t* address)
{
    if (!IsDottedIPv4(text)) {
        return false;
    }
    unsigned parts[4] = {0, 0, 0, 0};
    if (sscanf(text.c_str(), "%u.%u.%u.%u", &parts[0], &parts[1], &parts[2], &parts[3]) != 4) {
        return false;
    }
    const unsigned char bytes[4] = {static_cast<unsigned char>(parts[0]), static_cast<unsigned char>(parts[1]),
                                    static_cast<unsigned char>(parts[2]), static_cast<unsigned char>(parts[3])};
    memcpy(address, bytes, sizeof(*address));
    return true;
}

// Does what it can: a failure at any step just skips the flush, and the caller is not told.
void FlushSystemDnsCache()
{
    wchar_t folder[MAX_PATH] = {0};
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    // When the buffer is too small the call returns the size it needs, so a length of MAX_PATH or
    // more means folder holds no usable path.
    if (length == 0 || length >= MAX_PATH) {
        return;
    }
    // The full path keeps the DLL search order from picking a dnsapi.dll out of another folder.
    const std::wstring path = std::wstring(folder) + L"\\dnsapi.dll";
    HMODULE module = LoadLibraryW(path.c_str());
    if (module == nullptr) {
        return;
    }
    using FlushFunction = BOOL(WINAPI*)();
    auto flush = reinterpret_cast<FlushFunction>(
        reinterpret_cast<void*>(GetProcAddress(module, "DnsFlushResolverCache")));
    if (flush != nullptr) {
        flush();
    }
    FreeLibrary(module);
}

} // namespace

std::string AddressToText(uint32_t address)
{
    unsigned char bytes[4];
    memcpy(bytes, &address, sizeof(bytes));
    char text[16];
    snprintf(text, sizeof(text), "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
    return text;
}

CHostIpCache* CHostIpCache::GetInstance()
{
    // Function-local statics are initialised once even when two threads
    // arrive together.
    static CHostIpCache* const instance = new CHostIpCache;
    return instance;
}

bool CHostIpCache::SplitUrl(const std::wstring& url, std::wstring* scheme, std::wstring* host, std::wstring* path)
{
    const size_t separator = url.find(L"://");
    if (separator == std::wstring::npos) {
        return false;
    }
    const size_t hostStart = separator + 3;
    const size_t slash = url.find(L'/', hostStart);
    if (scheme != nullptr) {
        *scheme = url.substr(0, separator);
    }
    if (host != nullptr) {
        *host = url.substr(hostStart, slash == std::wstring::npos ? std::wstring::npos : slash - hostStart);
    }
    if (path != nullptr) {
        *path = slash == std::wstring::npos ? std::wstring() : url.substr(slash);
    }
    return true;
}

std::wstring CHostIpCache::HostName(const std::wstring& url)
{
    std::wstring host;
    if (!SplitUrl(url, nullptr, &host, nullptr)) {
        return std::wstring();
    }
    const size_t colon = host.rfind(L':');
    // The last colon starts a port only when no "]" follows it: "[::1]:80" is cut to "[::1]",
    // while "[::1]" stays whole.
    if (colon != std::wstring::npos && host.find(L']', colon) == std::wstring::npos) {
        host.erase(colon);
    }
    return host;
}

bool CHostIpCache::HasHost(const std::wstring& url)
{
    const std::wstring host = HostName(url);
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_hosts.find(host);
    // A host whose set is empty counts as unknown, since QueryHost leaves such an entry behind
    // when nothing resolves.
    return found != m_hosts.end() && !found->second.empty();
}

bool CHostIpCache::QueryHost(const std::wstring& host)
{
    if (host.empty()) {
        return false;
    }
    const std::string name = WideToUtf8(host);
    // Creates the entry when there is none, even if the queries below then find nothing.
    AddressSet& set = m_hosts[host];
    std::vector<uint32_t> resolved;
    if (ResolveWithSystem(name, &resolved)) {
        set = AddressSet(resolved.begin(), resolved.end());
    }
    // Asked only while the set is still empty, so a system answer with addresses spares the HTTP
    // query.
    if (set.empty()) {
        std::vector<std::string> texts;
        QueryHttpDns(name, texts);
        if (g_simpleLog) {
            g_simpleLog->Write(LOG_INFO, "[INFO] query httpdns, host=[%s], ip count=[%d].", name.c_str(),
                               static_cast<int>(texts.size()));
        }
        for (const auto& text : texts) {
            uint32_t address = 0;
            if (TextToAddress(text, &address)) {
                set.insert(address);
            }
        }
    }
    if (g_simpleLog) {
        g_simpleLog->Write(LOG_INFO, "[INFO] query host=[%s], ip count=[%d].", name.c_str(),
                           static_cast<int>(set.size()));
    }
    return !set.empty();
}

bool CHostIpCache::InitHost(const std::wstring& url, const std::atomic<bool>* cancel)
{
    if (url.empty()) {
        if (g_simpleLog) {
            g_simpleLog->Write(LOG_ERROR, "[ERROR] init host url is empty.");
        }
        return false;
    }
    std::wstring scheme;
    std::wstring hostPart;
    std::wstring path;
    const std::wstring host = HostName(url);
    if (!SplitUrl(url, &scheme, &hostPart, &path) || host.empty()) {
        if (g_simpleLog) {
            g_simpleLog->Write(LOG_ERROR, "[ERROR] parse url failed!");
        }
        return false;
    }
    // The probes keep the URL's own port: the addresses are asked on the port
    // the downloads will use.
    const std::wstring port = hostPart.substr(host.size());

    // Held to the end: a second caller for the same host waits here, then finds the set filled and
    // returns without probing again.
    std::lock_guard<std::mutex> lock(m_mutex);
    auto known = m_hosts.find(host);
    // A host learnt through another URL ends here too. No size is then recorded for this URL, and
    // GetSize gives 0 for it.
    if (known != m_hosts.end() && !known->second.empty()) {
        return true;
    }
    if (!QueryHost(host)) {
        if (g_simpleLog) {
            g_simpleLog->Write(LOG_ERROR, "[ERROR] query host failed!");
        }
        return false;
    }

    AddressSet& set = m_hosts[host];
    std::map<int64_t, std::vector<uint32_t>> groups; // size -> addresses that report it
    for (uint32_t address : set) {
        const std::string text = AddressToText(address);
        if (g_simpleLog) {
            g_simpleLog->Write(LOG_INFO, "[INFO] host ip=[%s]", text.c_str());
        }
        const std::wstring probe = scheme + L"://" + Utf8ToWide(text) + port + path;
        const int64_t size = GetRemoteFileSize(probe, host, cancel);
        if (cancel != nullptr && cancel->load()) {
            if (g_simpleLog) {
                g_simpleLog->Write(LOG_INFO, "[INFO] init host cancelled, host=[%s].", WideToUtf8(host).c_str());
            }
            // Erasing destroys the set being walked, so the function has to return at once.
            m_hosts.erase(host);
            return false;
        }
        // An address without a usable size joins no group. It is removed below only if some other
        // address did report a size.
        if (size <= 0) {
            continue;
        }
        std::vector<uint32_t>& group = groups[size];
        group.push_back(address);
        // Addresses not asked yet are in no group either, so the removal below drops them as well.
        if (group.size() >= kEnoughAgreeing) {
            break;
        }
    }

    int64_t chosen = 0;
    const std::vector<uint32_t>* chosenGroup = nullptr;
    for (const auto& group : groups) {
        // Strictly more is needed to win, and the map runs from small to large sizes, so a tie
        // goes to the smaller size. With 100 from two addresses, 200 from three and 300 from
        // three, 200 is chosen.
        if (chosenGroup == nullptr || group.second.size() > chosenGroup->size()) {
            chosen = group.first;
            chosenGroup = &group.second;
            if (g_simpleLog) {
                g_simpleLog->Write(LOG_INFO, "[INFO] ulfs_max=[%lld], count=[%d]", static_cast<long long>(chosen),
                                   static_cast<int>(chosenGroup->size()));
            }
        }
    }
    // Zero means that no probe gave a size: every address then stays, no size is stored, and the
    // result is still true.
    if (chosen != 0) {
        m_sizes[url] = chosen;
        const std::set<uint32_t> keep(chosenGroup->begin(), chosenGroup->end());
        for (auto it = set.begin(); it != set.end();) {
            if (keep.count(*it) == 0) {
                if (g_simpleLog) {
                    g_simpleLog->Write(LOG_WARN, "[WARN] remove host ip=[%s]", AddressToText(*it).c_str());
                }
                // erase returns the next element; stepping the erased iterator forward would be
                // undefined.
                it = set.erase(it);
            } else {
                ++it;
            }
        }
    }
    if (g_simpleLog) {
        g_simpleLog->Write(LOG_INFO, "[INFO] init host, vaild ip count=[%d]", static_cast<int>(set.size()));
    }
    return !set.empty();
}

bool CHostIpCache::GetHostAddresses(const std::wstring& url, std::string* host, std::string* text)
{
    const std::wstring name = HostName(url);
    std::string joined;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_hosts.find(name);
        if (found != m_hosts.end()) {
            for (uint32_t address : found->second) {
                if (!joined.empty()) {
                    joined += ',';
                }
                joined += AddressToText(address);
            }
        }
    }
    // The name is filled in even when the host has no addresses; the return value tells the two
    // cases apart.
    if (host != nullptr) {
        *host = WideToUtf8(name);
    }
    if (text != nullptr) {
        *text = joined;
    }
    return !joined.empty();
}

// Read under the lock as well: another download may be filling the cache.
bool CHostIpCache::GetHostAddressList(const std::string& host, std::vector<std::string>* addresses)
{
    if (addresses == nullptr) {
        return false;
    }
    addresses->clear();
    std::lock_guard<std::mutex> lock(m_mutex);
    // The name is looked up as given, so it must come without a port, unlike the URL that
    // GetHostAddresses takes.
    auto found = m_hosts.find(Utf8ToWide(host));
    if (found != m_hosts.end()) {
        for (uint32_t address : found->second) {
            addresses->push_back(AddressToText(address));
        }
    }
    return !addresses->empty();
}

int64_t CHostIpCache::GetSize(const std::wstring& url)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_sizes.find(url);
    // 0 stands for a URL with no recorded size.
    return found != m_sizes.end() ? found->second : 0;
}

void CHostIpCache::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_hosts.clear();
    // Flushed with the lock still held, so no InitHost can resolve a host between the two steps
    // and refill the map from the old system cache.
    FlushSystemDnsCache();
}

} // namespace ns_FYR
