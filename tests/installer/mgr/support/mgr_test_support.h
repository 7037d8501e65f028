#pragma once
// What the manager's tests share: a download manager that records what the
// installer core asks of it, the fixed drives mapped to a scratch folder, and
// product configuration documents fed in place of resource 106.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "download/download_interfaces.h"
#include "installer/ixo_mgr.h"
#include "installer/storage_volumes.h"
#include "tests/support/test_paths.h"

namespace testsupport {

// What a RecordingDownloadManager saw; outlives the manager.
struct DownloadManagerRecord {
    std::mutex lock;
    std::vector<std::string> calls;  // "SetCallBack", "RemoveTask 7", ...
    ns_FYR::IDownloaderManagerCallBack* callBack = nullptr;
    bool destroyed = false;

    std::vector<std::string> Calls();
};

class RecordingDownloadManager : public ns_FYR::IDownloaderManager {
public:
    explicit RecordingDownloadManager(std::shared_ptr<DownloadManagerRecord> record) : m_record(std::move(record)) {}
    ~RecordingDownloadManager() override;

    bool StopTask(int taskId) override { return Note("StopTask " + std::to_string(taskId)); }
    bool ResumeTask(int taskId) override { return Note("ResumeTask " + std::to_string(taskId)); }
    int AddTask(const wchar_t* url, const wchar_t* saveDir, const wchar_t* reservedText, int taskId,
                const wchar_t* exeVersion, const wchar_t* md5, int reservedValue, int flags, int segments,
                int maxConcurrent) override;
    bool RemoveTask(int taskId) override { return Note("RemoveTask " + std::to_string(taskId)); }
    bool GetTaskProgress(int taskId, ns_FYR::TaskProgress* progress) override { return false; }
    bool RemoveTaskIfExists(int taskId) override { return Note("RemoveTaskIfExists " + std::to_string(taskId)); }
    bool Shutdown() override { return Note("Shutdown"); }
    void SetNotifyWindow(HWND window, UINT message) override { Note("SetNotifyWindow"); }
    void SetCallBack(ns_FYR::IDownloaderManagerCallBack* callBack) override;
    std::wstring GetInfoText() override { return std::wstring(); }

private:
    bool Note(const std::string& call);
    std::shared_ptr<DownloadManagerRecord> m_record;
};

// A factory handing out one recording manager that reports into record.
DownloadManagerFactory RecordingFactory(std::shared_ptr<DownloadManagerRecord> record);

// One fixed drive, mapped to a fresh scratch folder with plenty of space; the
// Windows folder lies on C:, so the mapped drive is never the system drive.
class ScratchVolumes : public StorageVolumes {
public:
    ScratchVolumes();
    ~ScratchVolumes() override;
    ScratchVolumes(const ScratchVolumes&) = delete;
    ScratchVolumes& operator=(const ScratchVolumes&) = delete;

    std::vector<std::wstring> FixedDrives() const override { return {m_drive.Path()}; }
    uint64_t FreeBytes(const std::wstring& path) const override { return 1ull << 40; }
    std::wstring WindowsFolder() const override { return L"C:\\windows\\"; }

    // The save folder the policy chooses for a brand on this drive.
    std::wstring SaveFolder(const std::wstring& brand) const { return m_drive.Path() + brand + L"\\Download\\"; }

private:
    ScratchDir m_drive;
};

// "<?xml ...?>" + "<Product>" + inner + "</Product>" as UTF-8.
std::string ProductDocument(const std::string& inner);

// Feeds text as resource 106 while it lives; the program's own afterwards.
class ProductResourceScope {
public:
    explicit ProductResourceScope(const std::string& text);
    ~ProductResourceScope();
    ProductResourceScope(const ProductResourceScope&) = delete;
    ProductResourceScope& operator=(const ProductResourceScope&) = delete;
};

}  // namespace testsupport
