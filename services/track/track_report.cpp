#include "services/track/track_report.h"

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/http/curl_request.h"
#include "foundation/json/json_doc.h"
#include "foundation/log/simple_log.h"
#include "foundation/system/bounded_lock.h"
#include "foundation/system/exe_path.h"
#include "foundation/system/file_version.h"
#include "foundation/system/folders.h"
#include "foundation/system/os_version.h"
#include "foundation/system/own_temp_folder.h"
#include "foundation/system/plain_file.h"
#include "foundation/system/string_util.h"
#include "foundation/system/text_convert.h"
#include "foundation/system/wow64.h"
#include "services/track/track_format.h"
#include "services/track/track_records.h"
#include "services/track/track_remarks.h"

namespace {

const int kReportTimeoutSeconds = 10;

// Serialises whole reports (the closing sequence's and the crash filter's) so
// that no statistic's lock is held across the POST: setters never wait for
// the network. Recursive, because a crash inside a report reports again on
// the same thread.
std::recursive_mutex g_trackReportLock;

// The statistics that other threads may still be writing, copied under their
// locks so that the report is built from one consistent picture.
struct TrackSnapshot {
    std::map<std::string, std::string> values;
    std::map<std::wstring, int> cdnIps;
    std::map<std::wstring, int> cdnUrls;
    std::list<std::wstring> remarks;
    std::list<std::wstring> pageEvents;
};

TrackSnapshot TakeSnapshot() {
    TrackSnapshot snapshot;
    {
        std::lock_guard<std::mutex> guard(g_trackValueLock);
        snapshot.values = g_trackValues;
    }
    {
        std::lock_guard<std::mutex> guard(g_trackCdnLock);
        snapshot.cdnIps = g_cdnIpCount;
        snapshot.cdnUrls = g_cdnUrlCount;
    }
    {
        std::lock_guard<std::mutex> guard(g_trackRemarkLock);
        snapshot.remarks = g_trackRemarks;
        snapshot.pageEvents = g_pageEvents;
    }
    return snapshot;
}

// A stored track number back as its 32-bit value ("4294967295" is -1).
int TrackNumber(const std::string& key) {
    return static_cast<int>(static_cast<uint32_t>(std::strtoul(GetTrackValue(key).c_str(), nullptr, 10)));
}

std::string DigitsOf(const std::wstring& text) {
    std::string digits;
    for (wchar_t c : text) {
        if (c >= L'0' && c <= L'9')
            digits += static_cast<char>(c);
    }
    return digits;
}

// Minus the zone's bias in whole hours: UTC+8 gives 8, UTC-5 gives -5.
int TimeZoneHours() {
    TIME_ZONE_INFORMATION zone = {};
    GetTimeZoneInformation(&zone);
    return static_cast<int>(std::lround(-static_cast<double>(zone.Bias) / 60.0));
}

std::string ScreenSize() {
    return TrackNumberText(GetSystemMetrics(SM_CXSCREEN)) + "*" + TrackNumberText(GetSystemMetrics(SM_CYSCREEN));
}

std::string HexAddress(uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08lX", static_cast<unsigned long>(address));
    return text;
}

// The figures of one report that differ between per-product reports.
struct ReportSubject {
    std::string productId;
    std::string nameDigits;
    int downloadStatus;
    int downloadCode;
    int installStatus;
    int installCode;
};

std::string BuildReport(const ReportSubject& subject, const TrackSnapshot& snapshot, bool privacyMode,
                        const std::string& programVersion, const std::string& cdnIps, const std::string& cdnUrls,
                        int64_t now) {
    // The document refuses a key it holds already (ignoring case): where a
    // fixed member and a stored value share a name, the earlier one stays.
    jsondoc::CJsonDoc report;
    report.AddString("product_id", subject.productId);
    report.AddString("ixover", "204");
    report.AddString("ixoversion", programVersion);
    report.AddString("ixonamepid", subject.nameDigits);
    for (const auto& entry : snapshot.values)
        report.AddString(entry.first, entry.second);
    report.AddString("winver", privacyMode ? std::string("unknown") : GetOsVersion());
    report.AddString("winbits", privacyMode ? "0" : IsWow64() ? "64" : "32");
    report.AddString("auto_install", privacyMode ? "2" : "0");
    report.AddString("iever", UnicodeToAnsi(GetIeVersion()));
    report.AddString("ixostart", TrackNumberText(g_trackStartTime));
    report.AddString("ixoend", TrackNumberText(now));
    report.AddString("downstate", FormatDownState(subject.downloadStatus, subject.downloadCode));
    report.AddString("installstate", FormatInstallState(subject.installStatus, subject.installCode));
    report.AddString("cdniplist", cdnIps);
    report.AddString("cdnurllist", cdnUrls);
    report.AddString("bindtasks", FormatBindList(BIND_LIST_FORCE));
    report.AddString("binddownfail", FormatBindList(BIND_LIST_DOWNLOAD_ERROR));
    report.AddString("bindinstallfail", FormatBindList(BIND_LIST_INSTALL_ERROR));
    report.AddString("binddowntime", FormatBindList(BIND_LIST_DOWNLOAD_TIME));
    report.AddString("bindinstalltime", FormatBindList(BIND_LIST_INSTALL_TIME));
    report.AddString("crash", g_crashInfo.crashed ? "1" : "0");
    report.AddString("crashcode", TrackNumberText(g_crashInfo.exceptionCode));
    report.AddString("crashattr", HexAddress(g_crashInfo.exceptionAddress));
    report.AddString("crashoffset", TrackNumberText(g_crashInfo.moduleOffset));
    report.AddString("crashfilename", UnicodeToAnsi(g_crashInfo.moduleFileName));
    report.AddString("crashsection", UnicodeToAnsi(g_crashInfo.sectionName));
    report.AddString("timezone", privacyMode ? std::string("0") : TrackNumberText(TimeZoneHours()));
    report.AddString("syslcid", privacyMode ? std::string("0") : TrackNumberText(GetSystemDefaultLCID()));
    report.AddString("srceensize", ScreenSize());
    report.AddString("ixoclose", TrackNumberText(static_cast<int64_t>(std::time(nullptr))));
    report.AddString("remark1", JoinTrackRemarks(snapshot.remarks));
    report.AddString("remark2", JoinTrackRemarks(snapshot.pageEvents));
    report.AddString("remark3", "");
    auto sign = snapshot.values.find("client_sign");
    report.AddString("ixotrackid", sign == snapshot.values.end() ? std::string() : sign->second);
    report.AddInt("is_first_install", g_isFirstInstall ? 1 : 0);
    return report.ToString();
}

// The copy is written under a name of its own and takes its real name only
// once the whole text is on disk, so a failed write leaves no truncated copy.
// A copy of that name written before (a report of the same second) stays.
// Both names lie in the program's own folder and are reached only as plain
// files there: a link at either is never written through nor replaced.
void SaveReportCopy(const std::string& productId, const std::string& text) {
    const std::wstring folder = OwnTempFolder();
    if (folder.empty())
        return;
    std::wstring path = folder + L"IXO_" + AnsiToUnicode(productId) + L"_T" + GetLocalTimeString() + L".json";
    wchar_t suffix[48];
    std::swprintf(suffix, 48, L".%lu.%lu.part", GetCurrentProcessId(), GetCurrentThreadId());
    std::wstring fresh = path + suffix;
    DWORD error = ERROR_SUCCESS;
    std::string reason;
    // A part left by an earlier report of this thread goes first.
    DeletePlainFile(fresh);
    ScopedFileHandle file(OpenPlainFile(fresh, GENERIC_WRITE, 0, CREATE_NEW, 0, &reason));
    if (!file.Valid()) {
        error = GetLastError();
    } else {
        DWORD written = 0;
        const DWORD size = static_cast<DWORD>(text.size());
        if (!WriteFile(file.Get(), text.data(), size, &written, nullptr))
            error = GetLastError();
        else if (written != size)
            error = ERROR_WRITE_FAULT;
        else if (!FlushFileBuffers(file.Get()))
            error = GetLastError();
        file.Reset();
        bool taken = false;
        if (error == ERROR_SUCCESS && !RenamePlainFile(fresh, path, &reason)) {
            error = GetLastError();
            // Whatever holds the name already stays, without a word.
            taken = error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS;
            if (taken)
                error = ERROR_SUCCESS;
        }
        if (error != ERROR_SUCCESS || taken)
            DeletePlainFile(fresh);
    }
    if (error == ERROR_SUCCESS)
        return;
    if (g_simpleLog)
        g_simpleLog->Write(LOG_ERROR, "[ERROR] track report, save copy failed, path=[%s], error=[%lu], reason=[%s].",
                           UnicodeToAnsi(path).c_str(), error, reason.c_str());
}

// The reply is not used, but the request carries the client sign and the
// install token: an https platform host must prove who it is.
void SendReport(const std::string& clientSign, const std::string& productId, const std::string& text) {
    std::wstring url = GetTrackBaseUrl() + L"rest/v2/downloader/track?client_sign=" + AnsiToUnicode(clientSign);
    std::vector<std::string> headers = {"Content-Type: application/json"};
    int result = 0;
    CurlRequest(CURL_REQUEST_POST, url, headers, true, false, text, result, kReportTimeoutSeconds);
    SaveReportCopy(productId, text);
}

}  // namespace

void ReportTrack(bool privacyMode) {
    std::lock_guard<std::recursive_mutex> report(g_trackReportLock);
    std::string clientSign = GetTrackValue("client_sign");
    if (!g_isJoinExp || clientSign.empty())
        return;
    std::string programVersion = UnicodeToAnsi(GetExeFileVersion());
    std::string nameDigits = DigitsOf(GetExeFileName());
    TrackSnapshot cdn = TakeSnapshot();
    std::string cdnIps = FormatCdnList(cdn.cdnIps);
    std::string cdnUrls = FormatCdnList(cdn.cdnUrls);
    int64_t now = static_cast<int64_t>(std::time(nullptr));
    if (privacyMode && GetTrackValue("closetype") == "13")
        SetTrackInt("downstatus", 0);

    std::vector<ReportSubject> subjects;
    if (!g_isBindReport) {
        subjects.push_back({GetTrackValue("product_id"), nameDigits, TrackNumber("downstatus"),
                            TrackNumber("downcode"), TrackNumber("installstatus"), TrackNumber("installcode")});
    }
    std::map<int, BindTaskStat> bound;
    if (g_isBindReport) {
        std::lock_guard<std::mutex> guard(g_bindTaskLock);
        bound = g_bindTasks;
    }
    for (const auto& entry : bound) {
        const BindTaskStat& stat = entry.second;
        std::string id = TrackNumberText(entry.first);
        subjects.push_back({id, id, stat.downloadError == 0 ? 3 : 2, stat.downloadError,
                            stat.installError == 0 ? 3 : 2, stat.installError});
    }

    for (const ReportSubject& subject : subjects) {
        if (g_isBindReport) {
            int productId = static_cast<int>(std::strtol(subject.productId.c_str(), nullptr, 10));
            SetTrackInt("product_id", productId);
            SetTrackInt("startupproduct", productId);
            SetTrackString("serverxmlmd5", bound[productId].md5List);
        }
        // Taken after the per-product values are stored, so that they are in it.
        TrackSnapshot snapshot = TakeSnapshot();
        std::string text = BuildReport(subject, snapshot, privacyMode, programVersion, cdnIps, cdnUrls, now);
        SendReport(clientSign, subject.productId, text);
    }
}

bool TryReportTrack(bool privacyMode, unsigned long waitMs) {
    // The faulting thread may be inside a report itself: the lock is
    // recursive, and the statistics locks are what decides then.
    if (!LockWithin(g_trackReportLock, waitMs)) return false;
    std::lock_guard<std::recursive_mutex> report(g_trackReportLock, std::adopt_lock);
    if (!TrackLocksAvailable(waitMs)) return false;
    ReportTrack(privacyMode);
    return true;
}
