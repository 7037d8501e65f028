/*
 * Keeps two analytics hosts and a port, and builds one server URL per host for a given project.
 * The values start from macros that the build may define beforehand, and SetAnalyticsHosts
 * replaces them at run time. URLs are built anew on each call, so lists handed out earlier keep
 * the old hosts.
 */
#include "services/analytics/analytics_hosts.h"

#include <mutex>

#ifndef IXO_ANALYTICS_HOST1
#define IXO_ANALYTICS_HOST1 "ixo-analytics1.test"
#endif
#ifndef IXO_ANALYTICS_HOST2
#define IXO_ANALYTICS_HOST2 "ixo-analytics2.test"
#endif
#ifndef IXO_ANALYTICS_PORT
#define IXO_ANALYTICS_PORT 8106
#endif

namespace {

struct AnalyticsHosts {
    std::mutex lock;
    std::string host1 = IXO_ANALYTICS_HOST1;
    std::string host2 = IXO_ANALYTICS_HOST2;
    int port = IXO_ANALYTICS_PORT;
};

AnalyticsHosts& Hosts() {
    static AnalyticsHosts hosts;
    return hosts;
}

}  // namespace

void SetAnalyticsHosts(const std::string& host1, const std::string& host2, int port) {
    AnalyticsHosts& hosts = Hosts();
    // All three values change under one lock, so a reader never pairs a new host with the old
    // port.
    std::lock_guard<std::mutex> guard(hosts.lock);
    hosts.host1 = host1;
    hosts.host2 = host2;
    hosts.port = port;
}

std::vector<std::string> GetAnalyticsServerUrls(const std::string& project) {
    AnalyticsHosts& hosts = Hosts();
    std::lock_guard<std::mutex> guard(hosts.lock);
    std::string tail = ":" + std::to_string(hosts.port) + "/sa?project=" + project;
    return {"https://" + hosts.host1 + tail, "https://" + hosts.host2 + tail};
}
