/*
 * Encodes a batch once and posts the same bytes to one server after another until one answers 200.
 * Each post runs on its own libcurl handle, whose callbacks gather body and headers into the
 * response while the transfer blocks the calling thread. The caller's abort flag is shared by both
 * levels: it ends the running transfer and keeps the loop from trying the next server.
 */
#include "services/analytics/batch_sender.h"

#include <cstdio>

#include "foundation/http/curl_handle.h"
#include "foundation/http/tls_settings.h"
#include "services/analytics/record_encoding.h"

namespace analytics_sdk {

// Runs once per received chunk, hence the append; returning a count other than the one passed in
// would make libcurl fail the transfer.
static size_t CollectBody(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// For " a b\r\n" the first kept index is 1 and the last is 3, so the length is 3 - 1 + 1 = 3: "a
// b". Text of blanks alone gives "".
static std::string TrimBlanks(const std::string& text) {
    const char* blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

static size_t CollectHeader(char* data, size_t size, size_t count, void* user) {
    const std::string line(data, size * count);
    auto* headers = static_cast<std::map<std::string, std::string>*>(user);
    const size_t colon = line.find(':');
    if (colon == std::string::npos) {
        // The status line has no colon and is stored as a name; the blank line that ends the
        // headers trims to nothing and is skipped.
        const std::string name = TrimBlanks(line);
        if (!name.empty()) {
            (*headers)[name] = "present";
        }
    } else {
        (*headers)[TrimBlanks(line.substr(0, colon))] = TrimBlanks(line.substr(colon + 1));
    }
    return size * count;
}

static int CheckAbort(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* abort = static_cast<const std::atomic<bool>*>(user);
    // A nonzero return makes libcurl abort the transfer.
    return abort && *abort ? 1 : 0;
}

HttpResponse HttpPost(const std::string& url, const std::string& body, const std::string& contentType,
                      const std::map<std::string, std::string>& headers, const std::atomic<bool>* abort) {
    HttpResponse response;
    CurlEasy curl(curl_easy_init());
    if (!curl) {
        response.body = "Couldn't initialize curl handle";
        fprintf(stderr, "%s\n", response.body.c_str());
        return response;
    }
    std::vector<std::string> lines;
    for (const auto& header : headers) {
        lines.push_back(header.first + ": " + header.second);
    }
    if (!contentType.empty()) {
        lines.push_back("Content-Type: " + contentType);
    }
    CurlList headerList = BuildCurlList(lines);
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    if (headerList) {
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headerList.get());
    }
    curl_easy_setopt(handle, CURLOPT_USERAGENT, "IxoAnalytics CPP SDK 0.8");
    // A batch carries the client sign and the clipboard parameter: it goes
    // only to a server whose certificate and name check out.
    ApplyTlsPolicy(handle, true, url);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, 3L);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_POST, 1L);
    // libcurl keeps the pointer without copying, so body must outlive the transfer; the explicit
    // size lets it hold zero bytes.
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, CollectBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &response.body);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, CollectHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &response.headers);
    if (abort) {
        // Without this, libcurl never calls the progress callback.
        curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, CheckAbort);
        curl_easy_setopt(handle, CURLOPT_XFERINFODATA, abort);
    }
    const CURLcode result = curl_easy_perform(handle);
    if (result != CURLE_OK) {
        response.status = -1;
        // Replaces any partial body already collected.
        response.body = curl_easy_strerror(result);
        return response;
    }
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    response.status = status;
    return response;
}

bool SendBatch(const std::vector<std::string>& servers, const std::string& batch,
               const std::map<std::string, std::string>& headers, const std::atomic<bool>* abort) {
    std::string body;
    if (!EncodeRecords(batch, body)) {
        return false;
    }
    HttpResponse last;
    for (const std::string& server : servers) {
        if (abort && *abort) {
            break;
        }
        last = HttpPost(server, body, "", headers, abort);
        // Any other status, a redirect or 204 included, moves on to the next server.
        if (last.status == 200) {
            return true;
        }
    }
    fprintf(stderr, "IxoAnalytics SDK send failed: %s\n", last.body.c_str());
    return false;
}

}  // namespace analytics_sdk
