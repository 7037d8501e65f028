#pragma once
// One download-and-install task of the run and its enumerations. The task list
// is built on the prepare thread before any download starts; afterwards each
// engine callback writes only the record of its own task.
#include <atomic>
#include <cstdint>
#include <string>

// Stored and compared as numbers.
enum TaskType {
    PT_DOTNET = 0,
    PT_DEPENDENT = 1,
    PT_PRODUCT = 2,
};

enum DownState {
    DOWN_NOT_STARTED = 0,
    DOWN_DOWNLOADING = 1,
    DOWN_FAILED = 2,
    DOWN_DOWNLOADED = 3,
};

enum InstallState {
    INSTALL_NOT_INSTALLED = 0,
    INSTALL_INSTALLING = 1,
    INSTALL_FAILED = 2,
    INSTALL_INSTALLED = 3,
};

// A task's download state. A download thread writes it and the install
// thread reads it without a lock: it is stored with release order and read
// with acquire order, so whoever reads "downloaded" also sees everything the
// download thread wrote into the record before it (end time, file version).
class TaskDownState {
public:
    TaskDownState(DownState state = DOWN_NOT_STARTED) : m_state(state) {}
    TaskDownState(const TaskDownState& other) : m_state(other.Get()) {}
    TaskDownState& operator=(const TaskDownState& other) {
        Set(other.Get());
        return *this;
    }
    TaskDownState& operator=(DownState state) {
        Set(state);
        return *this;
    }
    operator DownState() const { return Get(); }
    DownState Get() const { return m_state.load(std::memory_order_acquire); }
    void Set(DownState state) { m_state.store(state, std::memory_order_release); }

private:
    std::atomic<DownState> m_state;
};

// Times are seconds since 1970, sizes byte counts.
struct TaskInfo {
    int32_t pid = 0;
    std::wstring url;
    std::wstring saveDir;
    std::wstring md5List;
    std::wstring historyMd5;
    std::wstring fileVersion;
    std::wstring productVersion;
    int64_t packageSize = 0;
    std::wstring fileName;
    int64_t totalSize = 0;
    int64_t downloadedSize = 0;
    int64_t speed = 0;
    int64_t downStart = 0;
    int64_t downEnd = 0;
    int64_t lastRetryTime = 0;
    int64_t downloadEndTime = 0;
    TaskDownState downState;
    int32_t downError = 0;
    int32_t downRestartCount = 0;
    int32_t installRestartCount = 0;
    int32_t retryCount = 0;
    std::wstring productName;
    std::wstring productExe;
    std::wstring productArg;
    std::wstring installArg;
    std::wstring compatLayer;
    std::wstring filePath;
    std::wstring installDir;
    std::wstring installParams;
    std::wstring exePath;
    int64_t installStart = 0;
    int64_t installEnd = 0;
    InstallState installState = INSTALL_NOT_INSTALLED;
    int32_t installCode = 0;
    bool startup = false;
    TaskType type = PT_PRODUCT;
    bool forceInstall = true;
    // Set once StartDownTask has handed the task to the engine: the engine
    // writes into saveDir as it was then, so a later change of the save
    // folder leaves the task where it is.
    bool handedToEngine = false;
    std::wstring sceneCode;
    int32_t threadCount = 0;
    int32_t bufferSize = 0;
    int32_t strategyFlags = 0;
    int32_t sliceCount = 0;
    int32_t concurrency = 0;
    std::string strategyVersion;
    std::string networkTier;
    std::string packageTierMinMb;
    std::string packageTierMaxMb;

    // Prepares the task for another download: clears the MD5 lists, the
    // download and install progress, times and results and the engine's
    // figures; the restart counters and whether the task must be installed
    // stay.
    void ResetForRetry();
};
