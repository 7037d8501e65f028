#pragma once
// What the product configuration falls back to when its document is silent:
// the maker's platform host (the server base URL) and the maker's licence
// page. Both are deployment values named by the build (IXO_PLATFORM_HOST,
// IXO_DEFAULT_LICENSE_URL); tests may change the licence page at run time.
#include <string>

// "http://" + platform host + "/".
std::wstring GetDefaultServerHost();

// Meant for start-up, before other threads read it; the getter returns a copy.
void SetDefaultLicenseUrl(const std::wstring& url);
std::wstring GetDefaultLicenseUrl();
