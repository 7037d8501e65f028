#pragma once
// Multipart upload of one file (logs, support attachments).
#include <string>
#include <vector>

// POSTs, over HTTP/1.0, a form with one part named "file" holding the file at
// filePath (UTF-8; the part carries the file's name). The server must prove
// its name with a trusted certificate. Returns the response body with every
// "\r\n" removed; resultCode receives libcurl's result (0 on success), and a
// file that cannot be read fails before anything is sent.
std::string CurlFormDataRequest(const std::string& url, const std::vector<std::string>& headers,
                                const std::string& filePath, int& resultCode);
