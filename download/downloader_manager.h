#pragma once
// The one object through which the installer core reaches the download
// engine. Requests become commands for the command thread; events raised by
// downloads (IObserver::Update, on each download's own thread) become calls of
// the installer core's callback, or messages posted to a notify window.
#include "download/download_interfaces.h"

#include <memory>

namespace ns_FYR {

class CTaskOperator;
class ITaskManager;

class DownloaderManager : public IDownloaderManager, public IObserver {
public:
    // Creates the task manager, initialises libcurl globally and starts the
    // command thread.
    DownloaderManager();
    // The same around a task manager of the caller's (owned from then on).
    explicit DownloaderManager(ITaskManager* taskManager);
    // Shutdown must have run before.
    ~DownloaderManager() override;

    DownloaderManager(const DownloaderManager&) = delete;
    DownloaderManager& operator=(const DownloaderManager&) = delete;

    bool StopTask(int taskId) override;
    bool ResumeTask(int taskId) override;
    int AddTask(const wchar_t* url, const wchar_t* saveDir, const wchar_t* reservedText, int taskId,
                const wchar_t* exeVersion, const wchar_t* md5, int reservedValue, int flags, int segments,
                int maxConcurrent) override;
    bool RemoveTask(int taskId) override;
    bool GetTaskProgress(int taskId, TaskProgress* progress) override;
    bool RemoveTaskIfExists(int taskId) override;
    bool Shutdown() override;
    void SetNotifyWindow(HWND window, UINT message) override;
    void SetCallBack(IDownloaderManagerCallBack* callBack) override;
    std::wstring GetInfoText() override;

    virtual int GetTaskCount();
    virtual bool RemoveAllTasks();

    // Takes ownership of the event. With a notify window the event is posted
    // with a copy of its payload that lives until the window frees both with
    // FreePostedTaskEvent; otherwise it is dispatched to the callback and
    // freed here.
    void Update(TaskEvent* event, int wParam) override;

private:
    void Dispatch(const TaskEvent& event);
    void PostEvent(TaskEvent* event, int wParam);

    // Declared in this order so that the operator goes first on destruction.
    std::unique_ptr<ITaskManager> m_taskManager;
    std::unique_ptr<CTaskOperator> m_operator;
    IDownloaderManagerCallBack* m_callBack = nullptr;
    HWND m_notifyWindow = nullptr;
    UINT m_notifyMessage = 0;
};

} // namespace ns_FYR
