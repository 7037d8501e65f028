#include "download/task_manager.h"

#include "download/multi_downloader.h"
#include "foundation/log/simple_log.h"
#include "foundation/system/text_convert.h"

#include <curl/curl.h>

#include <new>
#include <vector>

namespace ns_FYR {

namespace {

// The configuration of flag bit 0: every connection opened at once, large
// buffers and a patient low-speed limit for slow or lossy networks. The
// counts come from the server: connections stop at the engine's own maximum
// (each holds a thread and a 5 MiB buffer), and PlanSegments holds the
// segments to the engine's limits once the file's size is known.
DownloadConfig WeakNetworkConfig(int segments, int maxConcurrent)
{
    DownloadConfig config;
    config.segments = segments < 1 ? 24 : segments;
    config.maxConcurrent = maxConcurrent < 1 ? 24 : maxConcurrent;
    if (config.maxConcurrent > CMultiDownloader::kDefaultMaxConnections) {
        if (g_simpleLog)
            g_simpleLog->Write(LOG_WARN, "[WARN] multi, clamp maxConcurrent=[%d] to [%d].", config.maxConcurrent,
                               CMultiDownloader::kDefaultMaxConnections);
        config.maxConcurrent = CMultiDownloader::kDefaultMaxConnections;
    }
    config.concurrent = config.maxConcurrent;
    config.bufferSize = 5242880;
    config.connectTimeout = 15;
    config.lowSpeedLimit = 1;
    config.lowSpeedTime = 90;
    config.custom = true;
    return config;
}

} // namespace

CMultiTaskManager::~CMultiTaskManager()
{
    RemoveAllTasks();
    curl_global_cleanup();
}

int CMultiTaskManager::GetTaskCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_tasks.size());
}

int CMultiTaskManager::AddTask(const std::wstring& url, const std::wstring& saveDir,
                               const std::wstring& /*reservedText*/, int taskId, const std::wstring& exeVersion,
                               const std::wstring& md5, int /*reservedValue*/, int flags, int segments,
                               int maxConcurrent)
{
    // A new add replaces a download of the same id: the old one goes first,
    // silently. Its cancel is no result of the task, which goes on in the new
    // download; reported, it would read as the user's cancel.
    CMultiDownloader* replaced = DetachTask(taskId);
    if (replaced) {
        replaced->DisableNotify();
        DestroyTask(replaced);
    }

    std::lock_guard<std::mutex> lock(m_mutex);
    CMultiDownloader* download = new (std::nothrow) CMultiDownloader();
    if (!download) return -1;
    m_tasks[taskId] = download;

    if (flags & 1) {
        const DownloadConfig config = WeakNetworkConfig(segments, maxConcurrent);
        download->SetDownloadConfig(config);
        if (g_simpleLog)
            g_simpleLog->Write(LOG_INFO,
                               "[INFO] multi, weak network mode enabled for pid=[%d], flags=[0x%04X], "
                               "segments=[%d], maxConcurrent=[%d].",
                               taskId, static_cast<unsigned>(flags), config.segments, config.maxConcurrent);
    }
    download->SetObserver(m_observer);
    download->SetServerMd5(WideToUtf8(md5));
    const std::string version = WideToUtf8(exeVersion);
    if (g_simpleLog) g_simpleLog->Write(LOG_INFO, "[INFO] multi, set exe version=[%s].", version.c_str());
    download->SetExeVersion(version);
    download->StartDownload(taskId, WideToUtf8(url), WideToUtf8(saveDir));
    return taskId;
}

bool CMultiTaskManager::StopTask(int taskId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_tasks.find(taskId);
    if (found == m_tasks.end()) return false;
    found->second->DisableNotify();
    return found->second->Cancel();
}

bool CMultiTaskManager::ResumeTask(int taskId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_tasks.find(taskId);
    if (found == m_tasks.end()) return false;
    return found->second->Resume();
}

bool CMultiTaskManager::RemoveAllTasks()
{
    std::map<int, CMultiDownloader*> tasks;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        tasks.swap(m_tasks);
    }
    // Cancel all first, so that their connections wind down together.
    for (auto& entry : tasks) entry.second->Cancel();
    for (auto& entry : tasks) delete entry.second;
    return true;
}

bool CMultiTaskManager::RemoveTask(int taskId)
{
    CMultiDownloader* download = DetachTask(taskId);
    if (!download) return false;
    DestroyTask(download);
    return true;
}

CMultiDownloader* CMultiTaskManager::DetachTask(int taskId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_tasks.find(taskId);
    if (found == m_tasks.end()) return nullptr;
    CMultiDownloader* download = found->second;
    m_tasks.erase(found);
    return download;
}

void CMultiTaskManager::DestroyTask(CMultiDownloader* download)
{
    download->Cancel();
    delete download; // waits for the download thread
}

bool CMultiTaskManager::HasTask(int taskId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (taskId == -1) return !m_tasks.empty();
    return m_tasks.count(taskId) != 0;
}

bool CMultiTaskManager::GetTaskProgress(int taskId, int64_t& total, int64_t& downloaded, int64_t& attempts,
                                        int& elapsedSeconds)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_tasks.find(taskId);
    if (found == m_tasks.end()) return false;
    CMultiDownloader* download = found->second;
    total = download->GetTotalSize();
    downloaded = download->GetDownloadedBytes();
    attempts = download->GetAttemptCount();
    const int elapsed = download->GetAttemptElapsedSeconds();
    elapsedSeconds = elapsed < 1 ? 1 : elapsed;
    return true;
}

std::wstring CMultiTaskManager::GetInfoText()
{
    return std::wstring();
}

int CMultiTaskManager::GetTaskPaths(int taskId, std::wstring& url, std::wstring& saveDir, std::wstring& fileName)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_tasks.find(taskId);
    if (found != m_tasks.end()) {
        url = Utf8ToWide(found->second->GetUrl());
        saveDir = Utf8ToWide(found->second->GetSaveDir());
        fileName = Utf8ToWide(found->second->GetFileName());
    }
    return 0;
}

} // namespace ns_FYR
