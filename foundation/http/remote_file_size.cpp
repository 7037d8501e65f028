/*
 * Finds a remote file's size from response headers without fetching the file. GetRemoteFileSize
 * pins the host name to the address if it can, then calls ProbeSize with HEAD and, if that yields
 * -1, with GET. In each probe CollectFinalHeaders gathers header lines while the transfer runs,
 * and ContentLength reads them afterwards. The cancel flag is read before each probe and by the
 * progress callback during it.
 */
#include "foundation/http/remote_file_size.h"

#include "foundation/http/curl_handle.h"
#include "foundation/http/host_pin.h"
#include "foundation/log/simple_log.h"
#include "foundation/system/text_convert.h"

#include <vector>

namespace {

// Header lines of the latest response only: a new status line starts over,
// so what remains after a redirect chain belongs to its final response.
size_t CollectFinalHeaders(char* bytes, size_t size, size_t count, void* target) {
    size_t length = size * count;
    auto* lines = static_cast<std::vector<std::string>*>(target);
    std::string line(bytes, length);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line.compare(0, 5, "HTTP/") == 0) lines->clear();
    lines->push_back(line);
    // libcurl fails the transfer if a header callback returns anything but the length it was
    // given.
    return length;
}

size_t RefuseBody(char*, size_t, size_t, void*) {
    return 0;  // any body byte ends the transfer: the headers are all we want
}

// Folds only A to Z, so the result does not depend on the locale. A text shorter than the prefix
// is no match.
bool StartsWithNoCase(const std::string& text, const char* prefix) {
    size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= text.size()) return false;
        char a = text[i];
        char b = prefix[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

// The value of the last Content-Length line; -1 when there is none or its
// value is not a plain non-negative number.
int64_t ContentLength(const std::vector<std::string>& lines) {
    int64_t result = -1;
    for (const std::string& line : lines) {
        if (!StartsWithNoCase(line, "content-length:")) continue;
        // The name and its colon take up 15 characters. "Content-Length: 42" gives first 16 and
        // last 17, so digits becomes "42".
        size_t first = line.find_first_not_of(" \t", 15);
        size_t last = line.find_last_not_of(" \t");
        if (first == std::string::npos) {
            result = -1;
            continue;
        }
        std::string digits = line.substr(first, last - first + 1);
        int64_t value = 0;
        bool valid = !digits.empty() && digits.size() <= 18;
        for (char c : digits) {
            if (c < '0' || c > '9') valid = false;
            else value = value * 10 + (c - '0');
        }
        result = valid ? value : -1;
    }
    return result;
}

int AbortWhenCancelled(void* cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A nonzero return makes libcurl abort the transfer.
    return static_cast<const std::atomic<bool>*>(cancel)->load() ? 1 : 0;
}

// One try; -1 when it gives no size.
int64_t ProbeSize(const std::string& url, const std::string& resolve, bool head,
                  const std::atomic<bool>* cancel) {
    CurlEasy handle(curl_easy_init());
    if (!handle) {
        if (g_simpleLog) g_simpleLog->Write(LOG_ERROR, "[ERROR] curl request, curl init failed!");
        return -1;
    }
    CURL* curl = handle.get();
    CurlList headerList = BuildCurlList({"connection: close", "Cache-Control: no-cache", "Pragma: no-cache"});
    // libcurl keeps pointers to both lists without copying them, so they have to outlive
    // curl_easy_perform.
    CurlList resolveList = BuildCurlList(resolve.empty() ? std::vector<std::string>() : std::vector<std::string>{resolve});
    std::vector<std::string> finalHeaders;

    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, CollectFinalHeaders);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &finalHeaders);
    if (head) curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, RefuseBody);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList.get());
    curl_easy_setopt(curl, CURLOPT_RESOLVE, resolveList.get());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    ApplyCommonCurlOptions(curl, 10L, TlsCheck::Verify, url);
    if (cancel) {
        // libcurl calls the progress callback only when NOPROGRESS is 0. The const_cast merely
        // fits the option's pointer type; the callback just reads the flag.
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, AbortWhenCancelled);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(cancel));
    }

    CURLcode code = curl_easy_perform(curl);
    // The GET try ends with a write error by design once the body starts.
    if (code != CURLE_OK && !(code == CURLE_WRITE_ERROR && !head) && g_simpleLog)
        g_simpleLog->Write(LOG_ERROR, "[ERROR] curl request, curl easy perform failed, code=[%d].", code);

    long status = 0;
    // The status and headers decide, not code, because a GET stopped by RefuseBody reports an
    // error although its headers have arrived.
    if (curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status < 200 || status > 299)
        return -1;
    return ContentLength(finalHeaders);
}

}  // namespace

int64_t GetRemoteFileSize(const std::wstring& url, const std::wstring& host, const std::atomic<bool>* cancel) {
    std::string utf8Url = WideToUtf8(url);
    PinnedUrl pinned;
    // If pinning is refused, the URL stays as given and pinned.resolve stays empty.
    if (!host.empty() && PinHostToAddress(utf8Url, WideToUtf8(host), &pinned)) utf8Url = pinned.url;

    auto cancelled = [cancel] { return cancel != nullptr && cancel->load(); };
    if (cancelled()) return 0;
    int64_t size = ProbeSize(utf8Url, pinned.resolve, true, cancel);
    // Only a negative size leads to the GET; a HEAD that reports length 0 is taken as the answer.
    if (size < 0 && !cancelled()) size = ProbeSize(utf8Url, pinned.resolve, false, cancel);
    // An empty file and an unknown size both come out as 0, so a caller cannot tell them apart.
    return size < 0 ? 0 : size;
}
