#pragma once
// The shared client of the maker's web API: the POST with its fallback rule
// and the client-credentials token. Every request checks the server's
// certificate (the replies decide what the installer does next). Nothing is
// shared between calls: each builds its own header list and request, so calls
// may run on any thread at the same time.
#include <string>
#include <vector>

#include "services/webapi/api_hosts.h"

// The fixed values every web-API caller uses.
inline constexpr const char* kWebApiAppKey = "e89a9p41e0t1r13d19g5q14s.gafl";
inline constexpr const char* kWebApiClientSecret = "Vw7kLq2RnTz9bXe4HcY1uJm6PdGs3fAo8N";
inline constexpr const char* kWebApiTokenPath = "/v3/user/client/token";
inline constexpr const char* kStrategyApiVersion = "1.1.1";  // strategy and series calls
inline constexpr int kWebApiTimeoutSeconds = 10;

// {"grant_type":"client_credentials","app_secret":"<secret>"}, exactly, no blanks.
std::string ClientTokenBody();

// The integer member `code` of a JSON reply; -1 when the reply is empty, not
// JSON, not an object or has no integer `code`.
int GetReplyCode(const std::string& reply);

// One POST of body to base + path (UTF-8), HTTP/1.0, no header capture,
// 10-second time-out, certificate checked. Returns the reply body as
// CurlRequest gives it ("" on a transport failure).
std::string PostToApiBase(const std::string& base, const std::string& path,
                          const std::vector<std::string>& headers, const std::string& body);

// POSTs to the primary API base; when the reply's `code` is not 0 (also for an
// empty, HTML or non-JSON reply) the same path, headers and body go once to the
// fallback API base, and that reply is returned as it is.
std::string PostWebApi(const std::string& path, const std::vector<std::string>& headers, const std::string& body);

// The bearer token of the client-credentials request (POST of the token path
// with the header lines "X-Client-Type: 1", "Content-Type: application/json",
// "X-App-Key", "X-Client-Sn", "X-Prod-Id", "X-Prod-Ver", in that order).
// "" on failure; a non-zero `code` logs the whole reply. All texts UTF-8.
std::string GetClientToken(const std::string& productId, const std::string& clientSign, const std::string& version);
