/*
 * Builds the web API calls on a single POST helper. PostWebApi sends to the primary base and lets
 * the reply's code decide whether the fallback is asked; GetClientToken goes through it and takes
 * the token from the reply's data object. The base addresses are read again for each call.
 */
#include "services/webapi/web_api.h"

#include "foundation/http/curl_request.h"
#include "foundation/json/json_doc.h"
#include "foundation/log/simple_log.h"
#include "foundation/system/text_convert.h"

// The secret is inserted without JSON escaping, so it must not contain a quote or a backslash.
std::string ClientTokenBody() {
    return std::string("{\"grant_type\":\"client_credentials\",\"app_secret\":\"") + kWebApiClientSecret + "\"}";
}

int GetReplyCode(const std::string& reply) {
    int code = -1;
    jsondoc::CJsonDoc doc;
    if (doc.Parse(reply)) doc.GetInt("code", code);
    return code;
}

std::string PostToApiBase(const std::string& base, const std::string& path,
                          const std::vector<std::string>& headers, const std::string& body) {
    int resultCode = 0;
    return CurlRequest(CURL_REQUEST_POST, Utf8ToWide(base + path), headers, true, false, body, resultCode,
                       kWebApiTimeoutSeconds);
}

std::string PostWebApi(const std::string& path, const std::vector<std::string>& headers, const std::string& body) {
    std::string reply = PostToApiBase(GetPrimaryApiBase(), path, headers, body);
    // Judged by the body alone, as the helper drops resultCode. A refusal by the primary, say code
    // 5, therefore also causes the second POST, and both hosts may handle the same request.
    if (GetReplyCode(reply) == 0) return reply;
    return PostToApiBase(GetFallbackApiBase(), path, headers, body);
}

std::string GetClientToken(const std::string& productId, const std::string& clientSign, const std::string& version) {
    std::vector<std::string> headers = {
        "X-Client-Type: 1",
        "Content-Type: application/json",
        std::string("X-App-Key: ") + kWebApiAppKey,
        "X-Client-Sn: " + clientSign,
        "X-Prod-Id: " + productId,
        "X-Prod-Ver: " + version,
    };
    std::string reply = PostWebApi(kWebApiTokenPath, headers, ClientTokenBody());
    jsondoc::CJsonDoc doc;
    int code = -1;
    if (doc.Parse(reply)) doc.GetInt("code", code);
    if (code != 0) {
        if (g_simpleLog) g_simpleLog->Write(LOG_ERROR, "[ERROR] get token failed! result=[%s].", reply.c_str());
        return std::string();
    }
    std::string token;
    jsondoc::CJsonDoc data;
    // Code 0 without a data object gives an empty token and no log line.
    if (doc.GetSubObject("data", data)) data.GetString("access_token", token);
    return token;
}
