#pragma once
// The program's one blocking HTTP call outside the download engine's range
// connections. Each call builds a fresh libcurl easy handle, so calls may run
// on any thread at the same time.
#include <cstddef>
#include <string>
#include <vector>

enum CurlRequestType {
    CURL_REQUEST_GET = 0,
    CURL_REQUEST_HEAD = 1,
    CURL_REQUEST_POST = 2,
};

// libcurl's write and header callback: appends size * count bytes to the
// std::string that target points to.
size_t CurlWriteToString(char* bytes, size_t size, size_t count, void* target);

// headers: complete header lines, sent in order. captureHeaders puts the
// response headers (every response of a redirect chain, as received) in front
// of the body. The body comes back with every "\r\n" removed, whatever the
// outcome; resultCode receives libcurl's result (0 on success) and is left
// alone when no handle can be made. The HTTP status is not looked at.
// "https://" servers must prove their name with a trusted certificate.
std::string CurlRequest(CurlRequestType type, const std::wstring& url, const std::vector<std::string>& headers,
                        bool http10, bool captureHeaders, const std::string& postBody, int& resultCode,
                        int timeoutSeconds);

// The same without any certificate check. Only for requests whose replies the
// program never acts on (analytics events, the end-of-run track report).
std::string CurlRequestUnverified(CurlRequestType type, const std::wstring& url,
                                  const std::vector<std::string>& headers, bool http10, bool captureHeaders,
                                  const std::string& postBody, int& resultCode, int timeoutSeconds);
