#pragma once
// The program's analytics events. Any thread calls the typed event functions;
// each builds its properties and queues the event without touching the
// network. A worker thread, started with the first event, hands the queue to
// the SDK once analytics is initialised and sends one batch after each event.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "services/analytics/download_event_info.h"
#include "services/analytics/object_node.h"

struct PendingAnalyticsEvent {
    std::string name;
    std::unique_ptr<analytics_sdk::PropertiesNode> properties;
};

class AnalyticsMgr {
public:
    // The process's instance, created on first use by whichever thread comes first.
    static AnalyticsMgr* GetInstance();

    AnalyticsMgr();
    // Stops the worker (as Stop does, within the exit's deadline) and shuts
    // the SDK down when this instance initialised it, which stages the
    // unsent records. A batch still in flight at the deadline is cut off.
    ~AnalyticsMgr();
    AnalyticsMgr(const AnalyticsMgr&) = delete;
    AnalyticsMgr& operator=(const AnalyticsMgr&) = delete;

    // Once: starts the SDK with the servers (tried in order), the distinct id
    // and the staging file in the program's own folder in the temporary folder
    // (own_temp_folder.h; none without that folder), after sweeping the
    // fallback folders of earlier runs and carrying what they staged over
    // into it (own_temp_folder_sweep.h), and registers the "tid"
    // and operating-system super properties. Queued events go out after it,
    // or, with holdEvents, once StartSending says the caller's own super
    // properties are set too.
    void Init(const std::vector<std::string>& servers, const std::string& distinctId, const std::string& tid,
              bool privacyPostpone, bool holdEvents = false);

    // Lets the worker hand the queued events to the SDK (after Init with
    // holdEvents): every event then carries every super property.
    void StartSending();

    // Super properties (UTF-8 texts); they take effect once initialised.
    void SetSuperProperty(const std::string& key, const std::string& value);
    void SetProductProperties(const std::string& pid, const std::string& pver, const std::string& psource,
                              const std::string& pbrand, const std::string& plang, const std::string& pname);

    // Events; texts are UTF-8, and one the SDK refuses is left out of its event.
    void Track(const std::string& eventName, const std::string& key, const std::string& value);
    void TrackPop(const std::string& popName);
    void TrackClick(const std::string& popName, const std::string& button, uint16_t progressRate);
    void TrackConfig(const std::string& name, const std::string& exeName, int64_t packageSize, const std::string& url,
                     const std::string& md5, const std::string& x64Url, const std::string& x64Md5,
                     const std::string& arm64Url, const std::string& arm64Md5, int errorCode);
    void TrackDns(const std::string& domain, const std::string& address);
    void TrackCoverClick(const std::string& coverVersion, const std::string& button);
    void TrackDownload(const DownloadEventInfo& info);
    void TrackInstall(const std::string& type, const std::string& state, int times, int speed, int duration,
                      int errorCode, bool isFirstInstall);
    void TrackCrash(const std::string& address, const std::string& offset, const std::string& fileName,
                    const std::string& section, int errorCode);
    void TrackStartProduct(int errorCode);
    void TrackRedeemFailed(const std::string& page, int error);

    // The crash filter's part, which must not wait for a lock that the
    // faulting thread may hold: every lock is waited for at most lockWaitMs,
    // and what cannot be had is skipped. TryTrackCrash queues the crash event
    // as TrackCrash does (false when it could not); TryStop is Stop, its
    // waits for the worker bounded by waitMs as there.
    bool TryTrackCrash(const std::string& address, const std::string& offset, const std::string& fileName,
                       const std::string& section, int errorCode, DWORD lockWaitMs);
    bool TryStop(DWORD lockWaitMs, DWORD waitMs);

    // The closing sequence's part: sets the stop flag and, when the worker
    // exists, wakes it and waits for it up to waitMs. The first call fixes the
    // exit's deadline (now + waitMs); no later wait, the destructor's
    // included, goes past it. True when no worker is left running.
    bool Stop(DWORD waitMs = kExitWaitMs);

    static DWORD WINAPI WorkerThread(LPVOID param);

    bool HasWorker() const;

    static constexpr DWORD kExitWaitMs = 10000;

private:
    // What the worker thread reads, shared with it so that a worker still
    // busy when the manager is destroyed touches nothing freed.
    struct WorkerState;

    // One pass of the worker; false when the worker is to end.
    static bool ProcessEvents(WorkerState& state);
    // With lockWaitMs INFINITE, the locks are waited for as long as it takes.
    bool Enqueue(const std::string& eventName, std::unique_ptr<analytics_sdk::PropertiesNode> properties,
                 DWORD lockWaitMs = INFINITE);
    bool WakeWorker(DWORD lockWaitMs = INFINITE);
    void SetOsSuperProperties();
    bool StopAndWait(DWORD waitMs, DWORD reserveMs, DWORD lockWaitMs = INFINITE);
    bool WaitForWorker(DWORD waitMs, DWORD lockWaitMs = INFINITE) const;

    std::shared_ptr<WorkerState> m_state;
    // Guards the start of the worker, its handle, the wake event's creation
    // and the exit's deadline. The worker itself never takes it.
    mutable std::mutex m_workerLock;
    HANDLE m_worker = INVALID_HANDLE_VALUE;
    ULONGLONG m_exitDeadline = 0;
};
