/*
 * Gives a test a temporary folder of its own by redirecting the process-wide TMP and TEMP
 * variables, and turns journal entries into strings and lists that compare with plain equality.
 * The redirection lasts from constructor to destructor, so scopes may nest but must not overlap in
 * other ways. The journal readers keep no state; UploadedPart and ExpectedPart supply the two
 * sides of one comparison.
 */
#include "tests/services/reporters/reporter_test_support.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "foundation/hash/md5.h"
#include "foundation/system/own_temp_folder.h"

namespace testsupport {

namespace {

// For a value too long for the buffer the API returns the needed size, so length < 1024 rejects
// it; unset and empty variables also give an empty string.
std::wstring GetVariable(const wchar_t* name) {
    wchar_t value[1024];
    DWORD length = GetEnvironmentVariableW(name, value, 1024);
    return length > 0 && length < 1024 ? std::wstring(value, length) : std::wstring();
}

}  // namespace

TempFolderScope::TempFolderScope()
    : m_path(m_scratch.File(L"t\u00e9mp\\")), m_oldTmp(GetVariable(L"TMP")), m_oldTemp(GetVariable(L"TEMP")) {
    CreateDirectoryW(m_path.c_str(), nullptr);
    SetEnvironmentVariableW(L"TMP", m_path.c_str());
    SetEnvironmentVariableW(L"TEMP", m_path.c_str());
    ForgetOwnTempFolder();
}

TempFolderScope::~TempFolderScope() {
    ForgetOwnTempFolder();
    // A null value removes the variable, so one that was unset before the scope is unset again.
    SetEnvironmentVariableW(L"TMP", m_oldTmp.empty() ? nullptr : m_oldTmp.c_str());
    SetEnvironmentVariableW(L"TEMP", m_oldTemp.empty() ? nullptr : m_oldTemp.c_str());
}

std::wstring TempFolderScope::Own() const { return OwnTempFolder(); }

bool TempFolderScope::WriteProgramLog(const std::string& bytes) const {
    return !Own().empty() && WriteFileBytes(Own() + L"vqIXO.log", bytes);
}

std::vector<std::string> RoutePaths(const std::vector<JournalEntry>& entries) {
    std::vector<std::string> paths;
    for (const JournalEntry& entry : entries) {
        std::string target = entry.target;
        // "/x/id=a/v1/support/tickets" becomes "/v1/support/tickets": the search starts at index
        // 3, past the prefix, and stops at the slash ending the faults.
        if (target.compare(0, 3, "/x/") == 0) target = target.substr(target.find('/', 3));
        paths.push_back(target);
    }
    return paths;
}

std::vector<std::string> ChosenHeaders(const JournalEntry& entry) {
    std::vector<std::string> chosen;
    for (const std::string& line : entry.headers) {
        if (line.compare(0, 15, "Authorization: ") == 0 || line.compare(0, 2, "X-") == 0) {
            chosen.push_back(line);
        } else if (line.compare(0, 14, "Content-Type: ") == 0) {
            // Without a semicolon find gives npos, and substr then keeps the whole line.
            chosen.push_back(line.substr(0, line.find(';')));
        }
    }
    return chosen;
}

std::string UploadedPart(const JournalEntry& entry) {
    for (const std::string& note : entry.notes) {
        if (note.compare(0, 5, "part ") == 0) return note;
    }
    return std::string();
}

std::string ExpectedPart(const std::string& fileName, const std::string& bytes) {
    return "part name=\"file\" filename=\"" + fileName + "\" size=" + std::to_string(bytes.size()) +
           " md5=" + GetBufferMd5(bytes.data(), bytes.size());
}

JournalEntry EntryOf(const std::vector<JournalEntry>& entries, const std::string& path) {
    std::vector<std::string> paths = RoutePaths(entries);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (paths[i] == path) return entries[i];
    }
    // ADD_FAILURE does not leave the test, so the caller goes on with an empty entry.
    ADD_FAILURE() << "no request of " << path;
    return JournalEntry();
}

}  // namespace testsupport
