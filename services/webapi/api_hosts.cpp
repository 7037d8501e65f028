/*
 * Keeps both base addresses in one process-wide object whose mutex the setter and the getters
 * take. The build's macros give the starting values, and SetApiHosts replaces the pair under a
 * single lock.
 */
#include "services/webapi/api_hosts.h"

#include <mutex>

#ifndef IXO_API_PRIMARY_BASE
#define IXO_API_PRIMARY_BASE "https://ixo-primary.test"
#endif
#ifndef IXO_API_FALLBACK_BASE
#define IXO_API_FALLBACK_BASE "https://ixo-fallback.test"
#endif

namespace {

struct ApiHosts {
    std::mutex lock;
    std::string primary = IXO_API_PRIMARY_BASE;
    std::string fallback = IXO_API_FALLBACK_BASE;
};

// Built on the first call, so an address can be had even while other static objects are still
// being initialised.
ApiHosts& Hosts() {
    static ApiHosts hosts;
    return hosts;
}

}  // namespace

void SetApiHosts(const std::string& primaryBase, const std::string& fallbackBase) {
    ApiHosts& hosts = Hosts();
    std::lock_guard<std::mutex> guard(hosts.lock);
    hosts.primary = primaryBase;
    hosts.fallback = fallbackBase;
}

std::string GetPrimaryApiBase() {
    ApiHosts& hosts = Hosts();
    std::lock_guard<std::mutex> guard(hosts.lock);
    return hosts.primary;
}

std::string GetFallbackApiBase() {
    ApiHosts& hosts = Hosts();
    std::lock_guard<std::mutex> guard(hosts.lock);
    return hosts.fallback;
}
