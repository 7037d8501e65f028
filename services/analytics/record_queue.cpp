/*
 * Holds records in memory between their creation and their delivery, and moves them to and from
 * the staging file. Flush takes a batch out, sends it without holding m_recordsLock, so Add can go
 * on meanwhile, and puts it back on failure. Memory, a returned batch and the file are all cut to
 * kLimit in favour of the newest records. Methods ending in Locked expect the caller to hold
 * m_recordsLock, which is not recursive.
 */
#include "services/analytics/record_queue.h"

#include <cstdio>
#include <exception>

#include "services/analytics/batch_sender.h"
#include "services/analytics/staging_file.h"

namespace analytics_sdk {

RecordQueue::RecordQueue(const std::wstring& stagingPath, const std::vector<std::string>& servers)
    : m_stagingPath(stagingPath), m_servers(servers) {}

void RecordQueue::Add(const std::string& record) {
    std::lock_guard<std::mutex> lock(m_recordsLock);
    if (m_verbose) {
        printf("add record: %s\n", record.c_str());
    }
    m_records.push_back(record);
    if (m_records.size() > kLimit) {
        if (m_verbose) {
            printf("record is full, delete record\n");
        }
        m_records.pop_front();
    }
}

void RecordQueue::LoadStaging() {
    std::lock_guard<std::mutex> lock(m_recordsLock);
    LoadStagingLocked();
}

void RecordQueue::LoadStagingLocked() {
    if (!m_stagingPending) {
        return;
    }
    // Held over both the read and the emptying, so that another instance that takes the same lock
    // cannot stage records in between and have them wiped.
    StagingFileLock fileLock(m_stagingPath);
    if (m_records.size() < kLimit) {
        std::vector<std::string> staged = ReadStagingRecords(m_stagingPath);
        const size_t room = kLimit - m_records.size();
        // With 90 records in memory and 25 staged, room is 10 and skip is 15: the 10 newest staged
        // records go in front, as they are older than those in memory.
        const size_t skip = staged.size() > room ? staged.size() - room : 0;
        m_records.insert(m_records.begin(), staged.begin() + skip, staged.end());
    }
    // What was staged is now in memory (or did not fit): the file starts over.
    m_stagingStillFull = !ReplaceStagingFile(m_stagingPath, {});
    m_stagingPending = false;
}

bool RecordQueue::Flush() {
    // Takes and releases m_recordsLock before m_sendingLock is taken, which keeps the lock order.
    LoadStaging();
    std::lock_guard<std::mutex> sending(m_sendingLock);
    if (m_abortSending) {
        return false;
    }
    std::vector<std::string> batch;
    std::vector<std::string> servers;
    {
        std::lock_guard<std::mutex> lock(m_recordsLock);
        if (m_records.empty()) {
            return true;
        }
        // 45 waiting records leave as 30 now and 15 at the next flush.
        const size_t count = m_records.size() < kBatchSize ? m_records.size() : kBatchSize;
        batch.assign(m_records.begin(), m_records.begin() + count);
        m_records.erase(m_records.begin(), m_records.begin() + count);
        // Copied so that the sending below needs no lock on the shared list.
        servers = m_servers;
    }
    // Records are already JSON texts, so joining them with commas inside brackets gives a valid
    // array without escaping.
    std::string text = "[";
    for (size_t i = 0; i < batch.size(); ++i) {
        if (i > 0) {
            text += ',';
        }
        text += batch[i];
    }
    text += "]";
    if (m_verbose) {
        printf("flush record : %s\n", text.c_str());
    }
    std::map<std::string, std::string> headers;
    if (!m_cookie.empty()) {
        headers["Cookie"] = m_cookie;
    }
    bool sent = false;
    try {
        sent = SendBatch(servers, text, headers, &m_abortSending);
    } catch (const std::exception& error) {
        fprintf(stderr, "Exception when flush failed: (%s) \n", error.what());
    }
    if (!sent) {
        // Records that arrived meanwhile are newer; the batch gets only the
        // room that is left, and its newest records take it.
        std::lock_guard<std::mutex> lock(m_recordsLock);
        const size_t room = m_records.size() < kLimit ? kLimit - m_records.size() : 0;
        // If the queue has grown to 90 while a batch of 30 was out, room is 10 and skip is 20, so
        // the batch's last 10 records return.
        const size_t skip = batch.size() > room ? batch.size() - room : 0;
        m_records.insert(m_records.begin(), batch.begin() + skip, batch.end());
    }
    return sent;
}

void RecordQueue::DumpStaging() {
    std::lock_guard<std::mutex> lock(m_recordsLock);
    DumpStagingLocked();
}

void RecordQueue::DumpStagingLocked() {
    StagingFileLock fileLock(m_stagingPath);
    // Unless emptying it failed, whatever the file holds now is not in
    // memory: either it was never loaded, or another instance staged it
    // after this one emptied the file.
    std::vector<std::string> records;
    if (!m_stagingStillFull) {
        records = ReadStagingRecords(m_stagingPath);
    }
    // File records come first because the trim below cuts from the front: 40 from the file and 80
    // from memory make 120, and the first 20 from the file go.
    records.insert(records.end(), m_records.begin(), m_records.end());
    if (records.size() > kLimit) {
        records.erase(records.begin(), records.end() - kLimit);
    }
    if (ReplaceStagingFile(m_stagingPath, records)) {
        m_stagingStillFull = false;
    }
}

void RecordQueue::Close() {
    // Waits for a running flush, so that a batch it could not send is back in the queue before the
    // final save.
    std::lock_guard<std::mutex> sending(m_sendingLock);
    std::lock_guard<std::mutex> lock(m_recordsLock);
    if (m_closed) {
        return;
    }
    // Loading first merges a file that was never read; a second Close returns above and does not
    // stage the records again.
    LoadStagingLocked();
    DumpStagingLocked();
    m_servers.clear();
    m_closed = true;
}

void RecordQueue::AbortSending() {
    // Takes no lock, because Flush holds m_sendingLock for as long as the send lasts. The flag is
    // never reset.
    m_abortSending = true;
}

void RecordQueue::SetVerbose(bool verbose) {
    std::lock_guard<std::mutex> lock(m_recordsLock);
    m_verbose = verbose;
}

bool RecordQueue::Empty() const {
    std::lock_guard<std::mutex> lock(m_recordsLock);
    return m_records.empty();
}

size_t RecordQueue::Size() const {
    std::lock_guard<std::mutex> lock(m_recordsLock);
    return m_records.size();
}

// A copy made under the lock, so the caller can walk it while other threads add or flush.
std::vector<std::string> RecordQueue::Records() const {
    std::lock_guard<std::mutex> lock(m_recordsLock);
    return std::vector<std::string>(m_records.begin(), m_records.end());
}

}  // namespace analytics_sdk
