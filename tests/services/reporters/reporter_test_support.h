#pragma once
// What the reporter tests share: a temporary folder of their own (the
// program's log lives under it), and readers of the substitute's journal.
#include <string>
#include <vector>

#include "tests/services/support/web_services.h"

namespace testsupport {

// Points TMP and TEMP at a fresh folder with a non-ASCII name for its lifetime,
// and lets the program choose its own folder there, so that the program's
// own log path and its installers' logs are the test's.
class TempFolderScope {
public:
    TempFolderScope();
    ~TempFolderScope();
    TempFolderScope(const TempFolderScope&) = delete;
    TempFolderScope& operator=(const TempFolderScope&) = delete;

    const std::wstring& Path() const { return m_path; }
    // The program's own folder in it (temp + "Talvenor\IXO\").
    std::wstring Own() const;
    // Writes the program's own log (its own folder + "vqIXO.log").
    bool WriteProgramLog(const std::string& bytes) const;

private:
    ScratchDir m_scratch;
    std::wstring m_path;
    std::wstring m_oldTmp, m_oldTemp;
};

// The route path of each request, in order ("/x/<faults>" removed).
std::vector<std::string> RoutePaths(const std::vector<JournalEntry>& entries);

// The header lines the reporters choose, in order: Authorization,
// Content-Type (parameters removed) and the X- lines.
std::vector<std::string> ChosenHeaders(const JournalEntry& entry);

// The journal note of the uploaded file part: filename, size and md5.
std::string UploadedPart(const JournalEntry& entry);

// The file's bytes as the substitute notes an upload of it.
std::string ExpectedPart(const std::string& fileName, const std::string& bytes);

// The first entry of the route path; fails the test when there is none.
JournalEntry EntryOf(const std::vector<JournalEntry>& entries, const std::string& path);

}  // namespace testsupport
