#pragma once
// One byte range of a package over one libcurl easy handle on a thread of its
// own. The downloader creates it, reads its state every 200 ms and deletes it
// when the attempt's connections are cleared; the connection writes what it
// receives through the downloader's IFileWriter.
#include <curl/curl.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "download/file_writer.h"

namespace ns_FYR {

enum RangeState {
    RANGE_IDLE = -1,
    RANGE_RUNNING = 1,
    RANGE_PAUSED = 2,
    RANGE_CANCELLED = 3, // final
    RANGE_DONE = 4,      // final
    RANGE_FAILED = 5,    // final
    RANGE_STALLED = 6,   // final
};

inline bool IsFinalRangeState(int state)
{
    return state >= RANGE_CANCELLED && state <= RANGE_STALLED;
}

class CRangeConnection {
public:
    static constexpr int kDefaultBufferSize = 5242880;
    // libcurl's receive block. Its default (16 KiB) means one socket read,
    // one poll and one data callback per 16 KiB; under Wine each socket read
    // and poll is a round trip to the wineserver, which made the transfer cost
    // ten times the CPU of a native client. 512 KiB blocks cut those calls to
    // a few per block actually waiting in the socket.
    static constexpr int kReceiveBlockSize = 524288;
    // No data for longer than this (after data had come) ends the connection stalled.
    static constexpr int64_t kStallSeconds = 10;
    static const char* const kUserAgent;

    CRangeConnection();
    ~CRangeConnection();
    CRangeConnection(const CRangeConnection&) = delete;
    CRangeConnection& operator=(const CRangeConnection&) = delete;

    // last: inclusive, -1 for up to the end of the file. address: the address
    // the URL's host is pinned to; empty for normal name resolution.
    bool Init(const std::string& url, int64_t first, int64_t last, const std::string& address,
              const std::wstring& tempPath);
    bool Start();
    bool Cancel();
    void Resume();

    // Set before Init takes effect on the transfer options (time-outs) or
    // before Start (the rest).
    void SetTotalSize(int64_t total) { m_totalSize = total; }
    void SetBufferSize(int size) { m_bufferSize = size; }
    void SetOwner(IFileWriter* owner) { m_owner = owner; }
    void SetTimeouts(int connectTimeout, int lowSpeedLimit, int lowSpeedTime);

    int GetState() const { return m_state.load(); }
    int64_t GetFirst() const { return m_first; }
    int64_t GetLast() const { return m_last.load(); }
    // Lowers the range's end while the transfer runs (splitting a range).
    // Once it returns, nothing beyond the new end is written, and the received
    // count does not exceed the new length.
    void SetLast(int64_t last);
    int64_t GetRangeEnd() const;   // the effective last byte
    int64_t GetRemaining() const;
    int64_t GetReceived() const { return m_received.load(); }
    void SetReceived(int64_t received) { m_received.store(received); }
    int64_t GetSaved() const { return m_saved.load(); }
    int64_t GetTotalSize() const { return m_totalSize; }
    int GetBufferSize() const { return m_bufferSize; }
    const std::string& GetAddress() const { return m_address; }
    const std::string& GetUrl() const { return m_url; }
    // The URL after redirects, once the transfer has ended; empty when it
    // equals the URL.
    std::string GetEffectiveUrl() const;
    int GetResultCode() const { return m_resultCode.load(); }
    int GetHttpStatus() const { return m_httpStatus.load(); }
    // The server did not serve the range asked for (no 206, or a Content-Range
    // starting elsewhere): nothing was written, and the file must be fetched
    // without ranges.
    bool IsRangeRefused() const { return m_rangeRefused.load(); }
    bool IsHandled() const { return m_handled.load(); }
    void SetHandled(bool handled) { m_handled.store(handled); }
    // The connection's thread has finished everything it does.
    bool HasEnded() const { return m_ended.load(); }

private:
    static size_t DataCallback(char* data, size_t size, size_t count, void* self);
    static size_t HeaderCallback(char* data, size_t size, size_t count, void* self);
    static int ProgressCallback(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

    void Run();
    size_t OnData(const char* data, size_t length);
    void OnHeader(const char* data, size_t length);
    int OnProgress();
    bool RefuseRange(long code);
    bool CheckRangeAnswer();
    bool IsBounded() const { return m_last.load() >= 0 || m_totalSize > 0; }
    void AddReceived(int64_t taken);
    void Flush(const char* data, int64_t length);
    void FlushBuffer();
    void SetState(int state);
    void LogStateChange(int state);
    void LogEnd();
    void ReleaseHandle();

    CURL* m_handle = nullptr;
    curl_slist* m_resolveList = nullptr;
    curl_slist* m_headerList = nullptr;
    int64_t m_first = 0;
    std::atomic<int64_t> m_last{-1};
    std::atomic<int64_t> m_received{0};
    std::atomic<int64_t> m_saved{0};
    std::atomic<int64_t> m_lastDataTime{0};
    std::string m_url;
    std::string m_effectiveUrl;
    std::string m_host;
    std::string m_address;
    std::wstring m_tempPath;
    std::atomic<int> m_state{RANGE_IDLE};
    char* m_buffer = nullptr;
    int64_t m_buffered = 0;
    int64_t m_startTime = 0;
    std::atomic<int64_t> m_stateTime{0};
    double m_averageSpeed = 0.0;
    int64_t m_totalSize = 0;
    std::atomic<int> m_resultCode{0};
    std::thread m_thread;
    int m_bufferSize = kDefaultBufferSize;
    std::atomic<int> m_httpStatus{0};
    IFileWriter* m_owner = nullptr;
    int m_connectTimeout = 15;
    int m_lowSpeedLimit = 1;
    int m_lowSpeedTime = 90;
    std::atomic<bool> m_handled{false};

    // What the final response said about the range, from its header lines.
    std::string m_contentRange;
    bool m_answerChecked = false;
    std::atomic<bool> m_rangeRefused{false};
    std::atomic<bool> m_resumeRequested{false};
    std::atomic<bool> m_ended{false};
    bool m_cancelLogged = false;
    // A block the file refused: later blocks would land at the wrong offset,
    // so the connection takes nothing more.
    bool m_writeFailed = false;
    // Held while a block is clipped to the range's end and written, and while
    // the end is lowered: a split never lands in the middle of a write.
    std::mutex m_rangeMutex;
    mutable std::mutex m_effectiveUrlMutex;
};

} // namespace ns_FYR
