/*
 * Sends a support ticket with uploaded logs attached. SetTicket stores the texts and has to run
 * before SendFile, which then calls UploadFile for each log and UploadFiles for the ticket itself.
 * The kept upload replies link the two steps: their `data` objects become the attachments.
 */
#include "services/reporters/support_reporter.h"

#include <cstdint>
#include <cstdlib>

#include "foundation/json/json_doc.h"
#include "foundation/log/simple_log.h"
#include "foundation/system/text_convert.h"
#include "services/reporters/upload_replies.h"
#include "services/webapi/web_api.h"

namespace {

// The support desk's form for installer tickets.
constexpr int64_t kTicketFormId = 10310875932697LL;

}  // namespace

bool CSupportReporter::IsReady() { return true; }

bool CSupportReporter::SetTicket(const std::wstring& title, const std::wstring& contents,
                                 const std::wstring& contact) {
    m_title = WideToUtf8(title);
    m_contents = WideToUtf8(contents);
    m_contact = WideToUtf8(contact);
    if (g_simpleLog) {
        g_simpleLog->Write(LOG_INFO, "[INFO] contact: %s", UnicodeToAnsi(contact).c_str());
        g_simpleLog->Write(LOG_INFO, "[INFO] content: %s", UnicodeToAnsi(contents).c_str());
    }
    return true;
}

bool CSupportReporter::UploadFile(const std::wstring& filePath, const std::string& uploadName) {
    std::string reply = UploadMultipart("/v1/crm/ticket/file/upload", WideToUtf8(filePath), false);
    if (GetReplyCode(reply) != 0) return false;
    m_uploadReplies.push_back(reply);
    return true;
}

bool CSupportReporter::UploadFiles(const std::vector<std::wstring>& uploadedFiles, const std::string& type) {
    if (uploadedFiles.empty()) return false;
    if (g_simpleLog) g_simpleLog->Write(LOG_INFO, "[INFO] report support.");

    std::vector<std::string> headers = {"Authorization: Bearer " + m_token, "Content-Type: application/json"};
    // The chosen word is used twice, as the value of contact_type and as the name of the member
    // that holds the contact: a contact with "@" gives "contact_type":"email" and an "email"
    // member, a plain number gives "mobile" for both.
    const char* contactType = m_contact.find('@') != std::string::npos ? "email" : "mobile";
    jsondoc::CJsonDoc body;
    body.AddString("title", m_title);
    body.AddString("contents", m_contents);
    body.AddString("contact_type", contactType);
    body.AddString(contactType, m_contact);
    // Sent as a number, so the id text has to be decimal digits; atoi turns other text into 0.
    body.AddInt("product_id", std::atoi(m_reportProductId.c_str()));
    body.AddString("product_version", m_reportProductVersion);
    // The form id is above 2147483647, the largest 32-bit int, hence the 64-bit call.
    body.AddInt64("ticket_form_id", kTicketFormId);
    AddUploadedDataArray(body, "attachment", m_uploadReplies);

    int code = GetReplyCode(PostJson("/v1/support/tickets", headers, body.ToString()));
    if (code != 0) {
        if (g_simpleLog) g_simpleLog->Write(LOG_ERROR, "[ERROR] report support failed! code=[%d].", code);
        return false;
    }
    return true;
}
