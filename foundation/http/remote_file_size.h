#pragma once
// Asks a server for the size of the file at a URL.
#include <atomic>
#include <cstdint>
#include <string>

// A HEAD request, then a GET request when HEAD gives no size. The size is the
// Content-Length of the final response of a redirect chain, and only when
// that response is a success (2xx): an error page's length is no file size.
// The GET stops at the first byte of the body. host: when the URL names a
// dotted IPv4 address, the host name that address belongs to; the request
// then goes to that address under the host's name (certificate included).
// cancel: when given and set (from any thread), a request under way ends at
// its next progress check and no further one starts. Returns 0 when no size
// is known.
int64_t GetRemoteFileSize(const std::wstring& url, const std::wstring& host,
                          const std::atomic<bool>* cancel = nullptr);
