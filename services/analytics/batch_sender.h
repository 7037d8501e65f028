#pragma once
// The analytics servers as the SDK reaches them: one POST per server in list
// order until one accepts the batch with HTTP status 200.
#include <atomic>
#include <map>
#include <string>
#include <vector>

namespace analytics_sdk {

struct HttpResponse {
    long status = -1;  // -1: no HTTP answer (body: the transport error)
    std::string body;
    std::map<std::string, std::string> headers;
};

// One POST with its own transfer: user agent "IxoAnalytics CPP SDK 0.8",
// certificates not checked, 3 s in all, no redirects. A "Content-Type" line
// is sent only when contentType is not empty. Once *abort is set, the
// transfer ends at its next progress check (status -1).
HttpResponse HttpPost(const std::string& url, const std::string& body, const std::string& contentType,
                      const std::map<std::string, std::string>& headers,
                      const std::atomic<bool>* abort = nullptr);

// Encodes the batch (a JSON array of records) and posts it to each server in
// turn; true at the first status 200. An abort ends the attempt at once.
bool SendBatch(const std::vector<std::string>& servers, const std::string& batch,
               const std::map<std::string, std::string>& headers, const std::atomic<bool>* abort = nullptr);

}  // namespace analytics_sdk
