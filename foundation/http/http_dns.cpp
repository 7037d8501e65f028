/*
 * Asks an HTTPS resolver for the IPv4 addresses of a host. The query path is signed once, with a
 * SHA-256 digest, and the same path goes to the second resolver when the first gives an error or
 * no text. The answer is then cut into addresses that are appended to the caller's list.
 */
#include "foundation/http/http_dns.h"

#include "foundation/hash/sha256.h"
#include "foundation/http/address_text.h"
#include "foundation/http/curl_request.h"
#include "foundation/http/http_dns_config.h"
#include "foundation/system/string_util.h"
#include "foundation/system/text_convert.h"

#include <ctime>

namespace {

std::string AskResolver(const std::string& resolver, const std::string& path, int& resultCode) {
    resultCode = 0;
    return CurlRequest(CURL_REQUEST_GET, Utf8ToWide(resolver + path), {}, true, false, std::string(), resultCode, 10);
}

// The short answer is ["a.b.c.d", "e.f.g.h"]; anything in it that is not a
// quoted dotted IPv4 address is dropped.
void ParseShortAnswer(const std::string& answer, std::vector<std::string>& addresses) {
    std::wstring text = Utf8ToWide(answer);
    Trim(text, L" \t\r\n");
    if (text.size() < 2) return;
    std::vector<std::wstring> pieces;
    SplitString(text.substr(1, text.size() - 2), L",", pieces);
    for (std::wstring& piece : pieces) {
        if (piece.size() <= 1) continue;
        Trim(piece, L" ");
        if (piece.size() < 2) continue;
        std::string address = WideToUtf8(piece.substr(1, piece.size() - 2));
        if (IsDottedIPv4(address)) addresses.push_back(address);
    }
}

}  // namespace

bool QueryHttpDns(const std::string& host, std::vector<std::string>& addresses) {
    return QueryHttpDnsAt(host, static_cast<uint64_t>(time(nullptr)), addresses);
}

bool QueryHttpDnsAt(const std::string& host, uint64_t timestamp, std::vector<std::string>& addresses) {
    // The host goes into the query string unescaped, so a name with characters such as "&" must
    // stop here.
    if (!IsPlainHostName(host)) return !addresses.empty();

    HttpDnsAccount account = GetHttpDnsAccount();
    std::string stamp = std::to_string(timestamp);
    // The digest depends on the order of these texts, and the stamp must be the same text that is
    // sent as "ts".
    std::string key = Sha256::HexDigest(account.accountId + account.secret + stamp + host + account.accessKey);
    std::string path = "/resolve?type=1&short=1&uid=" + account.accountId + "&ak=" + account.accessKey +
                       "&name=" + host + "&ts=" + stamp + "&key=" + key;

    int resultCode = 0;
    std::string answer = AskResolver(GetHttpDnsResolver1(), path, resultCode);
    if (answer.empty() || resultCode != 0) answer = AskResolver(GetHttpDnsResolver2(), path, resultCode);

    ParseShortAnswer(answer, addresses);
    return !addresses.empty();
}
