#include "services/reporters/base_reporter.h"

#include <windows.h>

#include "foundation/http/form_data_request.h"
#include "foundation/log/simple_log.h"
#include "foundation/system/client_sign.h"
#include "foundation/system/file_version.h"
#include "foundation/system/own_temp_folder.h"
#include "foundation/system/plain_file.h"
#include "foundation/system/text_convert.h"
#include "services/webapi/web_api.h"

namespace {

// The log at path, when it is a plain file directly in the program's own
// folder and not empty (an installer's log is made empty before it runs),
// opened and held: others may still read it and write it (the program's log
// goes on), but while the handle is open nobody can rename or delete it, so
// the name libcurl reads by is this file's. Invalid otherwise.
HANDLE HoldOwnLog(const std::wstring& path) {
    const std::wstring folder = OwnTempFolder();
    const int length = static_cast<int>(folder.size());
    if (folder.empty() || path.size() <= folder.size() ||
        CompareStringOrdinal(path.c_str(), length, folder.c_str(), length, TRUE) != CSTR_EQUAL ||
        path.find_first_of(L"\\/", folder.size()) != std::wstring::npos)
        return INVALID_HANDLE_VALUE;
    ScopedFileHandle file(OpenPlainFile(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING));
    LARGE_INTEGER size = {};
    if (!file.Valid() || !GetFileSizeEx(file.Get(), &size) || size.QuadPart == 0) return INVALID_HANDLE_VALUE;
    return file.Release();
}

// The name the upload is known by: the file name after the last separator.
std::string UploadName(const std::wstring& path) {
    size_t slash = path.find_last_of(L"\\/");
    return WideToUtf8(slash == std::wstring::npos ? path : path.substr(slash + 1));
}

void LogSwitchHost() {
    if (g_simpleLog) g_simpleLog->Write(LOG_WARN, "[WARN] switch host domain.");
}

}  // namespace

CBaseReporter::CBaseReporter()
    : m_appProductId("14424"),
      m_clientSign(WideToUtf8(GetClientSign(L"Talvenor"))),
      m_programVersion(WideToUtf8(GetExeFileVersion())) {
    m_reportProductId = m_appProductId;
    m_reportProductVersion = m_programVersion;
}

CBaseReporter::~CBaseReporter() = default;

void CBaseReporter::SetReportProduct(const std::string& productId, const std::string& productVersion) {
    m_reportProductId = productId;
    m_reportProductVersion = productVersion;
}

std::wstring CBaseReporter::ProgramLogPath() {
    const std::wstring folder = OwnTempFolder();
    return folder.empty() ? std::wstring() : folder + L"vqIXO.log";
}

std::vector<std::wstring> CBaseReporter::SubPackLogPaths(const std::wstring& installerLogPath) {
    // An empty (or too short) path leaves bare names relative to the current folder.
    std::wstring stem = installerLogPath.size() >= 4 ? installerLogPath.substr(0, installerLogPath.size() - 4)
                                                     : std::wstring();
    return {stem + L".SubPack1.log", stem + L".SubPack2.log", stem + L".SubPack3.log"};
}

bool CBaseReporter::SendFile(const std::wstring& installerLogPath) {
    m_token = GetClientToken(m_appProductId, m_clientSign, m_programVersion);
    m_ready = IsReady();
    if (!m_ready || m_token.empty()) {
        if (g_simpleLog) g_simpleLog->Write(LOG_ERROR, "[ERROR] send file failed! not init.");
        return false;
    }

    std::vector<std::wstring> uploaded;
    std::vector<std::wstring> candidates = {ProgramLogPath(), installerLogPath};
    for (const std::wstring& subPack : SubPackLogPaths(installerLogPath)) candidates.push_back(subPack);
    for (const std::wstring& candidate : candidates) {
        ScopedFileHandle held(HoldOwnLog(candidate));
        if (held.Valid() && UploadFile(candidate, UploadName(candidate))) {
            uploaded.push_back(candidate);
        }
    }
    return UploadFiles(uploaded, "log");
}

std::string CBaseReporter::PostJson(const std::string& path, const std::vector<std::string>& headers,
                                    const std::string& body) {
    std::string reply = PostToApiBase(GetPrimaryApiBase(), path, headers, body);
    if (GetReplyCode(reply) == 0) return reply;
    LogSwitchHost();
    return PostToApiBase(GetFallbackApiBase(), path, headers, body);
}

std::string CBaseReporter::UploadMultipart(const std::string& path, const std::string& filePath,
                                           bool withClientHeaders) {
    std::vector<std::string> headers = {
        "Authorization: Bearer " + m_token,
        "Content-Type: multipart/form-data",
    };
    if (withClientHeaders) {
        headers.push_back(std::string("X-App-Key: ") + kWebApiAppKey);
        headers.push_back("X-Client-Type: 1");
        headers.push_back("X-Lang: en-us");
        headers.push_back("X-Client-Sn: " + m_clientSign);
        headers.push_back("X-Prod-Id: " + m_appProductId);
        headers.push_back("X-Prod-Ver: " + m_reportProductVersion);
    }
    int resultCode = 0;
    std::string reply = CurlFormDataRequest(GetPrimaryApiBase() + path, headers, filePath, resultCode);
    if (GetReplyCode(reply) == 0) return reply;
    LogSwitchHost();
    return CurlFormDataRequest(GetFallbackApiBase() + path, headers, filePath, resultCode);
}
