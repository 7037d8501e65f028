/*
 * Sets up a download task, starts its single thread, passes events to the observer and answers
 * progress questions from other threads. The observer and the configuration sit in plain members
 * without a lock, so they have to be in place before StartDownload. The connection list is shared
 * between threads and is touched here only under m_connectionMutex.
 */
#include "download/multi_downloader.h"

#include <ctime>

#include "foundation/log/simple_log.h"
#include "foundation/system/string_util.h"

namespace ns_FYR {

const wchar_t* const CMultiDownloader::kTempSuffix = L".~P2S";

CMultiDownloader::CMultiDownloader() = default;

CMultiDownloader::~CMultiDownloader()
{
    // No cancel is sent here, so the join lasts until the download thread ends; an owner that
    // cannot wait calls Cancel first.
    if (m_thread.joinable()) {
        m_thread.join();
    }
    WaitForTrailerWriter();
    // The connections write into this object: they go before it does.
    ClearConnections();
    CloseTempFile();
}

void CMultiDownloader::SetDownloadConfig(const DownloadConfig& config)
{
    m_config = config;
    // Without the custom flag the counts and the buffer size keep their present values, although
    // m_config is already replaced.
    if (!config.custom) {
        return;
    }
    m_connectionCount = config.concurrent;
    m_bufferSize = config.bufferSize;
    m_maxConnections = config.maxConcurrent;
    if (g_simpleLog) {
        g_simpleLog->Write(LOG_INFO,
                           "[INFO] multi, SetDownloadConfig, segments=[%d], concurrent=[%d], maxConcurrent=[%d], "
                           "buffer=[%d], connectTimeout=[%ld], lowSpeedTime=[%ld].",
                           config.segments, config.concurrent, config.maxConcurrent, config.bufferSize,
                           static_cast<long>(config.connectTimeout), static_cast<long>(config.lowSpeedTime));
    }
}

void CMultiDownloader::SetServerMd5(const std::string& md5)
{
    if (g_simpleLog) {
        g_simpleLog->Write(LOG_INFO, "[INFO] multi, set server md5=[%s].", md5.c_str());
    }
    m_serverMd5 = ToUpperText(md5);
}

void CMultiDownloader::SetExeVersion(const std::string& version)
{
    m_exeVersion = version;
}

bool CMultiDownloader::StartDownload(int taskId, const std::string& url, const std::string& saveDir)
{
    if (g_simpleLog) {
        g_simpleLog->Write(LOG_INFO, "[INFO] multi, download id=[%d], url=[%s], dir=[%s].", taskId, url.c_str(),
                           saveDir.c_str());
    }
    // A thread stays joinable after its function has returned, so an object that has run one
    // download refuses a second.
    if (m_thread.joinable()) {
        return false; // one download thread per object
    }
    m_taskId = taskId;
    m_url = url;
    m_saveDir = saveDir;
    // The empty test comes first because back() needs a character. "C:\dl" becomes "C:\dl\".
    if (m_saveDir.empty() || m_saveDir.back() != '\\') {
        m_saveDir += '\\';
    }
    // std::thread throws when the system cannot create a thread. m_thread then stays unjoinable,
    // and a later StartDownload may try again.
    try {
        m_thread = std::thread(&CMultiDownloader::DownloadThread, this);
    } catch (...) {
        if (g_simpleLog) {
            g_simpleLog->Write(LOG_ERROR, "[ERROR] multi, download thread not started! id=[%d].", taskId);
        }
        return false;
    }
    return true;
}

bool CMultiDownloader::Cancel()
{
    // Set before the connections are looked at: a connection added after this
    // lock is released is cancelled by the watching loop.
    m_cancel.Set();
    std::lock_guard<std::mutex> lock(m_connectionMutex);
    if (g_simpleLog) {
        g_simpleLog->Write(LOG_INFO, "[INFO] multi, cancel.");
    }
    for (auto& connection : m_connections) {
        connection->Cancel();
    }
    return true;
}

// Reaches only the connections now in the list. The cancel signal is not cleared, so this does not
// undo a Cancel.
bool CMultiDownloader::Resume()
{
    std::lock_guard<std::mutex> lock(m_connectionMutex);
    if (g_simpleLog) {
        g_simpleLog->Write(LOG_INFO, "[INFO] multi, resume.");
    }
    for (auto& connection : m_connections) {
        connection->Resume();
    }
    return true;
}

// The payload pointer is passed on without a copy, and InitHost passes pointers to its own locals.
// A progress record is the exception in ownership: it is on the heap and is deleted here when no
// event goes out.
void CMultiDownloader::Notify(int type, void* payload, int value1, int value2)
{
    if (!m_notify.load() || m_observer == nullptr) {
        // The progress record belongs to the event that is not being sent.
        if (type == TASK_EVT_PROGRESS) {
            delete static_cast<ProgressInfo*>(payload);
        }
        return;
    }
    TaskEvent* event = new TaskEvent;
    event->reserved = -1;
    event->taskId = m_taskId;
    event->type = type;
    event->payload = payload;
    event->value1 = value1;
    event->value2 = value2;
    m_observer->Update(event, 0);
}

void CMultiDownloader::ClearConnections()
{
    // Taken out of the list under the lock, deleted outside it: deleting waits
    // for each connection's thread, which may be writing through Write.
    std::vector<std::unique_ptr<CRangeConnection>> connections;
    {
        std::lock_guard<std::mutex> lock(m_connectionMutex);
        // All are cancelled before the first is deleted, so their threads wind down together and
        // not one after another.
        for (auto& connection : m_connections) {
            connection->Cancel();
        }
        // Their received bytes leave the downloaded count with them.
        connections.swap(m_connections);
        m_pending.clear();
    }
    connections.clear();
}

std::string CMultiDownloader::GetFileName() const
{
    std::lock_guard<std::mutex> lock(m_nameMutex);
    return m_fileName;
}

int64_t CMultiDownloader::GetDownloadedBytes()
{
    int64_t downloaded = m_resumedBytes.load();
    // Keeps ClearConnections from emptying the list during the sum. With 100 bytes resumed and two
    // connections at 30 and 20, the result is 150.
    std::lock_guard<std::mutex> lock(m_connectionMutex);
    for (const auto& connection : m_connections) {
        downloaded += connection->GetReceived();
    }
    return downloaded;
}

int CMultiDownloader::GetAttemptElapsedSeconds() const
{
    const int64_t start = m_attemptStart.load();
    const int64_t elapsed = start > 0 ? static_cast<int64_t>(time(nullptr)) - start : 0;
    // Started at 100 and asked at 107 gives 7. The same second, a clock set back or no attempt yet
    // gives 1, so a caller can divide by it.
    return elapsed < 1 ? 1 : static_cast<int>(elapsed);
}

} // namespace ns_FYR
