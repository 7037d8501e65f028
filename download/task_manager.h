#pragma once
// The task manager owns every running download, keyed by task id. Adding,
// replacing, stopping and deleting downloads run on the command thread; the
// queries also run on the caller's thread. Every operation holds one mutex
// for its whole duration.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace ns_FYR {

class IObserver;
class CMultiDownloader;

class ITaskManager {
public:
    virtual ~ITaskManager() = default;
    // The observer every new download reports to (not owned).
    virtual void SetObserver(IObserver* observer) { m_observer = observer; }
    virtual int GetTaskCount() = 0;
    // Returns taskId, or -1 when the download cannot be created.
    virtual int AddTask(const std::wstring& url, const std::wstring& saveDir, const std::wstring& reservedText,
                        int taskId, const std::wstring& exeVersion, const std::wstring& md5,
                        int reservedValue, int flags, int segments, int maxConcurrent) = 0;
    virtual bool StopTask(int taskId) = 0;
    virtual bool ResumeTask(int taskId) = 0;
    virtual bool RemoveAllTasks() = 0;
    virtual bool RemoveTask(int taskId) = 0;
    // taskId -1 asks whether any task exists.
    virtual bool HasTask(int taskId) = 0;
    // elapsedSeconds: since the current attempt started, at least 1.
    virtual bool GetTaskProgress(int taskId, int64_t& total, int64_t& downloaded, int64_t& attempts,
                                 int& elapsedSeconds) = 0;
    virtual std::wstring GetInfoText() = 0;
    virtual int GetTaskPaths(int taskId, std::wstring& url, std::wstring& saveDir, std::wstring& fileName) = 0;

protected:
    IObserver* m_observer = nullptr;
};

class CMultiTaskManager : public ITaskManager {
public:
    CMultiTaskManager() = default;
    // Removes every remaining task, then ends libcurl's global state (the
    // manager initialised it when it created this object).
    ~CMultiTaskManager() override;

    CMultiTaskManager(const CMultiTaskManager&) = delete;
    CMultiTaskManager& operator=(const CMultiTaskManager&) = delete;

    int GetTaskCount() override;
    int AddTask(const std::wstring& url, const std::wstring& saveDir, const std::wstring& reservedText,
                int taskId, const std::wstring& exeVersion, const std::wstring& md5,
                int reservedValue, int flags, int segments, int maxConcurrent) override;
    bool StopTask(int taskId) override;
    bool ResumeTask(int taskId) override;
    bool RemoveAllTasks() override;
    bool RemoveTask(int taskId) override;
    bool HasTask(int taskId) override;
    bool GetTaskProgress(int taskId, int64_t& total, int64_t& downloaded, int64_t& attempts,
                         int& elapsedSeconds) override;
    std::wstring GetInfoText() override;
    int GetTaskPaths(int taskId, std::wstring& url, std::wstring& saveDir, std::wstring& fileName) override;

private:
    // Takes the download out of the map under the mutex; null when unknown.
    CMultiDownloader* DetachTask(int taskId);
    // Cancels and deletes a download that is no longer in the map. Runs
    // without the mutex: deleting waits for the download thread, whose events
    // may reach a callback that queries this manager.
    static void DestroyTask(CMultiDownloader* download);

    std::mutex m_mutex;
    std::map<int, CMultiDownloader*> m_tasks;
};

} // namespace ns_FYR
