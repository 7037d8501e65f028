#include "foundation/http/tls_settings.h"

#include "foundation/http/peer_address_check.h"
#include "foundation/system/text_convert.h"

#include <mutex>
#include <vector>

// Build-time default, UTF-8; empty means the system's roots.
#ifndef IXO_HTTP_CA_FILE
#define IXO_HTTP_CA_FILE ""
#endif

namespace {

std::mutex g_caFileLock;

std::wstring& CaFile() {
    static std::wstring path = Utf8ToWide(IXO_HTTP_CA_FILE);
    return path;
}

}  // namespace

void SetHttpCaFile(const std::wstring& path) {
    std::lock_guard<std::mutex> lock(g_caFileLock);
    CaFile() = path;
}

std::wstring GetHttpCaFile() {
    std::lock_guard<std::mutex> lock(g_caFileLock);
    return CaFile();
}

void ApplyTlsPolicy(CURL* handle, bool verify, const std::string& url) {
    if (!verify) {
        curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 0L);
        return;
    }
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    // A revocation server that cannot be reached must not stop the installer
    // on a network that blocks it; a certificate known to be revoked still fails.
    curl_easy_setopt(handle, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_REVOKE_BEST_EFFORT));
    std::wstring caFile = GetHttpCaFile();
    if (!caFile.empty()) {
        // libcurl copies the text; it expects UTF-8 file names on Windows.
        std::string utf8 = WideToUtf8(caFile);
        curl_easy_setopt(handle, CURLOPT_CAINFO, utf8.c_str());
    }
    std::vector<unsigned char> address;
    if (!url.empty() && UrlHostAddress(url, &address)) RequirePeerAddressInCertificate(handle);
}
