#pragma once
// How a batch of analytics records travels: gzip, then Base64, then
// URL-encoding, inside the form body "data_list=...&gzip=1".
#include <string>

namespace analytics_sdk {

// The gzip stream (level 9) of text; false (a message on stderr) when zlib fails.
bool GzipCompress(const std::string& text, std::string& out);

// Letters, digits and "-", ".", "_", "~" stay; every other byte is "%XX".
std::string UrlEncode(const std::string& text);

// out = "data_list=" + UrlEncode(Base64(gzip(text))) + "&gzip=1"; false when
// the compression fails.
bool EncodeRecords(const std::string& text, std::string& out);

namespace utils {
// The standard alphabet with "=" padding.
std::string Base64Encode(const std::string& bytes);
}  // namespace utils

}  // namespace analytics_sdk
