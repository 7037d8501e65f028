#pragma once
// The two analytics hosts and the port they listen on. A build names them with
// the CMake cache values IXO_ANALYTICS_HOST1, IXO_ANALYTICS_HOST2 and
// IXO_ANALYTICS_PORT; a test run points them at the local collector with
// SetAnalyticsHosts before analytics is initialised.
#include <string>
#include <vector>

// Host names without scheme or port, UTF-8.
void SetAnalyticsHosts(const std::string& host1, const std::string& host2, int port);

// "https://" + host + ":" + port + "/sa?project=" + project for host 1, then
// host 2: the servers handed to AnalyticsMgr::Init, tried in that order.
std::vector<std::string> GetAnalyticsServerUrls(const std::string& project);
