#pragma once
// Where DNS-over-HTTPS queries go and the account they are signed with. The
// values are build-time configuration (IXO_DOH_* definitions of this library);
// the resolvers may be changed at start-up, which the tests use to point them
// at a local server.
#include <string>

struct HttpDnsAccount {
    std::string accountId;
    std::string secret;
    std::string accessKey;
};

// "https://" followed by the resolver's address, without a path.
std::string GetHttpDnsResolver1();
std::string GetHttpDnsResolver2();
void SetHttpDnsResolvers(const std::string& resolver1, const std::string& resolver2);

// The credentials are stored scrambled: Base64 text with a run of
// kCredentialNoiseLength extra characters inserted after its first
// kCredentialNoiseOffset characters. Empty for a text too short to hold them.
constexpr size_t kCredentialNoiseOffset = 4;
constexpr size_t kCredentialNoiseLength = 5;
std::string UnscrambleCredential(const std::string& scrambled);

// The account, unscrambled.
HttpDnsAccount GetHttpDnsAccount();
