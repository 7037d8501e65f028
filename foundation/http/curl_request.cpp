/*
 * Performs one blocking HTTP request per call and returns the reply as text. Both public functions
 * forward to PerformRequest and differ only in the certificate check they ask for. It sets the
 * request's own options, then the common ones, runs the transfer, and reports libcurl's result
 * through resultCode.
 */
#include "foundation/http/curl_request.h"

#include "foundation/http/curl_handle.h"
#include "foundation/log/simple_log.h"
#include "foundation/system/string_util.h"
#include "foundation/system/text_convert.h"

size_t CurlWriteToString(char* bytes, size_t size, size_t count, void* target) {
    size_t length = size * count;
    // Appending matters because libcurl delivers a reply in pieces; returning less than length
    // would make it abort the transfer.
    static_cast<std::string*>(target)->append(bytes, length);
    return length;
}

namespace {

std::string PerformRequest(CurlRequestType type, const std::wstring& url, const std::vector<std::string>& headers,
                           bool http10, bool captureHeaders, const std::string& postBody, int& resultCode,
                           int timeoutSeconds, TlsCheck tls) {
    CurlEasy handle(curl_easy_init());
    if (!handle) {
        if (g_simpleLog) g_simpleLog->Write(LOG_ERROR, "[ERROR] curl request, curl init failed!");
        return std::string();
    }
    CURL* curl = handle.get();
    // libcurl keeps pointers to the header list, the post body and the two receiving strings
    // instead of copying them, so they must all stay alive until the transfer is over.
    CurlList headerList = BuildCurlList(headers);
    std::string utf8Url = WideToUtf8(url);
    std::string headerText;
    std::string body;

    if (http10) curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    if (captureHeaders) {
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, CurlWriteToString);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, &headerText);
    }
    if (type == CURL_REQUEST_HEAD) {
        // Asks for headers only, so body stays empty and the reply is visible only with
        // captureHeaders.
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else if (type == CURL_REQUEST_POST) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, postBody.c_str());
        // The explicit size lets the body contain zero bytes; otherwise libcurl would measure it
        // with strlen.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(postBody.size()));
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList.get());
    curl_easy_setopt(curl, CURLOPT_URL, utf8Url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, CurlWriteToString);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    ApplyCommonCurlOptions(curl, timeoutSeconds, tls, utf8Url);

    CURLcode code = curl_easy_perform(curl);
    if (code != CURLE_OK) {
        // The function goes on after a failure, so whatever arrived before it is still returned;
        // callers have to check resultCode to notice a partial reply.
        resultCode = code;
        if (g_simpleLog)
            g_simpleLog->Write(LOG_ERROR, "[ERROR] curl request, curl easy perform failed, code=[%d].", code);
    } else {
        long status = 0;
        // Only the outcome of this query goes into resultCode; status itself is dropped, so a 404
        // reply still gives 0.
        code = curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        resultCode = code;
        if (code != CURLE_OK && g_simpleLog)
            g_simpleLog->Write(LOG_ERROR, "[ERROR] curl request, curl easy getinfo failed, code=[%d].", code);
    }

    // Only the body is changed: "a\r\nb" becomes "ab", while captured header lines keep their line
    // ends. Binary replies would lose such byte pairs too.
    EraseAll(body, "\r\n");
    return headerText + body;
}

}  // namespace

std::string CurlRequest(CurlRequestType type, const std::wstring& url, const std::vector<std::string>& headers,
                        bool http10, bool captureHeaders, const std::string& postBody, int& resultCode,
                        int timeoutSeconds) {
    return PerformRequest(type, url, headers, http10, captureHeaders, postBody, resultCode, timeoutSeconds,
                          TlsCheck::Verify);
}

// Takes the same arguments as CurlRequest, so switching a call between the two changes nothing but
// the certificate check.
std::string CurlRequestUnverified(CurlRequestType type, const std::wstring& url,
                                  const std::vector<std::string>& headers, bool http10, bool captureHeaders,
                                  const std::string& postBody, int& resultCode, int timeoutSeconds) {
    return PerformRequest(type, url, headers, http10, captureHeaders, postBody, resultCode, timeoutSeconds,
                          TlsCheck::Skip);
}
