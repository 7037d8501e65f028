/*
 * Builds libcurl string lists and sets the options shared by requests, leaving redirect and
 * certificate rules to their own modules.
 */
#include "foundation/http/curl_handle.h"

#include "foundation/http/redirect_policy.h"
#include "foundation/http/tls_settings.h"

CurlList BuildCurlList(const std::vector<std::string>& lines) {
    CurlList list;
    for (const std::string& line : lines) {
        curl_slist* grown = curl_slist_append(list.get(), line.c_str());
        if (!grown) break;  // out of memory: send what was built
        // Appending returns the head of the same list, so the old pointer must be released first;
        // reset alone would free the list just extended.
        list.release();
        list.reset(grown);
    }
    return list;
}

void ApplyCommonCurlOptions(CURL* handle, long timeoutSeconds, TlsCheck tls, const std::string& url) {
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    ApplyRedirectPolicy(handle, url);
    curl_easy_setopt(handle, CURLOPT_IPRESOLVE, static_cast<long>(CURL_IPRESOLVE_V4));
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, 5L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, timeoutSeconds);
    // Keeps libcurl from using signals for time-outs, which matters when requests run on several
    // threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    ApplyTlsPolicy(handle, tls == TlsCheck::Verify, url);
}
