/*
 * Runs the offer exchange in two steps over members guarded by one mutex. QueryRedeem stores the
 * product values and then the offer it receives; ApplyRedeem later builds its address from the
 * stored offer id. Both fetch a new token first and add the common headers, which are filled from
 * the stored values. The mutex is held only while members are read or written, not during a
 * request, so the getters on other threads need not wait for the server.
 */
#include "services/webapi/redeem_client.h"

#include "foundation/http/curl_request.h"
#include "foundation/json/json_doc.h"
#include "foundation/log/simple_log.h"
#include "foundation/system/text_convert.h"
#include "services/webapi/web_api.h"

namespace {

const char kRecoveryPath[] = "/v1/product/downloader/recovery";
const char kDefaultProductVersion[] = "4.0.5.0";

}  // namespace

CRedeemClient::CRedeemClient() : m_appKey(kWebApiAppKey) {}

// Reads the host at each call, so a base set later applies from the next request on.
std::wstring CRedeemClient::RequestUrlBase() const {
    return Utf8ToWide(GetPrimaryApiBase() + kRecoveryPath);
}

std::string CRedeemClient::GetTipsTitle() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_tipsTitle;
}

std::string CRedeemClient::GetTipsContent() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_tipsContent;
}

int64_t CRedeemClient::GetOfferId() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_offerId;
}

int CRedeemClient::GetOfferType() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_offerType;
}

std::string CRedeemClient::GetProductVersion() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_productVersion;
}

// Takes m_lock itself, and std::mutex is not recursive, so a caller must not hold it. The lines go
// after those already in the list, and the result is true in every case.
bool CRedeemClient::AddCommonHeaders(std::vector<std::string>& headers) {
    std::string language;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_productVersion.empty()) m_productVersion = kDefaultProductVersion;
        headers.push_back("X-Client-Sn: " + m_clientSign);
        headers.push_back("X-Client-Type: 1");
        headers.push_back("X-App-Key: " + m_appKey);
        headers.push_back("X-Prod-Id: " + std::to_string(m_productId));
        headers.push_back("X-Lang: " + m_language);
        headers.push_back("X-Prod-Ver: " + m_productVersion);
        // Copied so that the log is written after the lock is released.
        language = m_language;
    }
    if (g_simpleLog) g_simpleLog->Write(LOG_INFO, "[INFO] x-lang=[%s]", language.c_str());
    return true;
}

// The token is not kept: each query or apply asks for its own. The request carries the stored
// client sign and product values, so these must be set before the call.
std::string CRedeemClient::GetToken() {
    std::vector<std::string> headers = {"Content-Type: application/json"};
    AddCommonHeaders(headers);
    int resultCode = 0;
    std::string reply = CurlRequest(CURL_REQUEST_POST, Utf8ToWide(GetPrimaryApiBase() + kWebApiTokenPath), headers,
                                    true, false, ClientTokenBody(), resultCode, kWebApiTimeoutSeconds);
    jsondoc::CJsonDoc doc;
    // Stays -1 when the reply does not parse, so the token is read only after an explicit code 0.
    int code = -1;
    if (doc.Parse(reply)) doc.GetInt("code", code);
    std::string token;
    jsondoc::CJsonDoc data;
    if (code == 0 && !doc.IsNull("data") && doc.GetSubObject("data", data)) data.GetString("access_token", token);
    return token;
}

bool CRedeemClient::QueryRedeem(int productId, const std::string& productVersion, const std::string& clientSign,
                                const std::string& programVersion) {
    {
        // Stored before anything is sent, because GetToken and AddCommonHeaders take these values
        // from the members. The block ends the lock before they take it again.
        std::lock_guard<std::mutex> guard(m_lock);
        m_productId = productId;
        m_productVersion = productVersion;
        m_clientSign = clientSign;
        m_programVersion = programVersion;
    }
    // The program version travels in the query string, while the product version goes out as the
    // X-Prod-Ver header.
    std::wstring url = RequestUrlBase() + L"?version=" + Utf8ToWide(programVersion);
    std::vector<std::string> headers = {"Authorization: Bearer " + GetToken()};
    AddCommonHeaders(headers);
    if (g_simpleLog) g_simpleLog->Write(LOG_INFO, "[INFO] query redeem request = %s", UnicodeToAnsi(url).c_str());
    int resultCode = 0;
    std::string reply = CurlRequest(CURL_REQUEST_GET, url, headers, true, false, std::string(), resultCode,
                                    kWebApiTimeoutSeconds);
    if (g_simpleLog) g_simpleLog->Write(LOG_INFO, "[INFO] query redeem response = %s", reply.c_str());

    jsondoc::CJsonDoc doc;
    int code = -1;
    if (doc.Parse(reply)) doc.GetInt("code", code);
    if (code == 0 && !doc.IsNull("data")) {
        jsondoc::CJsonDoc data;
        if (doc.GetSubObject("data", data)) {
            // The reply is parsed before the lock is taken, which covers just the copying into the
            // members, so a getter cannot see a half-written text.
            std::lock_guard<std::mutex> guard(m_lock);
            data.GetInt64("id", m_offerId);
            data.GetInt("type", m_offerType);
            jsondoc::CJsonDoc tips;
            if (!data.IsNull("tips") && data.GetSubObject("tips", tips)) {
                tips.GetString("title", m_tipsTitle);
                tips.GetString("content", m_tipsContent);
            }
        }
        return true;
    }
    // Code 0 with null data means that there is no offer, which returns false without an error
    // line. A reply that is not JSON is logged as err=[-1].
    if (code != 0 && g_simpleLog)
        g_simpleLog->Write(LOG_ERROR, "[ERROR] query retention strategy failed! err=[%d].", code);
    return false;
}

int CRedeemClient::ApplyRedeem(const std::string& email) {
    // With a stored offer id of 42 the path ends in "/recovery/42/apply".
    std::wstring url = RequestUrlBase() + L"/" + std::to_wstring(GetOfferId()) + L"/apply";
    // The content type is named here because AddCommonHeaders leaves it out; the query, a GET
    // without a body, sends none.
    std::vector<std::string> headers = {"Authorization: Bearer " + GetToken(), "Content-Type: application/json"};
    AddCommonHeaders(headers);
    jsondoc::CJsonDoc body;
    body.AddString("email", email);
    int resultCode = 0;
    std::string reply = CurlRequest(CURL_REQUEST_POST, url, headers, true, false, body.ToString(), resultCode,
                                    kWebApiTimeoutSeconds);
    jsondoc::CJsonDoc doc;
    int code = -1;
    if (doc.Parse(reply)) doc.GetInt("code", code);
    if (code != 0) {
        std::string message;
        doc.GetString("msg", message);
        if (g_simpleLog)
            g_simpleLog->Write(LOG_ERROR, "[ERROR] apply auth failed! err=[%d][%s].", code, message.c_str());
    } else if (g_simpleLog) {
        g_simpleLog->Write(LOG_INFO, "[INFO] apply auth success.");
    }
    return code;
}
