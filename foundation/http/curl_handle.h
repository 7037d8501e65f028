#pragma once
// Owning wrappers for libcurl's handles and the options every request of the
// program shares, so each request function reads as one straight flow.
#include <curl/curl.h>

#include <memory>
#include <string>
#include <vector>

struct CurlEasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;

struct CurlListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlList = std::unique_ptr<curl_slist, CurlListDeleter>;

struct CurlMimeDeleter {
    void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};
using CurlMime = std::unique_ptr<curl_mime, CurlMimeDeleter>;

// A libcurl string list of the lines, in order; null for no lines.
CurlList BuildCurlList(const std::vector<std::string>& lines);

// Whether a request checks the server's certificate chain and host name.
// Only requests whose replies drive nothing may skip the check.
enum class TlsCheck {
    Verify,
    Skip,
};

// Follow redirects (from an https URL to https only, see redirect_policy.h),
// IPv4 only, connect time-out 5 s, the given total time-out,
// no signals, and the certificate policy for the request's URL (whose host may
// be an IP address; see ApplyTlsPolicy).
void ApplyCommonCurlOptions(CURL* handle, long timeoutSeconds, TlsCheck tls, const std::string& url = std::string());
