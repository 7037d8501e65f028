#pragma once
// Where a request may be redirected to. A request that starts at an https
// address stays on https: a redirect to plain http would hand the rest of the
// exchange (a package, a configuration, a client sign) to anyone on the path.
// Requests that start at http may be redirected to http or https.
#include <curl/curl.h>

#include <string>

// True when the URL starts with "https://" (in any letter case).
bool IsHttpsUrl(const std::string& url);

// Sets the protocols libcurl may follow a redirect to, for a request that
// starts at url: https only for an https address, http and https otherwise.
void ApplyRedirectPolicy(CURL* handle, const std::string& url);
