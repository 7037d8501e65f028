#pragma once
// The engine's command thread: a first-in-first-out queue of commands served
// by one worker thread, which carries each command out on the task manager.
// Callers only append to the queue, so no request ever runs on their thread.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ns_FYR {

class ITaskManager;

enum TaskCommandType {
    TASK_CMD_ADD = 0,
    TASK_CMD_REMOVE = 1,
    TASK_CMD_STOP = 2,
    TASK_CMD_RESUME = 3,
    TASK_CMD_REMOVE_ALL = 4,
};

// One queued request. An add command fills pid; the others fill taskId.
struct TaskCommand {
    int pid = 0;
    int taskId = 0;
    int command = -1; // TaskCommandType
    int reservedValue = 0;
    int flags = 0;
    int segments = 0;
    int maxConcurrent = 0;
    std::wstring url;
    std::wstring saveDir;
    std::wstring reservedText;
    std::wstring md5;
    std::wstring exeVersion;
};

class CTaskOperator {
public:
    CTaskOperator() = default;
    // Stop must have run before; a still-running worker is stopped here so
    // that the thread never outlives the queue it reads.
    virtual ~CTaskOperator();

    CTaskOperator(const CTaskOperator&) = delete;
    CTaskOperator& operator=(const CTaskOperator&) = delete;

    // Starts the worker on taskManager (not owned); false for null or when a
    // task manager is already set.
    bool Start(ITaskManager* taskManager);
    // Asks the worker to end and waits for it; commands still queued are
    // dropped. Does nothing when no worker exists.
    void Stop();

    bool AddTask(const std::wstring& url, const std::wstring& saveDir, const std::wstring& reservedText,
                 int taskId, const std::wstring& exeVersion, const std::wstring& md5, int reservedValue,
                 int flags, int segments, int maxConcurrent);
    bool RemoveTask(int taskId);
    bool StopTask(int taskId);
    bool ResumeTask(int taskId);
    void PushCommand(const TaskCommand& command);

    bool StopRequested() const { return m_stop.load() != 0; }

private:
    void Run();
    bool QueueIdCommand(int command, int taskId);

    std::mutex m_mutex;
    ITaskManager* m_taskManager = nullptr;
    std::vector<TaskCommand> m_queue;
    std::thread m_thread;
    std::condition_variable m_wake;
    std::atomic<int> m_stop{0};
};

} // namespace ns_FYR
