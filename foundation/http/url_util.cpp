/*
 * Works on copies of the caller's URL, one extended with the current time as a parameter, one
 * trimmed to test its scheme.
 */
#include "foundation/http/url_util.h"

#include "foundation/system/string_util.h"

#include <cstdint>
#include <ctime>

std::wstring AppendTimestampParam(const std::wstring& url) {
    uint32_t seconds = static_cast<uint32_t>(time(nullptr));
    std::wstring result = url;
    result += url.find(L'?') == std::wstring::npos ? L"?" : L"&";
    result += L"_t=";
    result += std::to_wstring(seconds);
    return result;
}

bool IsHttpUrl(const std::wstring& text) {
    std::wstring trimmed = text;
    Trim(trimmed, L" ");
    if (trimmed.compare(0, 7, L"http://") == 0) return trimmed.size() > 7;
    if (trimmed.compare(0, 8, L"https://") == 0) return trimmed.size() > 8;
    return false;
}
