/*
 * Resolves a host name to IPv4 addresses through Winsock, or hands the whole question to a
 * replacement function when one is set.
 */
#include "download/system_resolver.h"

#include <winsock2.h>

#include <atomic>
#include <cstring>

namespace ns_FYR {

namespace {

std::atomic<SystemResolverHook> g_hook{nullptr};

} // namespace

void SetSystemResolverHook(SystemResolverHook hook)
{
    g_hook.store(hook);
}

bool ResolveWithSystem(const std::string& host, std::vector<uint32_t>* addresses)
{
    if (addresses == nullptr) {
        return false;
    }
    addresses->clear();
    // Loaded once into a local, so a hook cleared meanwhile cannot become null between the test
    // and the call.
    if (SystemResolverHook hook = g_hook.load()) {
        return hook(host, addresses);
    }
    // Winsock counts startups per process; each successful one needs its own WSACleanup.
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
        return false;
    }
    // gethostbyname's result lives in thread-local storage of Winsock: copied
    // out at once.
    const hostent* entry = gethostbyname(host.c_str());
    if (entry != nullptr && entry->h_addrtype == AF_INET && entry->h_length == 4) {
        for (char** item = entry->h_addr_list; *item != nullptr; ++item) {
            uint32_t address = 0;
            memcpy(&address, *item, sizeof(address));
            addresses->push_back(address);
        }
    }
    WSACleanup();
    return !addresses->empty();
}

} // namespace ns_FYR
