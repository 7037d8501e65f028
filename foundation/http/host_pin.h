#pragma once
// Sending a request to one chosen address of a host. Putting the address in
// the URL and the name in a "Host:" header would offer the address as the TLS
// server name, and no certificate names an address; instead the URL keeps the
// host name and libcurl is told which address that name stands for.
#include <string>

struct PinnedUrl {
    std::string url;      // the URL with the host name in place of the address
    std::string resolve;  // "host:port:address", for CURLOPT_RESOLVE
};

// url: "http://" or "https://" URL whose host part is a dotted IPv4 address;
// host: the name that address belongs to. False (pinned untouched) for any
// other URL, or a host that is not a plain host name.
bool PinHostToAddress(const std::string& url, const std::string& host, PinnedUrl* pinned);
