#pragma once
// The system's own name resolution for download hosts, in one place so that
// tests can answer in its stead (a name unknown to the tests' machine would
// otherwise be sent to its DNS server).
#include <cstdint>
#include <string>
#include <vector>

namespace ns_FYR {

// The IPv4 addresses (in network byte order) that the system resolver gives
// for the host name; false when it gives none.
bool ResolveWithSystem(const std::string& host, std::vector<uint32_t>* addresses);

// Test hook: answers in place of the system resolver; null restores it.
using SystemResolverHook = bool (*)(const std::string& host, std::vector<uint32_t>* addresses);
void SetSystemResolverHook(SystemResolverHook hook);

} // namespace ns_FYR
