#pragma once
// The process-wide download-track statistics: a key/value table, the CDN
// counters, the bound products, the remarks, the page events and the crash
// record. They are filled from every thread during the run and read by
// ReportTrack at its end. The table, the CDN counters, the bound products,
// the two remark lists and the three configured texts each have a lock of
// their own, taken for every write and every read (never two of them at
// once). The crash record and the flags are plain values without a lock:
// each is set by one thread at a known point of the run (the crash record by
// the crash filter, just before its own report).
#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <string>

// One bound (dependent) product. Times are seconds since 1970.
struct BindTaskStat {
    uint8_t force = 0;
    uint32_t downloadStart = 0;
    uint32_t downloadEnd = 0;
    int downloadError = 0;
    uint32_t installStart = 0;
    uint32_t installEnd = 0;
    int installError = 0;
    std::wstring url;
    std::wstring md5List;
};

// What the crash filter learned about the crash.
struct CrashInfo {
    CrashInfo();
    int crashed;
    uint32_t exceptionCode;
    uint32_t exceptionAddress;
    uint32_t moduleOffset;
    std::wstring moduleFileName;
    std::wstring sectionName;
};

extern std::map<std::string, std::string> g_trackValues;  // key -> ANSI text
extern std::mutex g_trackValueLock;

// The installer core counts hosts and URLs under g_trackCdnLock.
extern std::map<std::wstring, int> g_cdnIpCount;
extern std::map<std::wstring, int> g_cdnUrlCount;
extern std::mutex g_trackCdnLock;

// The installer core writes times and URLs of a bound product under g_bindTaskLock.
extern std::map<int, BindTaskStat> g_bindTasks;
extern std::mutex g_bindTaskLock;

// Wide JSON fragments; both lists are guarded by g_trackRemarkLock.
extern std::list<std::wstring> g_trackRemarks;
extern std::list<std::wstring> g_pageEvents;
extern std::mutex g_trackRemarkLock;

extern CrashInfo g_crashInfo;
extern int64_t g_trackStartTime;      // taken during static initialisation

// Set during start-up and read by other threads: use the functions below,
// which take g_trackTextLock.
extern std::wstring g_trackBaseUrl;   // "http://" + platform host + "/" until configured
extern std::wstring g_trackId;
extern std::wstring g_installerLogPath;
extern std::mutex g_trackTextLock;

extern bool g_isJoinExp;
extern bool g_isBindReport;
extern bool g_isFirstInstall;

// The one text form of a track number: the unsigned decimal of its 32-bit
// value, so -1 is "4294967295".
std::string TrackNumberText(int64_t value);

void SetTrackString(const std::string& key, const std::wstring& value);  // stored in ANSI
void SetTrackInt(const std::string& key, int value);
void SetTrackInt64(const std::string& key, int64_t value);  // the unsigned text of all 64 bits
// The stored text, or "" when the key is absent.
std::string GetTrackValue(const std::string& key);

// Each creates the product's entry when it is missing.
void SetBindTaskForce(int productId, bool force);
void SetBindTaskMd5List(int productId, const std::wstring& md5List);
void SetBindDownloadError(int productId, int error);
void SetBindInstallError(int productId, int error);
// Forgets a product's entry: its report would tell of work nobody did.
void RemoveBindTask(int productId);

// For the crash filter, which must not wait for a lock that the faulting
// thread may hold: TrySetTrackInt waits at most waitMs for the values' lock
// and stores nothing when it cannot have it. TrackLocksAvailable takes and
// lets go each statistics lock in turn (values, CDN counters, bound products,
// remarks, texts), waiting at most waitMs for each: a lock that a running
// thread holds is let go soon, one that a stopped thread holds never is.
bool TrySetTrackInt(const std::string& key, int value, unsigned long waitMs);
bool TrackLocksAvailable(unsigned long waitMs);

void SetTrackBaseUrl(const std::wstring& url);
std::wstring GetTrackBaseUrl();
void SetTrackId(const std::wstring& trackId);
std::wstring GetTrackId();
void SetInstallerLogPath(const std::wstring& path);
std::wstring GetInstallerLogPath();
