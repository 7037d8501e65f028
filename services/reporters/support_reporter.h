#pragma once
// Sends the user's support ticket from the error-report form, with the
// installer's logs as attachments. Runs on the form's UI thread.
#include <string>
#include <vector>

#include "services/reporters/base_reporter.h"

class CSupportReporter : public CBaseReporter {
public:
    CSupportReporter() = default;

    bool IsReady() override;
    // Upload to "/v1/crm/ticket/file/upload", without the client headers.
    bool UploadFile(const std::wstring& filePath, const std::string& uploadName) override;
    // The ticket with the kept uploads as attachments; false for an empty list.
    bool UploadFiles(const std::vector<std::wstring>& uploadedFiles, const std::string& type) override;

    // Stores the ticket's texts as UTF-8; a contact with "@" is an e-mail
    // address, anything else a mobile number.
    bool SetTicket(const std::wstring& title, const std::wstring& contents, const std::wstring& contact);

private:
    std::string m_title;
    std::string m_contents;
    std::string m_contact;
    std::vector<std::string> m_uploadReplies;
};
