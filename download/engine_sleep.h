#pragma once
// Every wait of the download engine that a rule fixes (retry waits, MD5
// re-checks, rename tries) goes through EngineSleep, so that tests can check
// the rule without spending the time, and so that a cancelled download never
// sits out a wait.
#include <atomic>
#include <cstdint>

namespace ns_FYR {

// A download's cancel. It is remembered from the moment it arrives, whether or
// not any connection exists then, and it ends every wait made with it.
class CancelSignal {
public:
    CancelSignal();
    ~CancelSignal();
    CancelSignal(const CancelSignal&) = delete;
    CancelSignal& operator=(const CancelSignal&) = delete;

    void Set();
    bool IsSet() const { return m_set.load(); }
    // For code outside the engine that polls a flag (the size probe).
    const std::atomic<bool>* Flag() const { return &m_set; }

private:
    friend bool EngineSleep(uint32_t milliseconds, const CancelSignal* cancel);
    std::atomic<bool> m_set{false};
    void* m_event; // manual-reset event, signalled by Set; null when none could be made
};

// Waits the given milliseconds on the calling thread.
void EngineSleep(uint32_t milliseconds);

// Waits the given milliseconds, or less once cancel is set. False when the
// wait ended by the cancel or the cancel was already set (no wait at all).
bool EngineSleep(uint32_t milliseconds, const CancelSignal* cancel);

// Test hook: receives every wait in place of sleeping; null restores sleeping.
// A cancel set while the handler runs still ends the wait as cancelled.
using SleepHandler = void (*)(uint32_t milliseconds);
void SetEngineSleepHandler(SleepHandler handler);

} // namespace ns_FYR
