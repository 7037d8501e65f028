#pragma once
// Host addresses from a DNS-over-HTTPS resolver, for hosts the system
// resolver finds no IPv4 address for. The query is signed with the account of
// http_dns_config.h; resolver 2 is asked when resolver 1 fails or answers
// nothing. The resolvers are addressed by IP and must prove that address
// with a trusted certificate (peer_address_check.h).
#include <cstdint>
#include <string>
#include <vector>

// Appends every dotted IPv4 address of the answer to addresses (not emptied
// first) and returns whether addresses holds any afterwards. A host that is
// not a plain host name is not sent anywhere.
bool QueryHttpDns(const std::string& host, std::vector<std::string>& addresses);

// The same, signed with the given time stamp (seconds since 1970) in place of
// the current time.
bool QueryHttpDnsAt(const std::string& host, uint64_t timestamp, std::vector<std::string>& addresses);
