/*
 * Keeps one process-wide list of host names and tests addresses against it. Adding a page and
 * checking a document both reduce the address with HttpsHostOf, so the two sides compare the same
 * lower-case form. The list starts empty, and no document passes until a page has been added.
 */
#include "app/bridge/bridge_pages.h"

#include <algorithm>
#include <cwctype>
#include <vector>

namespace {

std::vector<std::wstring>& AllowedHosts() {
    static std::vector<std::wstring> hosts;
    return hosts;
}

}  // namespace

std::wstring HttpsHostOf(const std::wstring& address) {
    static const wchar_t kScheme[] = L"https://";
    const size_t schemeLength = 8;
    if (address.size() <= schemeLength) return std::wstring();
    for (size_t i = 0; i < schemeLength; ++i) {
        if (std::towlower(address[i]) != kScheme[i]) return std::wstring();
    }
    // The browser ends the authority at a backslash as at a slash.
    const size_t end = address.find_first_of(L"/\\?#", schemeLength);
    std::wstring authority = address.substr(schemeLength, end == std::wstring::npos ? std::wstring::npos
                                                                                     : end - schemeLength);
    const size_t at = authority.rfind(L'@');
    if (at != std::wstring::npos) authority = authority.substr(at + 1);
    std::wstring host = authority;
    if (!host.empty() && host[0] == L'[') {
        // An IPv6 literal has colons of its own, so it is kept up to its closing bracket, brackets
        // included, and not cut at the first colon.
        const size_t close = host.find(L']');
        if (close == std::wstring::npos) return std::wstring();
        host = host.substr(0, close + 1);
    } else {
        const size_t colon = host.find(L':');
        if (colon != std::wstring::npos) host = host.substr(0, colon);
    }
    std::transform(host.begin(), host.end(), host.begin(), [](wchar_t c) { return std::towlower(c); });
    return host;
}

void AllowBridgePage(const std::wstring& pageUrl) {
    const std::wstring host = HttpsHostOf(pageUrl);
    if (host.empty()) return;
    std::vector<std::wstring>& hosts = AllowedHosts();
    if (std::find(hosts.begin(), hosts.end(), host) == hosts.end()) hosts.push_back(host);
}

void ClearBridgePages() { AllowedHosts().clear(); }

bool IsBridgeDocument(const std::wstring& address) {
    const std::wstring host = HttpsHostOf(address);
    if (host.empty()) return false;
    const std::vector<std::wstring>& hosts = AllowedHosts();
    return std::find(hosts.begin(), hosts.end(), host) != hosts.end();
}
