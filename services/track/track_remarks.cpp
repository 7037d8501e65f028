/*
 * Collects remarks and page events as ready-made JSON fragments and joins them for the report.
 * Both adders build their entry first and take g_trackRemarkLock only to check and append, so two
 * threads cannot pass the same check together. JoinTrackRemarks takes no lock, so it needs a list
 * that no other thread is changing, such as the report's snapshot.
 */
#include "services/track/track_remarks.h"

#include <algorithm>
#include <mutex>

#include "foundation/system/text_convert.h"
#include "services/track/track_records.h"

namespace {

const size_t kPageEventMaxChars = 256;
const size_t kPageEventMaxCount = 100;
const size_t kRemarkJoinLimit = 2000;

}  // namespace

// Cuts the text at three markers instead of parsing it:
// {"xyz":"load","event":"show","time":"12","data":"ok"} becomes {"load":"show,12,ok"}. The closing
// quote and brace come from the tail after the data marker.
bool AddPageEvent(const std::wstring& text) {
    if (text.size() > kPageEventMaxChars)
        return false;
    const std::wstring eventMarker = L",\"event\"";
    const std::wstring timeMarker = L"\",\"time\":\"";
    const std::wstring dataMarker = L"\",\"data\":\"";
    const size_t skippedHead = 7;  // {"xyz":  -- a three-letter member name
    size_t e = text.find(eventMarker);
    size_t t = text.find(timeMarker);
    size_t d = text.find(dataMarker);
    if (e == std::wstring::npos || t == std::wstring::npos || d == std::wstring::npos)
        return false;
    // Members out of order (or a head too short) would cut the text at
    // positions behind each other: such a text is not a page event.
    if (e < skippedHead || t < e + eventMarker.size() || d < t + timeMarker.size())
        return false;
    std::wstring entry = L"{" + text.substr(skippedHead, e - skippedHead) +
                         text.substr(e + eventMarker.size(), t - e - eventMarker.size()) + L"," +
                         text.substr(t + timeMarker.size(), d - t - timeMarker.size()) + L"," +
                         text.substr(d + dataMarker.size());
    std::lock_guard<std::mutex> guard(g_trackRemarkLock);
    // When the list is full the new event is dropped, so the earliest hundred stay.
    if (g_pageEvents.size() >= kPageEventMaxCount)
        return false;
    g_pageEvents.push_back(entry);
    return true;
}

// Key and value go in as given, so an unquoted value must already be valid JSON. Whole entries are
// compared: one key with two different values is kept twice.
void AddTrackRemark(const std::wstring& key, const std::wstring& value, bool quoted) {
    std::wstring entry = quoted ? L"{\"" + key + L"\":\"" + value + L"\"}" : L"{\"" + key + L"\":" + value + L"}";
    std::lock_guard<std::mutex> guard(g_trackRemarkLock);
    if (std::find(g_trackRemarks.begin(), g_trackRemarks.end(), entry) == g_trackRemarks.end())
        g_trackRemarks.push_back(entry);
}

std::string JoinTrackRemarks(const std::list<std::wstring>& remarks) {
    std::wstring joined;
    bool first = true;
    for (const std::wstring& remark : remarks) {
        if (!first)
            joined += L",";
        first = false;
        joined += remark;
        // Checked after appending, so no remark is cut: 1990 characters plus a comma and a
        // 300-character remark give 2291, and joining ends there.
        if (joined.size() > kRemarkJoinLimit)
            break;
    }
    return UnicodeToAnsi(joined);
}
