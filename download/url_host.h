#pragma once
// The host part of download URLs, and pinning that host to one address.
#include <string>
#include <vector>

namespace ns_FYR {

// The text after "://" up to the next "/" (port included); empty without "://".
std::string GetUrlHost(const std::string& url);

// The host part without its port ("name" of "name:8080").
std::string GetHostName(const std::string& hostPart);

// The explicit port of the host part; 0 when there is none.
int GetHostPort(const std::string& hostPart);

// CURLOPT_RESOLVE entries that send every request for the URL's host to the
// address: "name:443:address", "name:80:address", and "name:port:address"
// when the URL names a port of its own (otherwise that port would bypass the
// chosen address). Empty for an empty address or host.
std::vector<std::string> BuildResolveEntries(const std::string& url, const std::string& address);

} // namespace ns_FYR
