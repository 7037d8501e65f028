// The download's own table of host addresses: filled from the process-wide
// cache, and the least used one handed to every new range connection.
#include "download/multi_downloader.h"

#include "download/host_ip_cache.h"
#include "download/url_host.h"
#include "foundation/log/simple_log.h"
#include "foundation/system/text_convert.h"

namespace ns_FYR {

bool CMultiDownloader::InitHost(const std::string& url, bool flush)
{
    const std::string host = GetHostName(GetUrlHost(url));
    const std::wstring wideUrl = Utf8ToWide(url);
    CHostIpCache* cache = CHostIpCache::GetInstance();

    bool cached = cache->HasHost(wideUrl);
    if (cached && flush) {
        cache->Clear();
        int status = m_status.load();
        Notify(TASK_EVT_CLEAR_DNS_CACHE, &status, 0, 0);
        cached = false;
    }
    if (!cached) {
        if (!cache->InitHost(wideUrl, m_cancel.Flag())) {
            if (g_simpleLog) {
                g_simpleLog->Write(LOG_ERROR, "[ERROR] multi, get dns info failed!");
            }
            return false;
        }
        // A host examined again (after the cache was flushed) whose probes all
        // failed must not take away the size the download already runs with.
        const int64_t size = cache->GetSize(wideUrl);
        if (size > 0 || m_totalSize.load() <= 0) {
            m_totalSize.store(size);
        }
        std::string cacheHost;
        std::string text;
        if (cache->GetHostAddresses(wideUrl, &cacheHost, &text)) {
            std::string payload = cacheHost + ":" + text;
            Notify(TASK_EVT_QUERY_DNS, const_cast<char*>(payload.c_str()), 0, 0);
        } else if (g_simpleLog) {
            g_simpleLog->Write(LOG_ERROR, "[ERROR] multi, get dns info failed! url=[%s].", url.c_str());
        }
    }
    std::vector<std::string> addresses;
    cache->GetHostAddressList(host, &addresses);
    if (!SetAddressList(addresses)) {
        if (g_simpleLog) {
            g_simpleLog->Write(LOG_ERROR, "[ERROR] multi, get dns info failed!");
        }
        return false;
    }
    return true;
}

bool CMultiDownloader::SetAddressList(const std::vector<std::string>& addresses)
{
    m_addresses.clear();
    for (const auto& address : addresses) {
        m_addresses[address] = 0;
    }
    return !m_addresses.empty();
}

std::string CMultiDownloader::PickAddress()
{
    auto least = m_addresses.end();
    for (auto it = m_addresses.begin(); it != m_addresses.end(); ++it) {
        if (least == m_addresses.end() || it->second < least->second) {
            least = it;
        }
    }
    if (least == m_addresses.end()) {
        return std::string();
    }
    ++least->second;
    return least->first;
}

} // namespace ns_FYR
