#pragma once
// Where certificates of HTTPS servers are checked against. By default the
// system's trusted roots; a deployment (or a test run) may name a CA file
// instead, at build time (IXO_HTTP_CA_FILE) or at start-up, and then the
// chain must lead to a certificate of that file.
#include <curl/curl.h>

#include <string>

// Names the CA file for every later verified request; empty restores the
// system's roots. Meant for start-up, before requests run on other threads.
void SetHttpCaFile(const std::wstring& path);
std::wstring GetHttpCaFile();

// verify: check peer and host name (with the CA file when one is named);
// otherwise accept any certificate. url is the request's URL: when its host is
// an IP address, the certificate must name that address instead (see
// peer_address_check.h); without it every host counts as a name.
void ApplyTlsPolicy(CURL* handle, bool verify, const std::string& url = std::string());
