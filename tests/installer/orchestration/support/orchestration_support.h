#pragma once
// What the download preparation and orchestration tests share: a download
// manager that records every argument the installer core hands it, a window
// stand-in that records what IxoMgr reports, fixed drives mapped to a scratch
// folder, and package URLs on the local test server.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "download/download_interfaces.h"
#include "installer/ixo_mgr.h"
#include "installer/storage_volumes.h"
#include "tests/support/test_paths.h"

namespace testsupport {

// One call of AddTask with every argument as text.
struct AddTaskCall {
    std::wstring url, saveDir, reservedText;
    int taskId = 0;
    std::wstring exeVersion, md5;
    int reservedValue = 0, flags = 0, segments = 0, maxConcurrent = 0;

    bool operator==(const AddTaskCall& other) const;
};

struct EngineRecord {
    std::mutex lock;
    std::vector<AddTaskCall> added;
    std::vector<int> removed;

    std::vector<AddTaskCall> Added();
    std::vector<int> Removed();
};

class RecordingEngine : public ns_FYR::IDownloaderManager {
public:
    explicit RecordingEngine(std::shared_ptr<EngineRecord> record) : m_record(std::move(record)) {}

    bool StopTask(int) override { return true; }
    bool ResumeTask(int) override { return true; }
    int AddTask(const wchar_t* url, const wchar_t* saveDir, const wchar_t* reservedText, int taskId,
                const wchar_t* exeVersion, const wchar_t* md5, int reservedValue, int flags, int segments,
                int maxConcurrent) override;
    bool RemoveTask(int taskId) override;
    bool GetTaskProgress(int, ns_FYR::TaskProgress*) override { return false; }
    bool RemoveTaskIfExists(int) override { return true; }
    bool Shutdown() override { return true; }
    void SetNotifyWindow(HWND, UINT) override {}
    void SetCallBack(ns_FYR::IDownloaderManagerCallBack*) override {}
    std::wstring GetInfoText() override { return std::wstring(); }

private:
    std::shared_ptr<EngineRecord> m_record;
};

DownloadManagerFactory RecordingEngineFactory(std::shared_ptr<EngineRecord> record);

// The main window's part as IxoMgr sees it.
class RecordingWindow : public IxoNotifyHandler {
public:
    struct Finished {
        int pid;
        int result;
        DownState stateAtCall;
    };
    struct Progress {
        int64_t total, downloaded;
        int taskCount, activeCount;
    };

    void OnFinished(TaskInfo& task, int result) override;
    void OnProgress(int64_t total, int64_t downloaded, int taskCount, int activeCount) override;
    void OnInstall(TaskInfo&, int) override {}

    std::vector<Finished> FinishedCalls();
    std::vector<Progress> ProgressCalls();
    // Waits (at most a minute, so a broken download fails the test rather
    // than hanging it) until count results have arrived.
    bool WaitForFinished(size_t count);

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Finished> m_finished;
    std::vector<Progress> m_progress;
};

// One fixed drive mapped to a scratch folder with the given bytes free.
class ScratchDrive : public StorageVolumes {
public:
    explicit ScratchDrive(uint64_t freeBytes);
    ~ScratchDrive() override;
    ScratchDrive(const ScratchDrive&) = delete;
    ScratchDrive& operator=(const ScratchDrive&) = delete;

    std::vector<std::wstring> FixedDrives() const override { return {m_drive.Path()}; }
    uint64_t FreeBytes(const std::wstring&) const override { return m_freeBytes; }
    std::wstring WindowsFolder() const override { return L"C:\\windows\\"; }
    const std::wstring& Path() const { return m_drive.Path(); }

private:
    ScratchDir m_drive;
    uint64_t m_freeBytes;
};

// Registers the companion product as installed at the executable (the
// machine's 64-bit registry view) while it lives; the previous value returns.
class CompanionRegistration {
public:
    explicit CompanionRegistration(const std::wstring& exePath);
    ~CompanionRegistration();
    CompanionRegistration(const CompanionRegistration&) = delete;
    CompanionRegistration& operator=(const CompanionRegistration&) = delete;

private:
    bool m_hadValue = false;
    std::wstring m_previous;
};

// The process's analytics layer, sending from the first call on to the
// substitute's collector under a token of this process, with its staging file
// in a scratch folder. Every event the installer core tracked before goes out
// too; tests tell their own events apart by a value only they use.
void StartCollectedAnalytics();

// The properties of the records of the event that the collector received from
// this process and whose member key has the value (a text, or a whole number
// written in decimal), oldest first, waiting until at least count have arrived. Gives up after a
// minute, so that an event that never comes fails the test instead of hanging it.
std::vector<std::string> CollectedEventProperties(const std::string& event, const std::string& key,
                                                  const std::string& value, size_t count);

// The properties of a "downloader_download" record as one line: each of its
// nineteen fields in the event's order as name=value, a text in quotes, and
// "name?" for a field that is missing or has the wrong type.
std::string DownloadEventLine(const std::string& properties);

// "http://localhost:<port>/x/id=<id>[,<faults>]" + path on the plain listener.
std::wstring PackageUrl(const std::string& id, const std::string& path, const std::string& faults = std::string());

// A product id that no other test of the run uses, so that the strategy and
// relation caches (kept per product id) never answer for another test.
int FreshProductId();

}  // namespace testsupport
