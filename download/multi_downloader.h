#pragma once
// One download task: one URL, one target file in the save folder. The task
// manager creates, configures and starts it; everything else runs on the
// download's own thread, which reports every step as a TaskEvent to the
// observer. Range connections write into a pre-sized hidden temporary file
// (target + ".~P2S") that carries a resume trailer while the download runs.
//
// The members live in several files, one concern each:
//   multi_downloader.cpp    construction, configuration, events, accessors
//   download_thread.cpp     the download thread and its attempts
//   temp_file.cpp           the temporary file and its resume trailer
//   host_address.cpp        the download's host addresses
//   segment_planning.cpp    connection count, buffers, segments, splits
//   completion_checks.cpp   size and MD5 checks, the rename
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "download/download_interfaces.h"
#include "download/engine_sleep.h"
#include "download/file_writer.h"
#include "download/range_connection.h"

namespace ns_FYR {

class CMultiDownloader : public IFileWriter {
public:
    static constexpr int kMaxAttempts = 10;
    static constexpr int kDefaultConnections = 24;
    static constexpr int kDefaultMaxConnections = 48;
    static constexpr int kDefaultBufferSize = 5242880;
    // Ranges with more than this left are split in two.
    static constexpr int64_t kSplitThreshold = 1048576;
    // A configured segment count (it comes from the server) is held to at
    // most this many segments, none smaller than kSmallestSegment: each
    // segment is a request and a connection of its own, and below that size
    // their cost outweighs what they carry.
    static constexpr int kMaxSegments = 1024;
    static constexpr int64_t kSmallestSegment = 65536;
    // Downloaded bytes between two periodic trailer writes: what a killed
    // process may have to fetch again.
    static constexpr int64_t kTrailerInterval = 31457280;
    static const wchar_t* const kTempSuffix; // L".~P2S"

    CMultiDownloader();
    ~CMultiDownloader() override; // waits for the download thread and the trailer writer
    CMultiDownloader(const CMultiDownloader&) = delete;
    CMultiDownloader& operator=(const CMultiDownloader&) = delete;

    // ---- Configuration and control (task manager, command thread) ----
    void SetObserver(IObserver* observer) { m_observer = observer; }
    void SetDownloadConfig(const DownloadConfig& config);
    void SetServerMd5(const std::string& md5);
    void SetExeVersion(const std::string& version);
    bool StartDownload(int taskId, const std::string& url, const std::string& saveDir);
    // Cancels the running connections and is remembered for the download's
    // life: no later step or attempt starts, and every wait ends at once.
    bool Cancel();
    bool Resume();
    // StopTask: no event is sent from then on; the thread still runs to its end.
    void DisableNotify() { m_notify.store(false); }
    // Allocates a TaskEvent and hands it to the observer (which owns it).
    void Notify(int type, void* payload, int value1, int value2);

    // ---- Read by the task manager from other threads ----
    int GetTaskId() const { return m_taskId; }
    int64_t GetTotalSize() const { return m_totalSize.load(); }
    // Resumed bytes plus the bytes received by every connection in the list.
    int64_t GetDownloadedBytes();
    int GetAttemptCount() const { return m_attempt.load(); }
    int GetAttemptElapsedSeconds() const; // at least 1
    const std::string& GetUrl() const { return m_url; }
    const std::string& GetSaveDir() const { return m_saveDir; }
    // A copy: the download thread sets the name while other threads read it.
    std::string GetFileName() const;
    int GetStatus() const { return m_status.load(); }
    bool IsCancelRequested() const { return m_cancel.IsSet(); }

    // ---- IFileWriter: every range connection writes through it ----
    int64_t Write(int64_t offset, int64_t length, const void* data) override;

    // ---- The download thread (download_thread.cpp) ----
    void DownloadThread();
    // One attempt; false ends the attempt loop (success, cancel, failure to prepare).
    bool RunAttempt();
    bool PrepareAndStart();
    // Watches the connections every 200 ms until none asks for another pass.
    void WatchConnections();
    int64_t QueryFileSize(const std::string& url);
    // Cancels, waits for and deletes every connection; empties the pending segments.
    void ClearConnections();
    // Handles one connection the watching loop collected; true when a new
    // connection was started in its place.
    bool HandleEndedConnection(CRangeConnection* connection, bool restartAllowed);
    // Cancels every connection and waits (bounded) until their threads have
    // written out what they buffered.
    void CancelAndWaitForConnections(uint32_t timeoutMs);
    // True once a cancel has arrived; the status is then "cancelled".
    bool CancelArrived();
    // One pass interval of the watching loop, cut short once every byte of
    // the file is in it; true when every byte is.
    bool WaitForWatchPass();

    // ---- Temporary file and resume trailer (temp_file.cpp) ----
    // 0 success, 1 cannot create or open, 2 no room on the disk, 3 empty path.
    static int CreatePresizedFile(const std::wstring& path, int* error, int64_t size);
    bool CreateTempFile(const std::wstring& path, int64_t totalSize);
    bool OpenTempFile(const std::wstring& path);
    void CloseTempFile();
    bool IsTempFileOpen() const { return m_tempFile != INVALID_HANDLE_VALUE; }
    bool WriteAt(int64_t offset, int64_t length, const void* data, bool cut);
    // The missing ranges recorded behind the data: first byte -> last byte,
    // adjacent pieces joined.
    bool ReadResumeTrailer(const std::wstring& path, int64_t totalSize,
                           std::map<int64_t, int64_t>* ranges);
    bool WriteResumeTrailer();
    bool TryResume(const std::wstring& path, int64_t totalSize);
    // Cuts the trailer off after a good attempt (15 tries).
    bool CutResumeTrailer(const std::wstring& path);
    // The file part of PrepareAndStart: resume, or a fresh pre-sized file.
    // resumed receives whether connections were started from a trailer.
    bool PrepareTempFile(bool* resumed);
    // Every pass of the watching loop: progress event, periodic trailer.
    void ReportProgress();
    // Every byte range not yet in the file, merged and in ascending order.
    std::vector<std::pair<int64_t, int64_t>> CollectMissingRanges();
    // Waits for a periodic trailer write still running.
    void WaitForTrailerWriter();

    // ---- Host addresses (host_address.cpp) ----
    bool InitHost(const std::string& url, bool flush);
    bool SetAddressList(const std::vector<std::string>& addresses);
    std::string PickAddress();

    // ---- Segment planning and scheduling (segment_planning.cpp) ----
    void CalculateThreadBuffer();
    int GetRangeBufferSize();
    // The segments of a fresh attempt (second half of PrepareAndStart).
    bool PlanSegments();
    bool StartRange(int64_t first, int64_t last, int bufferSize, const std::wstring& tempPath,
                    const std::string& address);
    bool StartPendingSegment(const std::wstring& tempPath, const std::string& address);
    bool SplitRunningRange(const std::wstring& tempPath, const std::string& address);
    // -1 shrink, 0 keep, 1 grow; moves the flow baselines.
    int DecideGrowth(int proposed);
    int CountActiveRanges();
    static uint32_t GetTcpReceivedBytes();

    // ---- Completion checks and rename (completion_checks.cpp) ----
    int64_t GetLocalFileSize(const std::wstring& path);
    bool CheckFileSize(const std::wstring& path, bool report);
    bool CheckFileMd5(const std::wstring& path, bool report);
    std::string GetFileMd5Upper(const std::wstring& path);
    bool RenameToTarget(const std::wstring& tempPath, const std::wstring& targetPath);
    // Deletes the temporary file of an attempt that failed, through its own
    // handle in its held folder.
    void DiscardTempFile();
    void LogLockingProcesses(const std::wstring& path);
    // A cancel ended a wait of the checks or the rename: false, no status.
    bool StopChecksForCancel();

protected:
    // Writes the temporary file's buffers through to the disk; the trailer
    // writes call it between their steps, and tests look at the file there.
    virtual bool FlushTempFile(HANDLE file);
    // Writes a whole trailer at the file pointer in one call; tests hold a
    // rewrite here, before or after its bytes reach the file.
    virtual bool WriteTrailerBlock(HANDLE file, const void* data, DWORD length);

    // Data members are protected so that tests reach them through a subclass.
    IObserver* m_observer = nullptr;
    int m_taskId = 0;

    std::string m_fileName; // under m_nameMutex
    mutable std::mutex m_nameMutex;
    std::string m_url;
    std::string m_serverMd5; // upper-case
    std::string m_exeVersion;

    std::atomic<int> m_attempt{0};
    std::atomic<int> m_status{0};
    std::atomic<bool> m_notify{true};

    std::string m_saveDir; // ends with a backslash
    std::wstring m_targetPath;
    std::wstring m_tempPath;

    std::atomic<int64_t> m_totalSize{0};
    std::atomic<int64_t> m_resumedBytes{0};
    std::atomic<int64_t> m_attemptStart{0};
    int64_t m_attemptEnd = 0;
    int64_t m_lastReported = 0;
    int64_t m_lastTrailerWrite = 0;

    std::map<std::string, int> m_addresses; // address text -> use count

    std::vector<std::unique_ptr<CRangeConnection>> m_connections;

    std::thread m_thread;
    std::mutex m_connectionMutex;
    std::mutex m_fileMutex;

    bool m_rangedMode = true;
    int m_connectionCount = kDefaultConnections;
    int m_bufferSize = kDefaultBufferSize;
    DownloadConfig m_config{};
    int m_maxConnections = kDefaultMaxConnections;

    std::deque<std::pair<int64_t, int64_t>> m_pending; // first, last

    HANDLE m_tempFile = INVALID_HANDLE_VALUE;

    // Flow measurement baselines (segment planning).
    uint32_t m_tcpBaseline = 0;
    int64_t m_receivedBaseline = 0;

    // The periodic trailer writer; joined before the file closes and before
    // the downloader goes, so it never outlives either.
    std::thread m_trailerWriter;
    std::atomic<bool> m_trailerWriterBusy{false};

    // A connection of this attempt ended cancelled, or a cancel arrived: the
    // attempt ends as a cancel, whatever else the loop sees afterwards.
    bool m_cancelSeen = false;
    CancelSignal m_cancel;

private:
    // WriteAt without taking the file mutex (the caller holds it).
    bool WriteAtLocked(int64_t offset, int64_t length, const void* data, bool cut);
    bool WriteResumeTrailerLocked(const std::vector<std::pair<int64_t, int64_t>>& ranges);
    // Puts the new trailer in the old one's place in a single write, at the
    // old one's length when there is one.
    bool ReplaceTrailerLocked(const std::vector<std::pair<int64_t, int64_t>>& ranges);
    void WritePeriodicTrailer(const std::vector<std::pair<int64_t, int64_t>>& ranges);
    void LogTrailerFailure();
};

} // namespace ns_FYR
