/*
 * Holds the shared statistics of the track report and the functions that change and read them
 * under their locks. Numbers and strings are turned into text before the lock is taken, so it is
 * held only for the table access itself. Getters hand out copies, which stay valid after the lock
 * is released. The mutexes are not recursive: a thread that holds one must not call a function
 * here that takes the same one.
 */
#include "services/track/track_records.h"

#include <cstdio>
#include <ctime>

#include "foundation/system/bounded_lock.h"
#include "foundation/system/text_convert.h"

#ifndef IXO_PLATFORM_HOST
// Has to be a string literal, because g_trackBaseUrl joins it to wide literals at compile time.
#define IXO_PLATFORM_HOST "ixo-platform.test"
#endif

std::map<std::string, std::string> g_trackValues;
std::mutex g_trackValueLock;
std::map<std::wstring, int> g_cdnIpCount;
std::map<std::wstring, int> g_cdnUrlCount;
std::mutex g_trackCdnLock;
std::map<int, BindTaskStat> g_bindTasks;
std::mutex g_bindTaskLock;
std::list<std::wstring> g_trackRemarks;
std::list<std::wstring> g_pageEvents;
std::mutex g_trackRemarkLock;
CrashInfo g_crashInfo;
int64_t g_trackStartTime = static_cast<int64_t>(std::time(nullptr));
std::wstring g_trackBaseUrl = L"http://" IXO_PLATFORM_HOST "/";
std::wstring g_trackId;
std::wstring g_installerLogPath;
std::mutex g_trackTextLock;
bool g_isJoinExp = false;
bool g_isBindReport = false;
bool g_isFirstInstall = true;

// The names start as "-", so a report without a crash still carries a text for them.
CrashInfo::CrashInfo()
    : crashed(0), exceptionCode(0), exceptionAddress(0), moduleOffset(0), moduleFileName(L"-"), sectionName(L"-") {}

// The value is cut to 32 bits before printing: 4294967301 (2^32 + 5) becomes "5". Ten digits and
// the terminator fit the buffer.
std::string TrackNumberText(int64_t value) {
    char text[16];
    std::snprintf(text, sizeof(text), "%lu", static_cast<unsigned long>(static_cast<uint32_t>(value)));
    return text;
}

void SetTrackString(const std::string& key, const std::wstring& value) {
    std::string text = UnicodeToAnsi(value);
    std::lock_guard<std::mutex> guard(g_trackValueLock);
    g_trackValues[key] = text;
}

void SetTrackInt(const std::string& key, int value) {
    std::string text = TrackNumberText(value);
    std::lock_guard<std::mutex> guard(g_trackValueLock);
    g_trackValues[key] = text;
}

// Keeps the upper half that TrackNumberText would drop: -1 is stored as "18446744073709551615",
// whose 20 digits fit the buffer.
void SetTrackInt64(const std::string& key, int64_t value) {
    char text[24];
    std::snprintf(text, sizeof(text), "%llu", static_cast<unsigned long long>(value));
    std::lock_guard<std::mutex> guard(g_trackValueLock);
    g_trackValues[key] = text;
}

bool TrySetTrackInt(const std::string& key, int value, unsigned long waitMs) {
    std::string text = TrackNumberText(value);
    if (!LockWithin(g_trackValueLock, waitMs)) return false;
    // The lock is already held here; adopt_lock only makes the guard release it on return.
    std::lock_guard<std::mutex> guard(g_trackValueLock, std::adopt_lock);
    g_trackValues[key] = text;
    return true;
}

// Each lock is released before the next is tried, so true means that each one could be had at its
// turn, not that all are still free afterwards.
bool TrackLocksAvailable(unsigned long waitMs) {
    for (std::mutex* lock : {&g_trackValueLock, &g_trackCdnLock, &g_bindTaskLock, &g_trackRemarkLock,
                             &g_trackTextLock}) {
        if (!LockWithin(*lock, waitMs)) return false;
        lock->unlock();
    }
    return true;
}

// A key stored with an empty text looks the same as an absent one.
std::string GetTrackValue(const std::string& key) {
    std::lock_guard<std::mutex> guard(g_trackValueLock);
    auto found = g_trackValues.find(key);
    return found == g_trackValues.end() ? std::string() : found->second;
}

// An entry created here starts with zero times and zero errors, and ReportTrack reads a zero error
// as success.
void SetBindTaskForce(int productId, bool force) {
    std::lock_guard<std::mutex> guard(g_bindTaskLock);
    g_bindTasks[productId].force = force ? 1 : 0;
}

void SetBindTaskMd5List(int productId, const std::wstring& md5List) {
    std::lock_guard<std::mutex> guard(g_bindTaskLock);
    g_bindTasks[productId].md5List = md5List;
}

void SetBindDownloadError(int productId, int error) {
    std::lock_guard<std::mutex> guard(g_bindTaskLock);
    g_bindTasks[productId].downloadError = error;
}

void SetBindInstallError(int productId, int error) {
    std::lock_guard<std::mutex> guard(g_bindTaskLock);
    g_bindTasks[productId].installError = error;
}

// An entry left in place with no errors would be reported as "1000" and "2000", downloaded and
// installed. Erasing an unknown id does nothing.
void RemoveBindTask(int productId) {
    std::lock_guard<std::mutex> guard(g_bindTaskLock);
    g_bindTasks.erase(productId);
}

void SetTrackBaseUrl(const std::wstring& url) {
    std::lock_guard<std::mutex> guard(g_trackTextLock);
    g_trackBaseUrl = url;
}

std::wstring GetTrackBaseUrl() {
    std::lock_guard<std::mutex> guard(g_trackTextLock);
    return g_trackBaseUrl;
}

void SetTrackId(const std::wstring& trackId) {
    std::lock_guard<std::mutex> guard(g_trackTextLock);
    g_trackId = trackId;
}

std::wstring GetTrackId() {
    std::lock_guard<std::mutex> guard(g_trackTextLock);
    return g_trackId;
}

void SetInstallerLogPath(const std::wstring& path) {
    std::lock_guard<std::mutex> guard(g_trackTextLock);
    g_installerLogPath = path;
}

std::wstring GetInstallerLogPath() {
    std::lock_guard<std::mutex> guard(g_trackTextLock);
    return g_installerLogPath;
}
