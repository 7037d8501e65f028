/*
 * Turns the installer core's download requests into calls on a command operator and sends events
 * back by one of two routes. Requests go through m_operator, which works on the task manager held
 * in m_taskManager, while progress, count and info queries ask the task manager directly. Update
 * receives each event and either posts it to the notify window with its own payload copy or hands
 * it to the callback at once through Dispatch. Which route applies depends on whether
 * SetNotifyWindow or SetCallBack ran last. Who frees a payload depends on the route and on the
 * event type.
 */
#include "download/downloader_manager.h"

#include "download/task_manager.h"
#include "download/task_operator.h"
#include "foundation/log/simple_log.h"

#include <curl/curl.h>

#include <cstring>
#include <cwchar>
#include <limits>

namespace ns_FYR {

namespace {

// Copies a payload that points into the sender's data, so that a posted event
// stays valid after the sender has moved on. FreePostedTaskEvent is the
// counterpart for every type handled here.
void* CopyPayload(int type, void* payload)
{
    // A null payload stays null, so the cases below may dereference it, and deleting the null
    // later does nothing.
    if (!payload) return nullptr;
    switch (type) {
    case TASK_EVT_FILE_NAME: {
        const wchar_t* text = static_cast<const wchar_t*>(payload);
        // The length counts the terminator: "a.exe" has 5 characters, so 6 wchar_t are allocated
        // and copied. wmemcpy counts in wchar_t, not in bytes.
        const size_t length = wcslen(text) + 1;
        wchar_t* copy = new wchar_t[length];
        wmemcpy(copy, text, length);
        return copy;
    }
    case TASK_EVT_RANGE_IP:
    case TASK_EVT_FILE_MD5:
    case TASK_EVT_QUERY_DNS: {
        const char* text = static_cast<const char*>(payload);
        const size_t length = strlen(text) + 1;
        char* copy = new char[length];
        memcpy(copy, text, length);
        return copy;
    }
    case TASK_EVT_FINISHED:
    case TASK_EVT_RETRY:
    case TASK_EVT_GET_PKG_INFO_FAILED:
    case TASK_EVT_CLEAR_DNS_CACHE:
        return new int(*static_cast<const int*>(payload));
    // For the first four types the pointer is passed on unchanged, and FreePostedTaskEvent frees
    // nothing for them. Only the progress payload is an object that the receiver must delete.
    case TASK_EVT_FILE_SIZE:
    case TASK_EVT_SEGMENT_STARTED:
    case TASK_EVT_SEGMENT_KIND1:
    case TASK_EVT_SEGMENT_KIND2:
    case TASK_EVT_PROGRESS: // already owned by the event
        return payload;
    default: // no payload defined: never hand on a pointer nobody can free
        return nullptr;
    }
}

// For events that were not posted. Only a progress payload belongs to the event; other payloads
// remain the sender's, so deleting them here would free memory the event does not own.
void FreeOwnedProgress(TaskEvent* event)
{
    if (event->type == TASK_EVT_PROGRESS) delete static_cast<ProgressInfo*>(event->payload);
    event->payload = nullptr;
}

} // namespace

// Meant for events whose payload went through CopyPayload; on any other event it would delete the
// sender's data. The form of delete must match the allocation there: delete[] for the two text
// kinds, plain delete for int and ProgressInfo. A new type that allocates in CopyPayload needs a
// case here too, or its copy leaks through the default branch.
void FreePostedTaskEvent(TaskEvent* event)
{
    if (!event) return;
    switch (event->type) {
    case TASK_EVT_FILE_NAME:
        delete[] static_cast<wchar_t*>(event->payload);
        break;
    case TASK_EVT_RANGE_IP:
    case TASK_EVT_FILE_MD5:
    case TASK_EVT_QUERY_DNS:
        delete[] static_cast<char*>(event->payload);
        break;
    case TASK_EVT_FINISHED:
    case TASK_EVT_RETRY:
    case TASK_EVT_GET_PKG_INFO_FAILED:
    case TASK_EVT_CLEAR_DNS_CACHE:
        delete static_cast<int*>(event->payload);
        break;
    case TASK_EVT_PROGRESS:
        delete static_cast<ProgressInfo*>(event->payload);
        break;
    default:
        break;
    }
    delete event;
}

DownloaderManager::DownloaderManager() : DownloaderManager(new CMultiTaskManager())
{
}

DownloaderManager::DownloaderManager(ITaskManager* taskManager) : m_taskManager(taskManager)
{
    curl_global_init(CURL_GLOBAL_ALL);
    // Without a task manager m_operator stays null too, so the command methods return false and
    // AddTask returns -1.
    if (!m_taskManager) return;
    // The observer is set before the operator starts, so the first command carried out already has
    // a receiver for its events.
    m_taskManager->SetObserver(this);
    m_operator.reset(new CTaskOperator());
    m_operator->Start(m_taskManager.get());
}

DownloaderManager::~DownloaderManager()
{
    // The operator was given a raw pointer to the task manager in Start, so it must go while that
    // object still exists.
    m_operator.reset();
    m_taskManager.reset();
}

bool DownloaderManager::StopTask(int taskId)
{
    return m_operator && m_operator->StopTask(taskId);
}

bool DownloaderManager::ResumeTask(int taskId)
{
    return m_operator && m_operator->ResumeTask(taskId);
}

int DownloaderManager::AddTask(const wchar_t* url, const wchar_t* saveDir, const wchar_t* reservedText,
                               int taskId, const wchar_t* exeVersion, const wchar_t* md5, int reservedValue,
                               int flags, int segments, int maxConcurrent)
{
    // A null url is accepted for an id of 1 or more: url null with id 5 passes with an empty url
    // text, while url null with id 0 fails with -1.
    if (!m_operator || (!url && taskId < 1)) {
        // The pointers are logged as numbers: only whether they are null matters.
        if (g_simpleLog)
            g_simpleLog->Write(LOG_ERROR, "[ERROR] add task failed, operator=[%d], url=[%d], pid=[%d].",
                               static_cast<int>(reinterpret_cast<intptr_t>(m_operator.get())),
                               static_cast<int>(reinterpret_cast<intptr_t>(url)), taskId);
        return -1;
    }
    // Constructing a std::wstring from a null pointer is undefined, so null arguments become empty
    // strings. The strings are also copies, independent of the caller's buffers.
    auto text = [](const wchar_t* value) { return value ? std::wstring(value) : std::wstring(); };
    m_operator->AddTask(text(url), text(saveDir), text(reservedText), taskId, text(exeVersion), text(md5),
                        reservedValue, flags, segments, maxConcurrent);
    // This is the caller's own id handed back; it does not tell whether the download has started
    // or succeeded.
    return taskId;
}

bool DownloaderManager::RemoveTask(int taskId)
{
    return m_operator && m_operator->RemoveTask(taskId);
}

bool DownloaderManager::GetTaskProgress(int taskId, TaskProgress* progress)
{
    if (!progress || !m_taskManager) return false;
    int64_t total = 0;
    int64_t downloaded = 0;
    int64_t attempts = 0;
    int elapsed = 1;
    if (!m_taskManager->GetTaskProgress(taskId, total, downloaded, attempts, elapsed)) return false;

    progress->taskId = taskId;
    // With no usable size the call still succeeds, but both counts become -1 and the speed and
    // path fields keep what the caller had in them. Callers must check total before reading those.
    if (total <= 0 || downloaded < 0) {
        progress->total = -1;
        progress->downloaded = -1;
        return true;
    }
    progress->total = total;
    progress->downloaded = downloaded;
    // The average over the current attempt: the bytes counted so far over the
    // seconds since the attempt began.
    const int64_t speed = downloaded / (elapsed > 0 ? elapsed : 1);
    // 10485760 bytes in 4 seconds give 2621440 per second. An elapsed time of 0 divides by 1
    // instead, and a quotient of 3000000000 is capped at 2147483647 so that it fits the int field.
    progress->speed = speed > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                              : static_cast<int>(speed);
    m_taskManager->GetTaskPaths(taskId, progress->url, progress->saveDir, progress->fileName);
    return true;
}

bool DownloaderManager::RemoveTaskIfExists(int taskId)
{
    if (!m_taskManager || !m_operator || !m_taskManager->HasTask(taskId)) return false;
    return m_operator->RemoveTask(taskId);
}

bool DownloaderManager::RemoveAllTasks()
{
    if (!m_taskManager || !m_operator || !m_taskManager->HasTask(-1)) return false;
    TaskCommand command;
    command.command = TASK_CMD_REMOVE_ALL;
    m_operator->PushCommand(command);
    // True means the command was handed over, not that the tasks are already gone. Shutdown
    // instead removes them by calling the task manager directly.
    return true;
}

int DownloaderManager::GetTaskCount()
{
    return m_taskManager ? m_taskManager->GetTaskCount() : 0;
}

bool DownloaderManager::Shutdown()
{
    // A remove-all queued here could be dropped by the stopping thread, and
    // downloads would then run and call back after Shutdown returned. The
    // thread stops first (dropping whatever is still queued), then every task
    // is removed here: each is cancelled and waited for.
    if (m_operator) m_operator->Stop();
    if (m_taskManager) m_taskManager->RemoveAllTasks();
    return true;
}

void DownloaderManager::SetNotifyWindow(HWND window, UINT message)
{
    m_notifyWindow = window;
    m_notifyMessage = message;
    // The two routes exclude each other: setting one clears the other, so an event is never
    // delivered twice.
    m_callBack = nullptr;
}

void DownloaderManager::SetCallBack(IDownloaderManagerCallBack* callBack)
{
    m_callBack = callBack;
    m_notifyWindow = nullptr;
    m_notifyMessage = 0;
}

std::wstring DownloaderManager::GetInfoText()
{
    return m_taskManager ? m_taskManager->GetInfoText() : std::wstring();
}

void DownloaderManager::Update(TaskEvent* event, int wParam)
{
    if (!event) return;
    // Both a window and a nonzero message are needed to post. With neither route set, the event is
    // simply freed below.
    if (m_notifyWindow && m_notifyMessage != 0) {
        PostEvent(event, wParam);
        return;
    }
    // Dispatch runs before anything is freed and finishes before Update returns, so payloads still
    // held by the sender can be read without a copy.
    if (m_callBack) Dispatch(*event);
    FreeOwnedProgress(event);
    delete event;
}

void DownloaderManager::PostEvent(TaskEvent* event, int wParam)
{
    // The copy must be in place before posting, because the window may handle and free the event
    // before PostMessageW returns. After a successful post the event must not be touched here.
    event->payload = CopyPayload(event->type, event->payload);
    if (!PostMessageW(m_notifyWindow, m_notifyMessage, static_cast<WPARAM>(wParam),
                      reinterpret_cast<LPARAM>(event))) {
        // Nobody will receive it: free it here.
        if (g_simpleLog)
            g_simpleLog->Write(LOG_ERROR, "[ERROR] post task event failed, type=[%d], task_id=[%d], err=[%lu].",
                               event->type, event->taskId, GetLastError());
        // The payload is by now the copy, so the sender's data is unaffected. The free comes after
        // the log call, which still reads the type and id from the event.
        FreePostedTaskEvent(event);
    }
}

// Relies on Update having checked that m_callBack is set. Payloads are only borrowed: text is
// passed on as new string objects and numbers by value. Types that dereference the payload skip
// the callback when it is null.
void DownloaderManager::Dispatch(const TaskEvent& event)
{
    IDownloaderManagerCallBack* callBack = m_callBack;
    const int id = event.taskId;
    const void* payload = event.payload;
    switch (event.type) {
    case TASK_EVT_FILE_NAME:
        if (payload) callBack->OnFileName(id, std::wstring(static_cast<const wchar_t*>(payload)));
        break;
    case TASK_EVT_FILE_SIZE:
        callBack->OnFileSize(id, FileSizeFromEvent(event));
        break;
    case TASK_EVT_FINISHED: {
        if (!payload) break;
        const int status = *static_cast<const int*>(payload);
        if (g_simpleLog) g_simpleLog->Write(LOG_INFO, "[INFO] finished, task_id=[%d], result=[%d]", id, status);
        // Results 0 and 1 both count as finished; any other value, such as 2 or -1, is reported
        // through OnFailed.
        if (status == 0 || status == 1)
            callBack->OnFinished(id, status);
        else
            callBack->OnFailed(id, status);
        break;
    }
    case TASK_EVT_PROGRESS:
        if (payload) {
            const ProgressInfo* info = static_cast<const ProgressInfo*>(payload);
            callBack->OnProgress(id, info->downloaded, info->total, info->speed);
        }
        break;
    // The three segment types share one callback and differ in its third argument, 0, 1 or 2.
    // There is no null check, since the payload is not dereferenced here but read through
    // IntegerPayload.
    case TASK_EVT_SEGMENT_STARTED:
        callBack->OnSegmentEvent(id, -1, 0, IntegerPayload(event));
        break;
    case TASK_EVT_SEGMENT_KIND1:
        callBack->OnSegmentEvent(id, -1, 1, IntegerPayload(event));
        break;
    case TASK_EVT_SEGMENT_KIND2:
        callBack->OnSegmentEvent(id, -1, 2, IntegerPayload(event));
        break;
    case TASK_EVT_STARTED:
        callBack->OnStarted(id);
        break;
    case TASK_EVT_RANGE_IP:
        if (payload) callBack->OnRangeIp(id, std::string(static_cast<const char*>(payload)));
        break;
    case TASK_EVT_RETRY:
        if (payload) callBack->OnRetry(id, *static_cast<const int*>(payload));
        break;
    case TASK_EVT_DOWNLOAD_END:
        callBack->OnDownloadEnd(id, event.value1, event.value2);
        break;
    case TASK_EVT_FILE_MD5:
        if (payload) callBack->OnFileMd5(id, std::string(static_cast<const char*>(payload)));
        break;
    case TASK_EVT_MATCH_MD5:
        callBack->OnMatchMd5(id);
        break;
    case TASK_EVT_PKG_OPT_FAILED:
        callBack->OnPkgOptFailed(id, event.value1, event.value2);
        break;
    case TASK_EVT_GET_PKG_INFO_FAILED:
        if (payload) callBack->OnGetPkgInfoFailed(id, *static_cast<const int*>(payload));
        break;
    case TASK_EVT_CLEAR_DNS_CACHE:
        if (payload) callBack->OnClearDnsCache(id, *static_cast<const int*>(payload));
        break;
    case TASK_EVT_QUERY_DNS: {
        if (!payload) break;
        const std::string text(static_cast<const char*>(payload));
        // Splits at the first colon only: "host:a:b" gives "host" and "a:b". Text without a colon
        // is dropped without a callback.
        const size_t colon = text.find(':');
        if (colon == std::string::npos) break;
        callBack->OnQueryDns(id, text.substr(0, colon), text.substr(colon + 1));
        break;
    }
    case TASK_EVT_PREPARE_DOWNLOAD:
        callBack->OnPrepareDownload(id);
        break;
    case TASK_EVT_THREAD_BUFFER:
        callBack->OnThreadBuffer(id, event.value1, event.value2);
        break;
    // Unknown types reach no callback, but Update still frees the event.
    default:
        break;
    }
}

} // namespace ns_FYR
