/*
 * Decides by the scheme of a URL which protocols its redirects may use.
 */
#include "foundation/http/redirect_policy.h"

#include <cctype>

bool IsHttpsUrl(const std::string& url) {
    static const char kScheme[] = "https://";
    const size_t length = sizeof(kScheme) - 1;
    if (url.size() < length) return false;
    for (size_t i = 0; i < length; ++i) {
        // tolower needs an unsigned char value; a negative char from a non-ASCII byte would be
        // undefined behaviour.
        if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) return false;
    }
    return true;
}

void ApplyRedirectPolicy(CURL* handle, const std::string& url) {
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, IsHttpsUrl(url) ? "https" : "http,https");
}
