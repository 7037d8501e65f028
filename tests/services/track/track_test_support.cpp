/*
 * Puts the process-wide track state back to known values, points the report sender at the local
 * test server, and turns the server's journal into reports a test can compare. A test first
 * resets, then calls UseTrackServer, because the reset overwrites the base URL too. After sending,
 * it passes the returned token to ReceivedReports. Copies written to the temporary folder outlive
 * the reset and have to be removed by product id.
 */
#include "tests/services/track/track_test_support.h"

#include <windows.h>

#include <mutex>

#include "foundation/system/own_temp_folder.h"
#include "foundation/system/text_convert.h"
#include "services/track/track_records.h"

namespace tracktest {

// Each lock is released before the next is taken, so no lock order arises here. The crash info and
// the flags are written without a lock, so no report should be running on another thread
// meanwhile.
void ResetTrackRecords() {
    {
        std::lock_guard<std::mutex> guard(g_trackValueLock);
        g_trackValues.clear();
    }
    {
        std::lock_guard<std::mutex> guard(g_trackCdnLock);
        g_cdnIpCount.clear();
        g_cdnUrlCount.clear();
    }
    {
        std::lock_guard<std::mutex> guard(g_bindTaskLock);
        g_bindTasks.clear();
    }
    {
        std::lock_guard<std::mutex> guard(g_trackRemarkLock);
        g_trackRemarks.clear();
        g_pageEvents.clear();
    }
    g_crashInfo = CrashInfo();
    SetTrackBaseUrl(L"http://ixo-platform.test/");
    SetTrackId(L"");
    SetInstallerLogPath(L"");
    g_isJoinExp = false;
    g_isBindReport = false;
    g_isFirstInstall = true;
}

std::string ReceivedReport::Value(const std::string& key) const {
    auto found = values.find(key);
    return found == values.end() ? std::string("<absent>") : found->second;
}

std::string UseTrackServer(const std::string& faults) {
    SetTrackBaseUrl(testsupport::LocalServer::Get().Url("http", "/x/" + faults + "/"));
    // "id=a1,code=5" gives "id=a1"; without a comma find returns npos and the whole string is the
    // token.
    return faults.substr(0, faults.find(','));
}

std::vector<ReceivedReport> ReceivedReports(const std::string& token, const std::string& listener) {
    std::vector<ReceivedReport> reports;
    for (const testsupport::JournalEntry& entry : testsupport::LocalServer::Get().Journal(token, listener)) {
        ReceivedReport report;
        report.request = entry;
        for (const std::string& note : entry.notes) {
            if (note.compare(0, 5, "keys ") == 0) {
                std::string list = note.substr(5);
                size_t start = 0;
                // With "a,b" start goes 0, 2, 4 and stops past size 3. The <= also keeps an empty
                // last name, so an empty list yields one empty key.
                while (start <= list.size()) {
                    size_t comma = list.find(',', start);
                    if (comma == std::string::npos)
                        comma = list.size();
                    report.keys.push_back(list.substr(start, comma - start));
                    start = comma + 1;
                }
            } else if (note.compare(0, 7, "member ") == 0) {
                // "member timezone=8" has its first '=' at 15, so the name is the 8 characters
                // from 7. Later '=' signs stay in the value.
                size_t equals = note.find('=');
                std::string value = note.substr(equals + 1);
                // The size check stops a lone quote from counting as both ends.
                if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                    value = value.substr(1, value.size() - 2);
                report.values[note.substr(7, equals - 7)] = value;
            }
        }
        reports.push_back(report);
    }
    return reports;
}

std::vector<std::wstring> ReportCopies(const std::string& productId) {
    std::vector<std::wstring> copies;
    std::wstring folder = OwnTempFolder();
    // Without this return the pattern would be relative, and RemoveReportCopies would delete
    // matches in the current directory.
    if (folder.empty())
        return copies;
    std::wstring pattern = folder + L"IXO_" + AnsiToUnicode(productId) + L"_T*.json";
    WIN32_FIND_DATAW data = {};
    HANDLE find = FindFirstFileW(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return copies;
    do {
        copies.push_back(folder + data.cFileName);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return copies;
}

void RemoveReportCopies(const std::string& productId) {
    for (const std::wstring& path : ReportCopies(productId))
        DeleteFileW(path.c_str());
}

}  // namespace tracktest
