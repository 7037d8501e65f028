#pragma once
// The download engine's public vocabulary: the manager interface the installer
// core holds, the observer every download reports to, the callback interface
// the installer core implements, the event record with its codes, and the
// records that travel with events, progress queries and configurations.
#include <windows.h>

#include <cstdint>
#include <string>

namespace ns_FYR {

// Codes of TaskEvent::type.
enum TaskEventType {
    TASK_EVT_FILE_NAME = 0,            // payload: const wchar_t* file name
    TASK_EVT_FILE_SIZE = 1,            // see FileSizePayload below
    TASK_EVT_FINISHED = 2,             // payload: int* final status
    TASK_EVT_PROGRESS = 3,             // payload: ProgressInfo*, owned by the event
    TASK_EVT_SEGMENT_STARTED = 4,      // payload: byte length of the new range (int)
    TASK_EVT_SEGMENT_KIND1 = 5,        // payload: int
    TASK_EVT_SEGMENT_KIND2 = 6,        // payload: int
    TASK_EVT_STARTED = 7,              // no payload
    TASK_EVT_RANGE_IP = 8,             // payload: const char* address
    TASK_EVT_RETRY = 9,                // payload: int* attempt number
    TASK_EVT_DOWNLOAD_END = 10,        // value1 attempt number, value2 status
    TASK_EVT_FILE_MD5 = 11,            // payload: const char* MD5 (upper-case hex)
    TASK_EVT_MATCH_MD5 = 12,           // no payload
    TASK_EVT_PKG_OPT_FAILED = 13,      // value1 operation, value2 error
    TASK_EVT_GET_PKG_INFO_FAILED = 14, // payload: int* error (always 2)
    TASK_EVT_CLEAR_DNS_CACHE = 15,     // payload: int* status
    TASK_EVT_QUERY_DNS = 16,           // payload: const char* "host:addr1,addr2"
    TASK_EVT_PREPARE_DOWNLOAD = 17,    // no payload
    TASK_EVT_THREAD_BUFFER = 18,       // value1 connection count, value2 buffer size
};

// Operation codes of TASK_EVT_PKG_OPT_FAILED.
enum PkgOperation {
    PKG_OPT_CREATE_TEMP = 1,   // creating the temporary file failed
    PKG_OPT_RENAME = 2,        // giving the temporary file the package name failed
    PKG_OPT_DISK_SPACE = 3,    // the disk is too small for the temporary file
    PKG_OPT_FILE_SIZE = 4,     // the finished file has the wrong size
};

// One event of one download. The download allocates it with new; whoever
// receives it in IObserver::Update owns it (see DownloaderManager::Update for
// the notify-window mode).
struct TaskEvent {
    int reserved = -1;
    int taskId = 0;
    int type = -1;           // TaskEventType
    void* payload = nullptr; // a pointer, or for types 1 and 4 to 6 an integer
    int value1 = 0;
    int value2 = 0;
};

// Payload of TASK_EVT_PROGRESS, allocated with new and owned by the event.
struct ProgressInfo {
    int reserved = -1;
    int64_t total = 0;
    int64_t downloaded = 0; // resumed bytes plus every connection's received bytes
    int speed = 0;          // bytes per second
};

// TASK_EVT_FILE_SIZE carries the whole 64-bit size: the payload holds the low
// 32 bits as an integer (as the other integer events do), value1 the high 32
// bits. A pointer-sized payload alone cannot hold a package of 2 GiB or more
// in the 32-bit program. The sender passes FileSizePayload(size) and
// FileSizeHigh(size); receivers read FileSizeFromEvent.
inline void* FileSizePayload(int64_t size)
{
    const uint32_t low = static_cast<uint32_t>(static_cast<uint64_t>(size));
    return reinterpret_cast<void*>(static_cast<intptr_t>(static_cast<int32_t>(low)));
}

inline int FileSizeHigh(int64_t size)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(size) >> 32));
}

inline int64_t FileSizeFromEvent(const TaskEvent& event)
{
    const uint64_t low = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(event.payload));
    const uint64_t high = static_cast<uint32_t>(event.value1);
    return static_cast<int64_t>((high << 32) | low);
}

// The integer stored in the payload of types 4 to 6, sign-extended.
inline int64_t IntegerPayload(const TaskEvent& event)
{
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(event.payload));
}

// Filled by IDownloaderManager::GetTaskProgress.
struct TaskProgress {
    int taskId = 0;
    int64_t total = 0;
    int64_t downloaded = 0;
    int speed = 0;
    std::wstring url;
    std::wstring saveDir;
    std::wstring fileName;
};

// The connection configuration of one download. With custom false the
// download sizes itself from free memory; with custom true it uses the values.
struct DownloadConfig {
    int segments = 0;
    int maxConcurrent = 0;
    int concurrent = 0;      // connections started at once
    int bufferSize = 0;      // bytes per connection
    int connectTimeout = 0;  // seconds
    int lowSpeedLimit = 0;   // bytes per second
    int lowSpeedTime = 0;    // seconds
    bool custom = false;
};

// Every download reports its events to one observer: the manager.
class IObserver {
public:
    virtual void Update(TaskEvent* event, int wParam) = 0;

protected:
    ~IObserver() = default;
};

// Implemented by the installer core. Every call runs on the download thread of
// the task concerned; text arguments are valid only during the call.
class IDownloaderManagerCallBack {
public:
    virtual void OnFileName(int taskId, const std::wstring& fileName) = 0;
    virtual void OnFileSize(int taskId, int64_t total) = 0;
    virtual void OnProgress(int taskId, int64_t downloaded, int64_t total, int speed) = 0;
    virtual void OnFinished(int taskId, int status) = 0;
    virtual void OnFailed(int taskId, int status) = 0;
    virtual void OnSegmentEvent(int taskId, int reserved, int kind, int64_t value) = 0;
    virtual void OnStarted(int taskId) = 0;
    virtual void OnRangeIp(int taskId, const std::string& ip) = 0;
    virtual void OnRetry(int taskId, int attempt) = 0;
    virtual void OnDownloadEnd(int taskId, int attempt, int status) = 0;
    virtual void OnFileMd5(int taskId, const std::string& md5) = 0;
    virtual void OnMatchMd5(int taskId) = 0;
    virtual void OnPkgOptFailed(int taskId, int operation, int error) = 0;
    virtual void OnGetPkgInfoFailed(int taskId, int error) = 0;
    virtual void OnClearDnsCache(int taskId, int status) = 0;
    virtual void OnQueryDns(int taskId, const std::string& host, const std::string& addresses) = 0;
    virtual void OnPrepareDownload(int taskId) = 0;
    virtual void OnThreadBuffer(int taskId, int connections, int bufferSize) = 0;

protected:
    // Not deleted through this interface: the engine never owns its callback,
    // and the 18 callbacks keep slots 0 to 17.
    ~IDownloaderManagerCallBack() = default;
};

// The engine as the installer core holds it.
class IDownloaderManager {
public:
    virtual ~IDownloaderManager() = default;

    virtual bool StopTask(int taskId) = 0;
    virtual bool ResumeTask(int taskId) = 0;
    // Returns taskId at once (the download starts on the command thread), or
    // -1 when refused. flags bit 0 selects the weak-network configuration with
    // segments and maxConcurrent; reservedText and reservedValue are unused.
    virtual int AddTask(const wchar_t* url, const wchar_t* saveDir, const wchar_t* reservedText,
                        int taskId, const wchar_t* exeVersion, const wchar_t* md5,
                        int reservedValue, int flags, int segments, int maxConcurrent) = 0;
    virtual bool RemoveTask(int taskId) = 0;
    virtual bool GetTaskProgress(int taskId, TaskProgress* progress) = 0;
    virtual bool RemoveTaskIfExists(int taskId) = 0;
    virtual bool Shutdown() = 0;
    // Events are posted to the window from then on instead of called back:
    // wParam 0, lParam the TaskEvent*. The window owns every posted event and
    // must free it with FreePostedTaskEvent once handled.
    virtual void SetNotifyWindow(HWND window, UINT message) = 0;
    virtual void SetCallBack(IDownloaderManagerCallBack* callBack) = 0;
    virtual std::wstring GetInfoText() = 0;
};

// Frees an event received through the notify window, together with the copy
// of its payload that the manager made before posting it. Null is allowed.
void FreePostedTaskEvent(TaskEvent* event);

} // namespace ns_FYR
