/*
 * Sends the product id and client sign to the web API as one JSON body, with a bearer token
 * obtained first from the same two values. The body is assembled by hand, so the sign is escaped
 * on the way in. The reply's code alone decides success; any other code logs the raw reply.
 */
#include "installer/product_series.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "foundation/log/simple_log.h"
#include "services/webapi/web_api.h"

namespace {

// The sign is read back from the registry, where any program may have put it.
std::string JsonStringText(const std::string& text)
{
    std::string quoted = "\"";
    // Read as unsigned, so UTF-8 bytes from 0x80 up are copied and not taken for control
    // characters.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\u%04x", c);
            quoted += escaped;
        } else {
            quoted += static_cast<char>(c);
        }
    }
    return quoted + "\"";
}

} // namespace

bool PostProductSeries(const std::string& productId, const std::string& clientSign)
{
    const std::string token = GetClientToken(productId, clientSign, kStrategyApiVersion);
    const std::vector<std::string> headers = {"Content-Type: application/json", "Authorization: Bearer " + token};
    const long long id = std::strtoll(productId.c_str(), nullptr, 10);
    const std::string body = "{\"product_id\":" + std::to_string(id) + ", \"client_sign\":" + JsonStringText(clientSign) + "}";
    const std::string reply = PostWebApi("/v1/product/series", headers, body);
    if (GetReplyCode(reply) == 0) {
        if (g_simpleLog) g_simpleLog->Write(LOG_INFO, "[INFO] post info ok.");
        return true;
    }
    if (g_simpleLog) g_simpleLog->Write(LOG_ERROR, "[ERROR] post info failed! result=[%s].", reply.c_str());
    return false;
}
