/*
 * Queues task commands from callers and carries them out one at a time, in order of arrival, on
 * one worker thread, so that a caller does not wait for slow work such as deleting a download. The
 * public calls fill a record and push it; Run takes it from the front and calls the task manager,
 * whose result is dropped. A true return therefore means queued, not done. Commands pushed before
 * Start wait for the thread.
 */
#include "download/task_operator.h"

#include "download/task_manager.h"
#include "foundation/log/simple_log.h"

namespace ns_FYR {

CTaskOperator::~CTaskOperator()
{
    Stop();
}

bool CTaskOperator::Start(ITaskManager* taskManager)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // m_taskManager stays set after Stop, so an operator starts once and a later Start returns
    // false.
    if (!taskManager || m_taskManager) return false;
    m_taskManager = taskManager;
    m_thread = std::thread(&CTaskOperator::Run, this);
    return true;
}

void CTaskOperator::Stop()
{
    // Makes a repeated Stop harmless, such as an explicit one followed by the destructor's.
    if (!m_thread.joinable()) return;
    {
        // Set under the mutex: otherwise the flag could change between the worker's test and its
        // sleep, and the wake-up would be lost.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop.exchange(1);
    }
    m_wake.notify_one();
    m_thread.join();
}

bool CTaskOperator::AddTask(const std::wstring& url, const std::wstring& saveDir, const std::wstring& reservedText,
                            int taskId, const std::wstring& exeVersion, const std::wstring& md5, int reservedValue,
                            int flags, int segments, int maxConcurrent)
{
    TaskCommand command;
    command.command = TASK_CMD_ADD;
    // An add carries its id in pid, the other commands in taskId; Run reads the matching field.
    command.pid = taskId;
    command.reservedValue = reservedValue;
    command.flags = flags;
    command.segments = segments;
    command.maxConcurrent = maxConcurrent;
    command.url = url;
    command.saveDir = saveDir;
    command.reservedText = reservedText;
    command.md5 = md5;
    command.exeVersion = exeVersion;
    PushCommand(command);
    return true;
}

bool CTaskOperator::RemoveTask(int taskId)
{
    return QueueIdCommand(TASK_CMD_REMOVE, taskId);
}

bool CTaskOperator::StopTask(int taskId)
{
    return QueueIdCommand(TASK_CMD_STOP, taskId);
}

bool CTaskOperator::ResumeTask(int taskId)
{
    return QueueIdCommand(TASK_CMD_RESUME, taskId);
}

bool CTaskOperator::QueueIdCommand(int command, int taskId)
{
    TaskCommand record;
    record.command = command;
    record.taskId = taskId;
    PushCommand(record);
    return true;
}

void CTaskOperator::PushCommand(const TaskCommand& command)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(command);
    }
    m_wake.notify_one();
}

void CTaskOperator::Run()
{
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return !m_queue.empty() || m_stop.load() != 0; });
        }
        // Tested before the queue, so commands still waiting when Stop is called are not carried
        // out.
        if (!m_taskManager || m_stop.load() != 0) break;

        TaskCommand command;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_queue.empty()) continue;
            // Copied out so that the lock is free during the manager's call and callers can go on
            // queueing.
            command = m_queue.front();
            m_queue.erase(m_queue.begin());
        }

        if (g_simpleLog)
            g_simpleLog->Write(LOG_INFO, "[INFO] handle type=[%d], pid=[%d], taskid=[%d]", command.command,
                               command.pid, command.taskId);
        switch (command.command) {
        case TASK_CMD_ADD:
            m_taskManager->AddTask(command.url, command.saveDir, command.reservedText, command.pid,
                                   command.exeVersion, command.md5, command.reservedValue, command.flags,
                                   command.segments, command.maxConcurrent);
            break;
        case TASK_CMD_REMOVE:
            m_taskManager->RemoveTask(command.taskId);
            break;
        case TASK_CMD_STOP:
            m_taskManager->StopTask(command.taskId);
            break;
        case TASK_CMD_RESUME:
            m_taskManager->ResumeTask(command.taskId);
            break;
        case TASK_CMD_REMOVE_ALL:
            m_taskManager->RemoveAllTasks();
            break;
        default:
            break;
        }
    }
}

} // namespace ns_FYR
