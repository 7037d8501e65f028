/*
 * Joins the server base from literals at compile time; the licence address can change at run time,
 * so its setter and getter share a lock.
 */
#include "installer/config_defaults.h"

#include <mutex>

#ifndef IXO_PLATFORM_HOST
#define IXO_PLATFORM_HOST "ixo-platform.test"
#endif
#ifndef IXO_DEFAULT_LICENSE_URL
#define IXO_DEFAULT_LICENSE_URL "https://ixo-web.test/license"
#endif

// IXO_WIDEN expands its argument first; pasting directly would give LIXO_PLATFORM_HOST, not
// L"ixo-platform.test".
#define IXO_WIDEN2(text) L##text
#define IXO_WIDEN(text) IXO_WIDEN2(text)

namespace {

struct LicenseUrl {
    std::mutex lock;
    std::wstring url = IXO_WIDEN(IXO_DEFAULT_LICENSE_URL);
};

LicenseUrl& License()
{
    // Built on first use, so initializers of other globals may already call in.
    static LicenseUrl license;
    return license;
}

} // namespace

std::wstring GetDefaultServerHost()
{
    return L"http://" IXO_WIDEN(IXO_PLATFORM_HOST) L"/";
}

void SetDefaultLicenseUrl(const std::wstring& url)
{
    LicenseUrl& license = License();
    std::lock_guard<std::mutex> guard(license.lock);
    license.url = url;
}

std::wstring GetDefaultLicenseUrl()
{
    LicenseUrl& license = License();
    std::lock_guard<std::mutex> guard(license.lock);
    return license.url;
}
