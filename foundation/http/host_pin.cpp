/*
 * Cuts a URL into scheme, address, port and rest, checks them, and only then writes the URL with
 * the host name and the matching libcurl resolve entry.
 */
#include "foundation/http/host_pin.h"

#include "foundation/http/address_text.h"

bool PinHostToAddress(const std::string& url, const std::string& host, PinnedUrl* pinned) {
    if (!IsPlainHostName(host) || !pinned) return false;
    std::string defaultPort;
    size_t hostStart = 0;
    if (url.compare(0, 7, "http://") == 0) {
        defaultPort = "80";
        hostStart = 7;
    } else if (url.compare(0, 8, "https://") == 0) {
        defaultPort = "443";
        hostStart = 8;
    } else {
        return false;
    }
    size_t authorityEnd = url.find_first_of("/?#", hostStart);
    if (authorityEnd == std::string::npos) authorityEnd = url.size();
    std::string authority = url.substr(hostStart, authorityEnd - hostStart);
    size_t colon = authority.find(':');
    std::string address = authority.substr(0, colon);
    std::string port = colon == std::string::npos ? defaultPort : authority.substr(colon + 1);
    // User info or a bracketed IPv6 host ends up in address and fails here.
    if (!IsDottedIPv4(address) || port.empty() || port.find_first_not_of("0123456789") != std::string::npos)
        return false;

    pinned->url = url.substr(0, hostStart) + host + (colon == std::string::npos ? "" : ":" + port) +
                  url.substr(authorityEnd);
    pinned->resolve = host + ":" + port + ":" + address;
    return true;
}
