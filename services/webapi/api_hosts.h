#pragma once
// The two base addresses of the maker's web API: the primary API base and the
// fallback API base, "https://host[:port][/path]" without a trailing slash.
// A build names them with the CMake cache values IXO_API_PRIMARY_BASE and
// IXO_API_FALLBACK_BASE; a test run points them at the local substitute with
// SetApiHosts before its first request (and names the test CA with
// SetHttpCaFile of foundation/http/tls_settings.h, since every web-API request
// checks the server's certificate).
#include <string>

// UTF-8 texts. Meant for start-up, before requests run on other threads; the
// getters return copies, so a later change never tears a running request.
void SetApiHosts(const std::string& primaryBase, const std::string& fallbackBase);
std::string GetPrimaryApiBase();
std::string GetFallbackApiBase();
