/*
 * Keeps the two resolver addresses and decodes the account. The addresses start as the build-time
 * values and can be replaced at run time, so they are read and written under g_resolverLock and
 * handed out as copies. The account has no such state: GetHttpDnsAccount unscrambles it afresh on
 * each call.
 */
#include "foundation/http/http_dns_config.h"

#include "foundation/hash/base64.h"

#include <mutex>

// Set by this library's build (IXO_DOH_* cache variables).
#if !defined(IXO_DOH_RESOLVER1) || !defined(IXO_DOH_RESOLVER2) || !defined(IXO_DOH_ACCOUNT_ID) || \
    !defined(IXO_DOH_SECRET) || !defined(IXO_DOH_ACCESS_KEY)
#error "The DNS-over-HTTPS resolvers and account are build-time configuration."
#endif

namespace {

std::mutex g_resolverLock;

struct Resolvers {
    std::string first = IXO_DOH_RESOLVER1;
    std::string second = IXO_DOH_RESOLVER2;
};

// Returns a reference to the shared pair, so the caller must hold g_resolverLock while using it.
Resolvers& CurrentResolvers() {
    static Resolvers resolvers;
    return resolvers;
}

}  // namespace

std::string GetHttpDnsResolver1() {
    std::lock_guard<std::mutex> lock(g_resolverLock);
    return CurrentResolvers().first;
}

std::string GetHttpDnsResolver2() {
    std::lock_guard<std::mutex> lock(g_resolverLock);
    return CurrentResolvers().second;
}

void SetHttpDnsResolvers(const std::string& resolver1, const std::string& resolver2) {
    std::lock_guard<std::mutex> lock(g_resolverLock);
    CurrentResolvers().first = resolver1;
    CurrentResolvers().second = resolver2;
}

std::string UnscrambleCredential(const std::string& scrambled) {
    if (scrambled.size() < kCredentialNoiseOffset + kCredentialNoiseLength) return std::string();
    std::string base64 = scrambled;
    // "abcdXXXXXefgh" becomes "abcdefgh": five characters go, from index 4 on. The check above
    // asks for at least 9 characters, so the whole run is there to remove.
    base64.erase(kCredentialNoiseOffset, kCredentialNoiseLength);
    return Base64Decode(base64);
}

HttpDnsAccount GetHttpDnsAccount() {
    HttpDnsAccount account;
    account.accountId = UnscrambleCredential(IXO_DOH_ACCOUNT_ID);
    account.secret = UnscrambleCredential(IXO_DOH_SECRET);
    account.accessKey = UnscrambleCredential(IXO_DOH_ACCESS_KEY);
    return account;
}
