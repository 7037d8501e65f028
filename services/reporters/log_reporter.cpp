/*
 * Files a log report in the steps that SendFile of the base class drives: UploadFile sends one log
 * at a time and keeps the reply, then UploadFiles registers the installation and posts a report
 * built from the kept replies. The requests use the token that SendFile fetches beforehand.
 */
#include "services/reporters/log_reporter.h"

#include <cstdlib>

#include "foundation/json/json_doc.h"
#include "foundation/log/simple_log.h"
#include "foundation/system/text_convert.h"
#include "services/reporters/upload_replies.h"
#include "services/webapi/web_api.h"

namespace {

constexpr int kLogReportType = 2;

}  // namespace

bool CLogReporter::IsReady() { return true; }

bool CLogReporter::UploadFile(const std::wstring& filePath, const std::string& uploadName) {
    std::string reply = UploadMultipart("/v1/product/downloader/upload-log-file", WideToUtf8(filePath), true);
    if (GetReplyCode(reply) != 0) {
        if (g_simpleLog) g_simpleLog->Write(LOG_ERROR, "[ERROR] upload log, result=[%s]", reply.c_str());
        return false;
    }
    // Kept whole; AddUploadedDataArray takes the `data` object out later. Replies are never
    // cleared, so one object serves one report.
    m_uploadReplies.push_back(reply);
    return true;
}

bool CLogReporter::AddWhiteList() {
    std::vector<std::string> headers = {"Authorization: Bearer " + m_token, "Content-Type: application/json"};
    jsondoc::CJsonDoc body;
    body.AddString("client_sign", m_clientSign);
    body.AddInt("pid", std::atoi(m_appProductId.c_str()));
    body.AddString("version", m_programVersion);
    int code = GetReplyCode(PostJson("/v1/product/logs/whitelist", headers, body.ToString()));
    if (code != 0) {
        if (g_simpleLog) g_simpleLog->Write(LOG_ERROR, "[ERROR] add white list failed! code=[%d].", code);
        return false;
    }
    return true;
}

bool CLogReporter::UploadFiles(const std::vector<std::wstring>& uploadedFiles, const std::string& type) {
    // The list only tells whether anything was uploaded; the report's file entries come from
    // m_uploadReplies.
    if (uploadedFiles.empty()) return false;
    // Goes before the report, but a refusal is only logged and the report is still sent.
    AddWhiteList();

    std::vector<std::string> headers = {"Authorization: Bearer " + m_token, "Content-Type: application/json"};
    jsondoc::CJsonDoc body;
    body.AddString("client_sign", m_clientSign);
    body.AddInt("pid", std::atoi(m_appProductId.c_str()));
    body.AddString("version", m_programVersion);
    body.AddInt("type", kLogReportType);
    if (!m_remark.empty()) body.AddString("remark", m_remark);
    AddUploadedDataArray(body, "files", m_uploadReplies);

    std::string reply = PostJson("/v1/product/logs/report", headers, body.ToString());
    if (GetReplyCode(reply) != 0) {
        if (g_simpleLog) g_simpleLog->Write(LOG_ERROR, "[ERROR] log_reports failed! result=[%s]", reply.c_str());
        return false;
    }
    return true;
}
