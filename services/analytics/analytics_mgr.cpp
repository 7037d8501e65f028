#include "services/analytics/analytics_mgr.h"

#include <cstdlib>
#include <exception>

#include "foundation/log/simple_log.h"
#include "foundation/system/error_texts.h"
#include "foundation/system/text_convert.h"
#include "services/analytics/os_properties.h"
#include "services/analytics/tracker.h"

using analytics_sdk::PropertiesNode;

namespace {

std::unique_ptr<PropertiesNode> NewNode() {
    return std::unique_ptr<PropertiesNode>(new PropertiesNode());
}

std::string StagingPath() {
    wchar_t folder[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    std::wstring path = (length > 0 && length <= MAX_PATH) ? std::wstring(folder, length) : std::wstring();
    return UnicodeToAnsi(path + L"ixo_analytics");
}

}  // namespace

AnalyticsMgr* AnalyticsMgr::GetInstance() {
    // Function-local statics are created once even when threads race here.
    static AnalyticsMgr instance;
    return &instance;
}

AnalyticsMgr::AnalyticsMgr() = default;

AnalyticsMgr::~AnalyticsMgr() {
    Stop();
    if (m_initialised) {
        // Waits for a batch in flight, then stages what is left; a worker
        // still busy afterwards finds the SDK gone and ends at once.
        analytics_sdk::Tracker::Shutdown();
    }
    std::lock_guard<std::mutex> lock(m_workerLock);
    if (m_worker != INVALID_HANDLE_VALUE) {
        WaitForSingleObject(m_worker, INFINITE);
        CloseHandle(m_worker);
        m_worker = INVALID_HANDLE_VALUE;
    }
    if (m_wakeEvent) {
        CloseHandle(m_wakeEvent);
        m_wakeEvent = nullptr;
    }
}

void AnalyticsMgr::Init(const std::vector<std::string>& servers, const std::string& distinctId,
                        const std::string& tid, bool privacyPostpone) {
    if (m_initialised) {
        return;
    }
    const bool result = analytics_sdk::Tracker::Init(StagingPath(), servers, distinctId);
    if (g_simpleLog)
        g_simpleLog->Write(LOG_INFO, "[INFO] analytics init tid=[%s], did=[%s], privacyPostpone=[%d], result=[%d].",
                           tid.c_str(), distinctId.c_str(), privacyPostpone ? 1 : 0, result ? 1 : 0);
    if (std::shared_ptr<analytics_sdk::RecordQueue> queue = analytics_sdk::Tracker::Queue()) {
        queue->SetVerbose(false);
    }
    if (!result) {
        return;
    }
    SetSuperProperty("tid", tid);
    SetOsSuperProperties();
    // Set last: the worker hands events to the SDK only once the super
    // properties that every event carries are in place.
    m_initialised = true;
    std::lock_guard<std::mutex> lock(m_workerLock);
    if (m_wakeEvent) {
        SetEvent(m_wakeEvent);
    }
}

void AnalyticsMgr::SetOsSuperProperties() {
    PropertiesNode node;
    node.SetString("ostype", "windows");
    node.SetInt("osbit", GetNativeOsBits());
    node.SetString("os_version", GetNtVersionText());
    node.SetString("oslang", UnicodeToAnsi(GetMachineUiLanguage()));
    node.SetInt("oszone", GetTimeZoneHours());
    analytics_sdk::Tracker::MergeSuperProperties(node);
}

void AnalyticsMgr::SetSuperProperty(const std::string& key, const std::string& value) {
    PropertiesNode node;
    if (node.SetString(key, value)) {
        analytics_sdk::Tracker::MergeSuperProperties(node);
    }
}

void AnalyticsMgr::SetProductProperties(const std::string& pid, const std::string& pver, const std::string& psource,
                                        const std::string& pbrand, const std::string& plang,
                                        const std::string& pname) {
    PropertiesNode node;
    node.SetInt64("pid", _strtoi64(pid.c_str(), nullptr, 10));
    node.SetString("pver", pver);
    node.SetString("psource", psource);
    node.SetString("pbrand", pbrand);
    node.SetString("plang", plang);
    node.SetString("pname", pname);
    analytics_sdk::Tracker::MergeSuperProperties(node);
}

void AnalyticsMgr::Enqueue(const std::string& eventName, std::unique_ptr<PropertiesNode> properties) {
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        const int key = static_cast<int>(m_queue.size());
        PendingAnalyticsEvent& entry = m_queue[key];
        entry.name = eventName;
        entry.properties = std::move(properties);
    }
    WakeWorker();
}

void AnalyticsMgr::WakeWorker() {
    std::lock_guard<std::mutex> lock(m_workerLock);
    if (m_worker == INVALID_HANDLE_VALUE) {
        // The event first: the worker waits on it from its first pass. A start
        // that failed before keeps its event for the next attempt.
        if (!m_wakeEvent) {
            m_wakeEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        }
        HANDLE thread = CreateThread(nullptr, 0, &AnalyticsMgr::WorkerThread, this, 0, nullptr);
        if (thread) {
            m_worker = thread;
        } else if (g_simpleLog) {
            g_simpleLog->Write(LOG_ERROR, "[ERROR] analytics, create worker thread failed, error=[%lu].",
                               GetLastError());
        }
    }
    if (m_wakeEvent) {
        SetEvent(m_wakeEvent);
    }
}

bool AnalyticsMgr::HasWorker() const {
    std::lock_guard<std::mutex> lock(m_workerLock);
    return m_worker != INVALID_HANDLE_VALUE;
}

bool AnalyticsMgr::Stop(DWORD waitMs) {
    m_stop = true;
    HANDLE worker = INVALID_HANDLE_VALUE;
    {
        std::lock_guard<std::mutex> lock(m_workerLock);
        if (!m_wakeEvent) {
            return true;
        }
        SetEvent(m_wakeEvent);
        worker = m_worker;
    }
    if (worker == INVALID_HANDLE_VALUE) {
        return true;
    }
    return WaitForSingleObject(worker, waitMs) == WAIT_OBJECT_0;
}

bool AnalyticsMgr::ProcessEvents() {
    HANDLE wake = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_workerLock);
        wake = m_wakeEvent;
    }
    if (wake) {
        WaitForSingleObject(wake, INFINITE);
    } else {
        Sleep(1000);
    }
    if (!m_initialised) {
        return !m_stop;
    }
    std::map<int, PendingAnalyticsEvent> taken;
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        taken.swap(m_queue);
    }
    for (auto& entry : taken) {
        const PendingAnalyticsEvent& event = entry.second;
        if (g_simpleLog)
            g_simpleLog->Write(LOG_INFO, "[INFO] analytics, event=[%s].", event.name.c_str());
        analytics_sdk::Tracker::Track(event.name, *event.properties);
        std::shared_ptr<analytics_sdk::RecordQueue> queue = analytics_sdk::Tracker::Queue();
        if (!queue) {
            continue;
        }
        queue->LoadStaging();
        if (!queue->Empty() && !queue->Flush()) {
            if (g_simpleLog)
                g_simpleLog->Write(LOG_ERROR, "[ERROR] analytics flush failed! event=[%s]", event.name.c_str());
        }
    }
    if (m_stop) {
        std::lock_guard<std::mutex> lock(m_queueLock);
        if (m_queue.empty()) {
            return false;
        }
    }
    return true;
}

DWORD WINAPI AnalyticsMgr::WorkerThread(LPVOID param) {
    AnalyticsMgr* self = static_cast<AnalyticsMgr*>(param);
    try {
        while (self->ProcessEvents()) {
        }
    } catch (const std::exception& error) {
        if (g_simpleLog)
            g_simpleLog->Write(LOG_ERROR, "[ERROR] analytics, worker failed: %s", error.what());
    }
    if (g_simpleLog)
        g_simpleLog->Write(LOG_INFO, "[INFO] analytics, exit thread.");
    return 0;
}

// ---- events -----------------------------------------------------------------

void AnalyticsMgr::Track(const std::string& eventName, const std::string& key, const std::string& value) {
    std::unique_ptr<PropertiesNode> node = NewNode();
    if (!key.empty()) {
        node->SetString(key, value);
    }
    Enqueue(eventName, std::move(node));
}

void AnalyticsMgr::TrackPop(const std::string& popName) {
    std::unique_ptr<PropertiesNode> node = NewNode();
    node->SetString("pop_name", popName);
    Enqueue("downloader_pop", std::move(node));
}

void AnalyticsMgr::TrackClick(const std::string& popName, const std::string& button, uint16_t progressRate) {
    std::unique_ptr<PropertiesNode> node = NewNode();
    node->SetString("pop_name", popName);
    if (!button.empty()) {
        node->SetString("button", button);
    }
    if (progressRate != 0) {
        node->SetInt("progress_rate", progressRate);
    }
    Enqueue("downloader_click", std::move(node));
}

void AnalyticsMgr::TrackConfig(const std::string& name, const std::string& exeName, int64_t packageSize,
                               const std::string& url, const std::string& md5, const std::string& x64Url,
                               const std::string& x64Md5, const std::string& arm64Url, const std::string& arm64Md5,
                               int errorCode) {
    std::unique_ptr<PropertiesNode> node = NewNode();
    node->SetString("name", name);
    node->SetString("exe_name", exeName);
    node->SetInt64("pkg_size", packageSize);
    node->SetString("pkg_url", url);
    node->SetString("pkg_md5", md5);
    node->SetString("x64_pkg_url", x64Url);
    node->SetString("x64_pkg_md5", x64Md5);
    node->SetString("arm64_pkg_url", arm64Url);
    node->SetString("arm64_pkg_md5", arm64Md5);
    node->SetInt("error_code", errorCode);
    node->SetString("error_msg", GetCurlErrorText(errorCode));
    Enqueue("downloader_config", std::move(node));
}

void AnalyticsMgr::TrackDns(const std::string& domain, const std::string& address) {
    std::unique_ptr<PropertiesNode> node = NewNode();
    node->SetString("domain", domain);
    node->SetString("ip", address);
    Enqueue("downloader_dns", std::move(node));
}

void AnalyticsMgr::TrackCoverClick(const std::string& coverVersion, const std::string& button) {
    std::unique_ptr<PropertiesNode> node = NewNode();
    node->SetString("pop_name", "downloader_cover");
    node->SetString("cover_version", coverVersion);
    node->SetString("button", button);
    Enqueue("downloader_click", std::move(node));
}

void AnalyticsMgr::TrackDownload(const DownloadEventInfo& info) {
    std::unique_ptr<PropertiesNode> node = NewNode();
    node->SetString("type", info.type);
    node->SetString("state", info.state);
    node->SetInt("times", info.times);
    node->SetInt("resumedown", info.resumedown);
    node->SetString("domain", info.domain);
    node->SetInt("speed", info.speed);
    node->SetInt("duration", info.duration);
    node->SetInt("error_code", info.errorCode);
    node->SetString("error_msg", info.errorMsg);
    node->SetInt("thread", info.thread);
    node->SetInt("buffer", info.buffer);
    node->SetInt("preheat_file_size", info.preheatFileSize);
    node->SetString("is_timeout", info.isTimeout);
    node->SetString("package_tier", info.packageTier);
    node->SetString("strategy_version", info.strategyVersion);
    node->SetString("network_tier", info.networkTier);
    node->SetInt("chunk_cnt", info.chunkCount);
    node->SetString("chunk_size", info.chunkSize);
    node->SetInt("concurrency_cnt", info.concurrencyCount);
    Enqueue("downloader_download", std::move(node));
}

void AnalyticsMgr::TrackInstall(const std::string& type, const std::string& state, int times, int speed,
                                int duration, int errorCode, bool isFirstInstall) {
    std::unique_ptr<PropertiesNode> node = NewNode();
    node->SetString("type", type);
    node->SetString("state", state);
    node->SetInt("times", times);
    node->SetInt("speed", speed);
    node->SetInt("duration", duration);
    node->SetInt("error_code", errorCode);
    node->SetString("error_msg", GetSetupExitCodeText(errorCode));
    node->SetInt("is_first_install", isFirstInstall ? 1 : 0);
    Enqueue("downloader_install", std::move(node));
}

void AnalyticsMgr::TrackCrash(const std::string& address, const std::string& offset, const std::string& fileName,
                              const std::string& section, int errorCode) {
    std::unique_ptr<PropertiesNode> node = NewNode();
    node->SetString("crashaddr", address);
    node->SetString("crashoffset", offset);
    node->SetString("crashfilename", fileName);
    node->SetString("crashsection", section);
    node->SetInt("error_code", errorCode);
    node->SetString("error_msg", "");
    Enqueue("downloader_crash", std::move(node));
}

void AnalyticsMgr::TrackStartProduct(int errorCode) {
    std::unique_ptr<PropertiesNode> node = NewNode();
    node->SetInt("error_code", errorCode);
    node->SetString("error_msg", GetShellExecuteErrorText(errorCode));
    Enqueue("start_product", std::move(node));
}

void AnalyticsMgr::TrackRedeemFailed(const std::string& page, int error) {
    std::unique_ptr<PropertiesNode> node = NewNode();
    node->SetString("page", page);
    node->SetInt("error", error);
    Enqueue("redeem_failed", std::move(node));
}
