#pragma once
// The certificate check for servers addressed by IP, such as the
// DNS-over-HTTPS resolvers. libcurl's own host check (with Schannel) matches
// DNS names only, so a server addressed by IP could never pass it; for such a
// URL libcurl keeps checking the chain, and this check takes the place of its
// name check: the server's certificate must hold an IP-address entry equal to
// the address in the URL, or the request is stopped before it is sent.
#include <windows.h>
#include <wincrypt.h>

#include <curl/curl.h>

#include <string>
#include <vector>

// The address of the URL's host as network-order bytes (4 for IPv4, 16 for
// IPv6) when the host is an IP literal; false for a host name or a URL that
// does not parse.
bool UrlHostAddress(const std::string& url, std::vector<unsigned char>* address);

// The certificate's subject-alternative-name extension holds an IP-address
// entry with exactly these bytes. A common name or a DNS entry spelling the
// address does not count.
bool CertificateNamesAddress(PCCERT_CONTEXT certificate, const std::vector<unsigned char>& address);

// For a handle whose URL host is an IP literal: switches libcurl's name check
// off and has every connection of the transfer checked as above before its
// request goes out. A redirect to a host name is refused, since libcurl would
// no longer check that name.
void RequirePeerAddressInCertificate(CURL* handle);
