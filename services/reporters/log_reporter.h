#pragma once
// Uploads the installer's logs after a failed installation and files a log
// report that lists them. Runs on the installer thread that saw the failure.
#include <string>
#include <vector>

#include "services/reporters/base_reporter.h"

class CLogReporter : public CBaseReporter {
public:
    CLogReporter() = default;

    bool IsReady() override;
    // Upload to "/v1/product/downloader/upload-log-file" with the client headers.
    bool UploadFile(const std::wstring& filePath, const std::string& uploadName) override;
    // The whitelist call, then the report of the kept uploads; false for an empty list.
    bool UploadFiles(const std::vector<std::wstring>& uploadedFiles, const std::string& type) override;

    // Registers this installation for log reports; its result is informational.
    bool AddWhiteList();

    void SetRemark(const std::string& remark) { m_remark = remark; }

private:
    std::vector<std::string> m_uploadReplies;
    std::string m_remark;
};
