#pragma once
// The SDK's bounded queue of analytics records (JSON texts, oldest first):
// flushed to the servers in batches of up to 30, kept across runs in the
// staging file. Owned by the tracker; used by the analytics worker thread and,
// at shutdown, by Close.
#include <atomic>
#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace analytics_sdk {

class RecordQueue {
public:
    static const size_t kLimit = 100;
    static const size_t kBatchSize = 30;

    RecordQueue(const std::wstring& stagingPath, const std::vector<std::string>& servers);

    // Appends a record; beyond the limit the oldest one is dropped.
    void Add(const std::string& record);

    // Sends one batch of the oldest records; true when there was nothing to
    // send or a server accepted it. A refused batch goes back to the front,
    // as far as there is room.
    bool Flush();

    // Once per queue: puts the previous run's staged records in front of the
    // queue (as far as there is room) and empties the staging file.
    void LoadStaging();

    // Writes the queue to the staging file, after the records that another
    // instance may have staged meanwhile, keeping the newest kLimit.
    void DumpStaging();

    // The final save: loads what is still staged, then stages everything.
    // Nothing is sent; the queue sends nothing afterwards.
    void Close();

    // The exit's last resort against a server that never answers: the batch
    // in flight ends at once (its records return to the queue), and every
    // later flush fails at once, keeping its records for the staging file.
    void AbortSending();

    void SetVerbose(bool verbose);
    bool Empty() const;
    size_t Size() const;
    std::vector<std::string> Records() const;  // a copy, oldest first

private:
    void LoadStagingLocked();
    void DumpStagingLocked();

    std::string m_cookie;
    bool m_verbose = false;
    std::deque<std::string> m_records;
    std::wstring m_stagingPath;
    bool m_stagingPending = true;
    // The loaded records are still in the file too (emptying it failed): a
    // dump must not add them a second time.
    bool m_stagingStillFull = false;
    bool m_closed = false;
    std::atomic<bool> m_abortSending{false};
    std::vector<std::string> m_servers;
    mutable std::mutex m_recordsLock;
    // Serialises whole flushes; always taken before m_recordsLock.
    std::mutex m_sendingLock;
};

}  // namespace analytics_sdk
