#include "services/analytics/analytics_mgr.h"

#include <cstdlib>
#include <exception>

#include "foundation/log/simple_log.h"
#include "foundation/system/bounded_lock.h"
#include "foundation/system/error_texts.h"
#include "foundation/system/own_temp_folder.h"
#include "foundation/system/own_temp_folder_sweep.h"
#include "foundation/system/text_convert.h"
#include "services/analytics/os_properties.h"
#include "services/analytics/record_queue.h"
#include "services/analytics/staging_file.h"
#include "services/analytics/tracker.h"

using analytics_sdk::PropertiesNode;

namespace {

std::unique_ptr<PropertiesNode> NewNode() {
    return std::unique_ptr<PropertiesNode>(new PropertiesNode());
}

std::unique_ptr<PropertiesNode> CrashProperties(const std::string& address, const std::string& offset,
                                                const std::string& fileName, const std::string& section,
                                                int errorCode) {
    std::unique_ptr<PropertiesNode> node = NewNode();
    node->SetString("crashaddr", address);
    node->SetString("crashoffset", offset);
    node->SetString("crashfilename", fileName);
    node->SetString("crashsection", section);
    node->SetInt("error_code", errorCode);
    node->SetString("error_msg", "");
    return node;
}

// Kept wide to the file itself: a temporary folder whose name the ANSI code
// page cannot spell must still hold the staging file. It lies in the
// program's own folder; without one there is no staging file ("").
const wchar_t kStagingName[] = L"ixo_analytics";

std::wstring StagingPath() {
    const std::wstring folder = OwnTempFolder();
    return folder.empty() ? std::wstring() : folder + kStagingName;
}

// Left for cutting off a batch in flight at the exit and for the worker to
// end after it: libcurl checks for the abort at least once a second.
const DWORD kAbortWaitMs = 1500;

}  // namespace

struct AnalyticsMgr::WorkerState {
    std::atomic<bool> initialised{false};
    std::atomic<bool> stop{false};
    // Created once, before the first worker starts, and never replaced, so
    // the worker reads it without a lock.
    HANDLE wakeEvent = nullptr;
    std::mutex queueLock;
    std::map<int, PendingAnalyticsEvent> queue;

    ~WorkerState() {
        if (wakeEvent) {
            CloseHandle(wakeEvent);
        }
    }
};

AnalyticsMgr* AnalyticsMgr::GetInstance() {
    // Function-local statics are created once even when threads race here.
    static AnalyticsMgr instance;
    return &instance;
}

AnalyticsMgr::AnalyticsMgr() : m_state(std::make_shared<WorkerState>()) {}

AnalyticsMgr::~AnalyticsMgr() {
    // Every wait here happens outside m_workerLock: the worker may still be
    // sending, and the closing sequence's wait and this one share one deadline.
    bool ended = StopAndWait(kExitWaitMs, kAbortWaitMs);
    std::shared_ptr<analytics_sdk::RecordQueue> queue;
    if (m_state->initialised) {
        queue = analytics_sdk::Tracker::Queue();
    }
    if (!ended && queue) {
        // A server that never answers, and a backlog behind it: cut the batch
        // off. Every later flush fails at once, so the worker turns what it
        // still holds into records and ends.
        queue->AbortSending();
        ended = WaitForWorker(kAbortWaitMs);
    }
    if (ended && queue) {
        // Events that no worker will take any more (they came after the
        // worker's last pass): records now, so that the shutdown stages them.
        std::map<int, PendingAnalyticsEvent> left;
        {
            std::lock_guard<std::mutex> lock(m_state->queueLock);
            left.swap(m_state->queue);
        }
        for (const auto& entry : left) {
            analytics_sdk::Tracker::Track(entry.second.name, *entry.second.properties);
        }
    }
    if (m_state->initialised) {
        // Waits for a batch in flight, then stages what is left; a worker
        // still busy afterwards finds the SDK gone and ends at once.
        analytics_sdk::Tracker::Shutdown();
    }
    if (!ended && g_simpleLog)
        g_simpleLog->Write(LOG_WARN, "[WARN] analytics, worker still running at exit.");
    std::lock_guard<std::mutex> lock(m_workerLock);
    if (m_worker != INVALID_HANDLE_VALUE) {
        CloseHandle(m_worker);
        m_worker = INVALID_HANDLE_VALUE;
    }
}

void AnalyticsMgr::Init(const std::vector<std::string>& servers, const std::string& distinctId,
                        const std::string& tid, bool privacyPostpone, bool holdEvents) {
    if (m_state->initialised) {
        return;
    }
    // Earlier runs' fallback folders go, and what they staged joins this
    // run's staging file, to be sent with it.
    SweepOldOwnTempFolders([](const std::wstring& oldFolder) {
        return analytics_sdk::CarryOverStagingFile(oldFolder + kStagingName, StagingPath(),
                                                   analytics_sdk::RecordQueue::kLimit);
    });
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
    if (!holdEvents) StartSending();
}

void AnalyticsMgr::StartSending() {
    // Nothing to hand the events to when set-up failed.
    if (!analytics_sdk::Tracker::Queue()) return;
    // Set last: the worker hands events to the SDK only once the super
    // properties that every event carries are in place.
    m_state->initialised = true;
    std::lock_guard<std::mutex> lock(m_workerLock);
    if (m_state->wakeEvent) {
        SetEvent(m_state->wakeEvent);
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

bool AnalyticsMgr::Enqueue(const std::string& eventName, std::unique_ptr<PropertiesNode> properties,
                           DWORD lockWaitMs) {
    {
        if (!LockWithin(m_state->queueLock, lockWaitMs)) {
            return false;
        }
        std::lock_guard<std::mutex> lock(m_state->queueLock, std::adopt_lock);
        const int key = static_cast<int>(m_state->queue.size());
        PendingAnalyticsEvent& entry = m_state->queue[key];
        entry.name = eventName;
        entry.properties = std::move(properties);
    }
    // Queued is what counts: a worker that cannot be woken now takes the
    // event with the next one, or at the exit.
    WakeWorker(lockWaitMs);
    return true;
}

bool AnalyticsMgr::WakeWorker(DWORD lockWaitMs) {
    if (!LockWithin(m_workerLock, lockWaitMs)) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_workerLock, std::adopt_lock);
    if (m_worker == INVALID_HANDLE_VALUE) {
        // The event first: the worker waits on it from its first pass. A start
        // that failed before keeps its event for the next attempt.
        if (!m_state->wakeEvent) {
            m_state->wakeEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        }
        // The worker owns a share of the state, so that it may outlive this manager.
        std::shared_ptr<WorkerState>* share = new std::shared_ptr<WorkerState>(m_state);
        HANDLE thread = CreateThread(nullptr, 0, &AnalyticsMgr::WorkerThread, share, 0, nullptr);
        if (thread) {
            m_worker = thread;
        } else {
            delete share;
            if (g_simpleLog)
                g_simpleLog->Write(LOG_ERROR, "[ERROR] analytics, create worker thread failed, error=[%lu].",
                                   GetLastError());
        }
    }
    if (m_state->wakeEvent) {
        SetEvent(m_state->wakeEvent);
    }
    return true;
}

bool AnalyticsMgr::HasWorker() const {
    std::lock_guard<std::mutex> lock(m_workerLock);
    return m_worker != INVALID_HANDLE_VALUE;
}

bool AnalyticsMgr::Stop(DWORD waitMs) {
    return StopAndWait(waitMs, 0);
}

bool AnalyticsMgr::TryStop(DWORD lockWaitMs, DWORD waitMs) {
    return StopAndWait(waitMs, 0, lockWaitMs);
}

// Waits at most waitMs, and never past the exit's deadline less reserveMs.
// A worker lock that cannot be had counts as a worker that did not end.
bool AnalyticsMgr::StopAndWait(DWORD waitMs, DWORD reserveMs, DWORD lockWaitMs) {
    m_state->stop = true;
    DWORD wait = 0;
    {
        if (!LockWithin(m_workerLock, lockWaitMs)) {
            return false;
        }
        std::lock_guard<std::mutex> lock(m_workerLock, std::adopt_lock);
        const ULONGLONG now = GetTickCount64();
        if (m_exitDeadline == 0) {
            m_exitDeadline = now + waitMs;
        }
        if (!m_state->wakeEvent || m_worker == INVALID_HANDLE_VALUE) {
            return true;
        }
        SetEvent(m_state->wakeEvent);
        const ULONGLONG end = m_exitDeadline > reserveMs ? m_exitDeadline - reserveMs : 0;
        const ULONGLONG left = end > now ? end - now : 0;
        wait = static_cast<DWORD>(left < waitMs ? left : waitMs);
    }
    return WaitForWorker(wait, lockWaitMs);
}

bool AnalyticsMgr::WaitForWorker(DWORD waitMs, DWORD lockWaitMs) const {
    HANDLE worker = INVALID_HANDLE_VALUE;
    {
        if (!LockWithin(m_workerLock, lockWaitMs)) {
            return false;
        }
        std::lock_guard<std::mutex> lock(m_workerLock, std::adopt_lock);
        worker = m_worker;
    }
    // The handle, once there, stays until the destructor closes it.
    return worker == INVALID_HANDLE_VALUE || WaitForSingleObject(worker, waitMs) == WAIT_OBJECT_0;
}

bool AnalyticsMgr::ProcessEvents(WorkerState& state) {
    // Once stopping, the wake-up has been given: a pass that still finds
    // events goes straight on instead of waiting for one that never comes.
    if (!state.stop) {
        if (state.wakeEvent) {
            WaitForSingleObject(state.wakeEvent, INFINITE);
        } else {
            Sleep(1000);
        }
    }
    if (!state.initialised) {
        return !state.stop;
    }
    std::map<int, PendingAnalyticsEvent> taken;
    {
        std::lock_guard<std::mutex> lock(state.queueLock);
        taken.swap(state.queue);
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
    if (state.stop) {
        std::lock_guard<std::mutex> lock(state.queueLock);
        if (state.queue.empty()) {
            return false;
        }
    }
    return true;
}

DWORD WINAPI AnalyticsMgr::WorkerThread(LPVOID param) {
    std::unique_ptr<std::shared_ptr<WorkerState>> share(static_cast<std::shared_ptr<WorkerState>*>(param));
    WorkerState& state = **share;
    for (;;) {
        // A failed pass loses the events it had taken, not the worker: the
        // events after it still go out.
        try {
            if (!ProcessEvents(state)) {
                break;
            }
        } catch (const std::exception& error) {
            if (g_simpleLog)
                g_simpleLog->Write(LOG_ERROR, "[ERROR] analytics, worker pass failed: %s", error.what());
        } catch (...) {
            if (g_simpleLog)
                g_simpleLog->Write(LOG_ERROR, "[ERROR] analytics, worker pass failed.");
        }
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
    Enqueue("downloader_crash", CrashProperties(address, offset, fileName, section, errorCode));
}

bool AnalyticsMgr::TryTrackCrash(const std::string& address, const std::string& offset, const std::string& fileName,
                                 const std::string& section, int errorCode, DWORD lockWaitMs) {
    return Enqueue("downloader_crash", CrashProperties(address, offset, fileName, section, errorCode), lockWaitMs);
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
