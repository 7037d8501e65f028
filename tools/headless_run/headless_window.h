#pragma once
// The main window's share of a run, without the window: what it does with the
// results IxoMgr reports (downloads and installers tried again within the
// run's budget of 8 retries, or the run given up), the retry list that the
// install thread works off, the stop flag its threads watch and the way the
// run ends. The decisions are the window's; where the window would ask the
// user (a full disk, the failed page) the run goes on or ends without asking.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "installer/ixo_mgr.h"

class HeadlessWindow : public IxoNotifyHandler {
public:
    enum class Outcome {
        kRunning,
        kInstalled,  // every task installed
        kFailed,     // a download or an installer failed for good: the failed page
        kStopped,    // ended before the installation (a cancel, a refused folder)
    };

    explicit HeadlessWindow(IxoMgr& mgr) : m_mgr(mgr) {}

    // On the engine's download threads.
    void OnFinished(TaskInfo& task, int result) override;
    void OnProgress(int64_t total, int64_t downloaded, int taskCount, int activeCount) override;
    // On the install thread, inside IxoMgr::InstallTask.
    void OnInstall(TaskInfo& task, int result) override;

    // The install thread's share of the retry list: the ids to download
    // again, taken out at once.
    std::vector<int> TakeRetries();
    int TotalRetries() const;

    // Records how the run ended (the first ending counts) and the track
    // value "closetype"; wakes WaitForEnd.
    void EndRun(Outcome outcome, int closeType);
    Outcome WaitForEnd();
    bool HasEnded() const;

    // The stop flag that WM_EXIT_APP sets; every thread of the run ends at
    // its next look at it.
    void Stop();
    bool IsStopped() const;
    // Sleeps up to ms, less when the stop flag is set meanwhile; false when it was.
    bool SleepUnlessStopped(unsigned ms);

private:
    IxoMgr& m_mgr;
    mutable std::mutex m_lock;  // every member below
    std::condition_variable m_changed;
    std::vector<int> m_retries;
    int m_totalRetries = 0;
    Outcome m_outcome = Outcome::kRunning;
    bool m_stopped = false;
};
