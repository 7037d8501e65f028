/*
 * Splits a URL step by step into host part, name and port, and turns the result into libcurl
 * resolve entries. BuildResolveEntries drives the other three functions, which work on plain text
 * and report failure by an empty string or 0.
 */
#include "download/url_host.h"

#include <cstdlib>

namespace ns_FYR {

std::string GetUrlHost(const std::string& url)
{
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos) {
        return std::string();
    }
    const size_t start = scheme + 3;
    const size_t end = url.find('/', start);
    return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string GetHostName(const std::string& hostPart)
{
    // The last colon separates a port only if no "]" follows it: "[::1]" is returned whole, while
    // "[::1]:8080" gives "[::1]".
    const size_t colon = hostPart.rfind(':');
    if (colon == std::string::npos || hostPart.find(']', colon) != std::string::npos) {
        return hostPart;
    }
    return hostPart.substr(0, colon);
}

int GetHostPort(const std::string& hostPart)
{
    const std::string name = GetHostName(hostPart);
    if (name.size() == hostPart.size()) {
        return 0;
    }
    // A shorter name means a colon was cut off, so the port text starts one past it.
    const std::string digits = hostPart.substr(name.size() + 1);
    // At most five digits keeps atoi within int; "99999" still gets through here and becomes 0
    // below.
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) {
        return 0;
    }
    const int port = atoi(digits.c_str());
    return port <= 65535 ? port : 0;
}

std::vector<std::string> BuildResolveEntries(const std::string& url, const std::string& address)
{
    std::vector<std::string> entries;
    const std::string hostPart = GetUrlHost(url);
    const std::string name = GetHostName(hostPart);
    if (address.empty() || name.empty()) {
        return entries;
    }
    entries.push_back(name + ":443:" + address);
    entries.push_back(name + ":80:" + address);
    const int port = GetHostPort(hostPart);
    // 80 and 443 already have entries, so only another port adds a third one.
    if (port != 0 && port != 80 && port != 443) {
        entries.push_back(name + ":" + std::to_string(port) + ":" + address);
    }
    return entries;
}

} // namespace ns_FYR
