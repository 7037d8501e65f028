/*
 * Uploads a file as a one-part multipart form and hands back the response text. The form is built
 * and its file checked before the transfer options are set, so a bad path ends the call early. The
 * handle, header list and form sit in owning wrappers while libcurl gets bare pointers to them, so
 * they must live until curl_easy_perform returns.
 */
#include "foundation/http/form_data_request.h"

#include "foundation/http/curl_handle.h"
#include "foundation/http/curl_request.h"
#include "foundation/log/simple_log.h"
#include "foundation/system/string_util.h"

std::string CurlFormDataRequest(const std::string& url, const std::vector<std::string>& headers,
                                const std::string& filePath, int& resultCode) {
    CurlEasy handle(curl_easy_init());
    if (!handle) {
        if (g_simpleLog) g_simpleLog->Write(LOG_ERROR, "[ERROR] curl form data request, curl init failed!");
        return std::string();
    }
    CURL* curl = handle.get();
    CurlList headerList = BuildCurlList(headers);
    // libcurl's mime parts: its older form-post functions are deprecated and
    // build the same multipart body (a "file" part with the file's name).
    CurlMime form(curl_mime_init(curl));
    // A null form or a null part both become CURLE_OUT_OF_MEMORY, so the single check below covers
    // them too.
    curl_mimepart* part = form ? curl_mime_addpart(form.get()) : nullptr;
    CURLcode code = part ? curl_mime_name(part, "file") : CURLE_OUT_OF_MEMORY;
    // Only the path and the file's base name are stored here; the contents are read during the
    // transfer, so the file must stay in place until then.
    if (code == CURLE_OK) code = curl_mime_filedata(part, filePath.c_str());
    if (code != CURLE_OK) {
        // Without this check libcurl would start the request and fail half-way.
        resultCode = code;
        if (g_simpleLog)
            g_simpleLog->Write(LOG_ERROR, "[ERROR] curl form data request, cannot read file=[%s], code=[%d].",
                               filePath.c_str(), code);
        return std::string();
    }
    std::string body;

    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList.get());
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, form.get());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, CurlWriteToString);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    ApplyCommonCurlOptions(curl, 10L, TlsCheck::Verify, url);

    code = curl_easy_perform(curl);
    if (code != CURLE_OK) {
        resultCode = code;
        if (g_simpleLog)
            g_simpleLog->Write(LOG_ERROR, "[ERROR] curl form data request, curl easy perform failed, code=[%d].", code);
    } else {
        long status = 0;
        code = curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        // This is libcurl's code for the lookup. The HTTP status is not handed on, so 0 does not
        // tell the caller that the server answered with a 2xx.
        resultCode = code;
        if (code != CURLE_OK && g_simpleLog)
            g_simpleLog->Write(LOG_ERROR, "[ERROR] curl form data request, curl easy getinfo failed, code=[%d].", code);
    }

    EraseAll(body, "\r\n");
    return body;
}
