/*
 * Checks that an HTTPS server addressed by IP holds a certificate for that address.
 * RequirePeerAddressInCertificate installs CheckPeerAddress on a handle, and libcurl calls it when
 * a connection is ready but the request is unsent. The callback takes the address from the URL now
 * in use, fetches the server's certificate from the Schannel session and compares the two through
 * CertificateNamesAddress. A step that fails logs a reason and aborts the transfer, so missing
 * information counts as a refusal.
 */
#include "foundation/http/peer_address_check.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#define SECURITY_WIN32
#include <security.h>
#include <schannel.h>

#include <algorithm>
#include <memory>

#include "foundation/http/address_text.h"
#include "foundation/log/simple_log.h"

namespace {

struct CurlUrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlTextDeleter {
    void operator()(char* text) const { curl_free(text); }
};
struct CertificateDeleter {
    void operator()(const CERT_CONTEXT* certificate) const { CertFreeCertificateContext(certificate); }
};
// CryptDecodeObjectEx allocates its result with LocalAlloc when given CRYPT_DECODE_ALLOC_FLAG, so
// the block has to go back through LocalFree.
struct LocalDeleter {
    void operator()(void* block) const { LocalFree(block); }
};

// The scheme and the host of a URL as libcurl reads them (an IPv6 host in
// brackets, an IPv4 host in dotted decimal).
bool SplitUrl(const std::string& url, std::string* scheme, std::string* host)
{
    std::unique_ptr<CURLU, CurlUrlDeleter> parsed(curl_url());
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return false;
    char* schemeText = nullptr;
    char* hostText = nullptr;
    curl_url_get(parsed.get(), CURLUPART_SCHEME, &schemeText, 0);
    curl_url_get(parsed.get(), CURLUPART_HOST, &hostText, 0);
    // Both texts are owned before the test, so one is still freed when the other could not be
    // fetched.
    std::unique_ptr<char, CurlTextDeleter> ownScheme(schemeText);
    std::unique_ptr<char, CurlTextDeleter> ownHost(hostText);
    if (!schemeText || !hostText)
        return false;
    *scheme = schemeText;
    *host = hostText;
    return true;
}

bool HostAddress(const std::string& host, std::vector<unsigned char>* address)
{
    // The brackets must go, since inet_pton wants the bare address: "[::1]" becomes 16 bytes,
    // fifteen zeros and a 1.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        IN6_ADDR bytes = {};
        if (inet_pton(AF_INET6, host.substr(1, host.size() - 2).c_str(), &bytes) != 1)
            return false;
        const unsigned char* first = reinterpret_cast<const unsigned char*>(&bytes);
        address->assign(first, first + sizeof(bytes));
        return true;
    }
    IN_ADDR bytes = {};
    if (!IsDottedIPv4(host) || inet_pton(AF_INET, host.c_str(), &bytes) != 1)
        return false;
    const unsigned char* first = reinterpret_cast<const unsigned char*>(&bytes);
    address->assign(first, first + sizeof(bytes));
    return true;
}

void LogRefusal(const char* why, const char* url)
{
    if (g_simpleLog)
        g_simpleLog->Write(LOG_ERROR, "[ERROR] tls address check, %s, url=[%s].", why, url ? url : "");
}

// Runs once a connection stands (TLS handshake and libcurl's chain check
// done) and before the request is sent on it, for the first URL and for every
// redirect. clientp is the easy handle.
int CheckPeerAddress(void* clientp, char*, char*, int, int)
{
    CURL* handle = static_cast<CURL*>(clientp);
    char* url = nullptr;
    std::string scheme;
    std::string host;
    // After a redirect the effective URL is the redirect's target, so the check follows the host
    // that this request goes to.
    if (curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &url) != CURLE_OK || !url ||
        !SplitUrl(url, &scheme, &host)) {
        LogRefusal("no url", url);
        return CURL_PREREQFUNC_ABORT;
    }
    if (scheme == "http")
        return CURL_PREREQFUNC_OK;  // a redirect to plain text carries no certificate to check
    std::vector<unsigned char> address;
    if (scheme != "https" || !HostAddress(host, &address)) {
        LogRefusal("redirected to a host the check cannot cover", url);
        return CURL_PREREQFUNC_ABORT;
    }

    curl_tlssessioninfo* session = nullptr;
    // internals points to a Schannel context handle only under the Schannel backend. With another
    // TLS library the cast below would misread a foreign object, so that case aborts.
    if (curl_easy_getinfo(handle, CURLINFO_TLS_SSL_PTR, &session) != CURLE_OK || !session ||
        session->backend != CURLSSLBACKEND_SCHANNEL || !session->internals) {
        LogRefusal("no tls session", url);
        return CURL_PREREQFUNC_ABORT;
    }
    PCCERT_CONTEXT peer = nullptr;
    SECURITY_STATUS status = QueryContextAttributesW(static_cast<CtxtHandle*>(session->internals),
                                                     SECPKG_ATTR_REMOTE_CERT_CONTEXT, &peer);
    // The query hands over a certificate reference that the caller must free. Owning it before the
    // status test covers the early returns as well.
    std::unique_ptr<const CERT_CONTEXT, CertificateDeleter> certificate(peer);
    if (status != SEC_E_OK || !certificate) {
        LogRefusal("no server certificate", url);
        return CURL_PREREQFUNC_ABORT;
    }
    if (!CertificateNamesAddress(certificate.get(), address)) {
        LogRefusal("the certificate names no such address", url);
        return CURL_PREREQFUNC_ABORT;
    }
    return CURL_PREREQFUNC_OK;
}

}  // namespace

bool UrlHostAddress(const std::string& url, std::vector<unsigned char>* address)
{
    std::string scheme;
    std::string host;
    return SplitUrl(url, &scheme, &host) && HostAddress(host, address);
}

bool CertificateNamesAddress(PCCERT_CONTEXT certificate, const std::vector<unsigned char>& address)
{
    if (!certificate || address.empty())
        return false;
    const CERT_INFO* info = certificate->pCertInfo;
    PCERT_EXTENSION extension = CertFindExtension(szOID_SUBJECT_ALT_NAME2, info->cExtension, info->rgExtension);
    if (!extension)
        return false;
    CERT_ALT_NAME_INFO* names = nullptr;
    DWORD size = 0;
    if (!CryptDecodeObjectEx(X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, X509_ALTERNATE_NAME,
                             extension->Value.pbData, extension->Value.cbData, CRYPT_DECODE_ALLOC_FLAG, nullptr,
                             &names, &size))
        return false;
    std::unique_ptr<void, LocalDeleter> own(names);
    for (DWORD i = 0; i < names->cAltEntry; ++i) {
        const CERT_ALT_NAME_ENTRY& entry = names->rgAltEntry[i];
        // The length is compared first because std::equal reads address.size() bytes from pbData;
        // it also keeps a 4-byte entry from matching the start of a 16-byte address.
        if (entry.dwAltNameChoice == CERT_ALT_NAME_IP_ADDRESS && entry.IPAddress.cbData == address.size() &&
            std::equal(address.begin(), address.end(), entry.IPAddress.pbData))
            return true;
    }
    return false;
}

void RequirePeerAddressInCertificate(CURL* handle)
{
    // Replaces the value 2 that ApplyTlsPolicy has just set; the last value counts, so this must
    // run after it. The peer option is left alone, which keeps the chain check on.
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 0L);
    curl_easy_setopt(handle, CURLOPT_PREREQFUNCTION, CheckPeerAddress);
    // The handle is passed as the callback's clientp, so that the callback can ask it for the
    // current URL and TLS session.
    curl_easy_setopt(handle, CURLOPT_PREREQDATA, handle);
}
