#pragma once
// What the log reporter and the support reporter share: gathering the
// installer's log files, the token, and the two kinds of request (a JSON POST
// and a multipart file upload), both with one more try on the fallback API
// host. A reporter lives on the stack of the operation that sends and runs on
// that thread; it blocks for the length of its requests.
#include <string>
#include <vector>

class CBaseReporter {
public:
    CBaseReporter();
    virtual ~CBaseReporter();

    CBaseReporter(const CBaseReporter&) = delete;
    CBaseReporter& operator=(const CBaseReporter&) = delete;

    // Whether the reporter may send.
    virtual bool IsReady() = 0;
    // Uploads one file and keeps what the reply says about it.
    virtual bool UploadFile(const std::wstring& filePath, const std::string& uploadName) = 0;
    // Sends the final request that refers to the uploaded files.
    virtual bool UploadFiles(const std::vector<std::wstring>& uploadedFiles, const std::string& type) = 0;

    // The whole job: token, the program's own log, the installer's log and its
    // SubPack logs, then the final request. False when nothing could be sent.
    // Only plain files of the program's own folder are sent (a link, a file
    // of several names, a file elsewhere or an empty one never is), each held
    // open while it is read by name, so that no other file can take its name
    // meanwhile.
    bool SendFile(const std::wstring& installerLogPath);

    // As PostWebApi, with a warning line before the fallback host is tried.
    std::string PostJson(const std::string& path, const std::vector<std::string>& headers,
                         const std::string& body);
    // Uploads the file (UTF-8 path) to the primary API base + path, and once more
    // to the fallback API base when the reply's `code` is not 0. withClientHeaders
    // adds the identifying header lines after the bearer and content-type lines.
    std::string UploadMultipart(const std::string& path, const std::string& filePath, bool withClientHeaders);

    // The product the report is about; callers that know it overwrite the defaults.
    void SetReportProduct(const std::string& productId, const std::string& productVersion);

    // The program's own log: its own folder in the temporary folder
    // (own_temp_folder.h) + "vqIXO.log"; "" without that folder.
    static std::wstring ProgramLogPath();
    // The installer log's companions: P without its last four characters +
    // ".SubPack1.log" to ".SubPack3.log".
    static std::vector<std::wstring> SubPackLogPaths(const std::wstring& installerLogPath);

protected:
    std::string m_appProductId;          // "14424"
    std::string m_clientSign;            // the installation's client sign, UTF-8
    std::string m_programVersion;        // the program's own file version
    std::string m_reportProductId;       // the ticket's product_id
    std::string m_reportProductVersion;  // "X-Prod-Ver" and the ticket's product_version
    std::string m_token;
    bool m_ready = false;
};
