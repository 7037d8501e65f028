#include "download/range_connection.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

#include "download/url_host.h"
#include "foundation/http/redirect_policy.h"
#include "foundation/http/tls_settings.h"
#include "foundation/log/simple_log.h"

namespace ns_FYR {

const char* const CRangeConnection::kUserAgent = "Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 6.1; Trident/4.0)";

namespace {

// Seconds since 1970. The data and progress callbacks read the clock on every
// block; the C runtime's time() costs a system call and a time-zone file check
// per call under Wine, the system time read here costs neither.
int64_t Now()
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const int64_t ticks = (static_cast<int64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    constexpr int64_t kTicksTo1970 = 116444736000000000LL; // 100 ns ticks from 1601 to 1970
    return (ticks - kTicksTo1970) / 10000000;
}

curl_slist* BuildList(const std::vector<std::string>& lines)
{
    curl_slist* list = nullptr;
    for (const auto& line : lines) {
        curl_slist* grown = curl_slist_append(list, line.c_str());
        if (grown == nullptr) {
            curl_slist_free_all(list);
            return nullptr;
        }
        list = grown;
    }
    return list;
}

// "bytes first-last/total" of a Content-Range value; total -1 for "*".
bool ParseContentRange(const std::string& value, int64_t* first, int64_t* last, int64_t* total)
{
    const char* text = value.c_str();
    while (*text == ' ') {
        ++text;
    }
    if (strncmp(text, "bytes", 5) != 0) {
        return false;
    }
    text += 5;
    while (*text == ' ') {
        ++text;
    }
    char* end = nullptr;
    *first = strtoll(text, &end, 10);
    if (end == text || *end != '-') {
        return false;
    }
    text = end + 1;
    *last = strtoll(text, &end, 10);
    if (end == text || *end != '/') {
        return false;
    }
    text = end + 1;
    if (*text == '*') {
        *total = -1;
        return true;
    }
    *total = strtoll(text, &end, 10);
    return end != text;
}

} // namespace

CRangeConnection::CRangeConnection() = default;

CRangeConnection::~CRangeConnection()
{
    Cancel();
    if (m_thread.joinable()) {
        m_thread.join();
    }
    ReleaseHandle();
    delete[] m_buffer;
    m_buffer = nullptr;
}

void CRangeConnection::SetTimeouts(int connectTimeout, int lowSpeedLimit, int lowSpeedTime)
{
    m_connectTimeout = connectTimeout;
    m_lowSpeedLimit = lowSpeedLimit;
    m_lowSpeedTime = lowSpeedTime;
}

bool CRangeConnection::Init(const std::string& url, int64_t first, int64_t last, const std::string& address,
                            const std::wstring& tempPath)
{
    m_url = url;
    m_first = first;
    m_last.store(last);
    m_address = address;
    m_tempPath = tempPath;
    m_host = GetUrlHost(url);
    m_handle = curl_easy_init();
    if (g_simpleLog) {
        g_simpleLog->Write(LOG_INFO, "[INFO] easy=[%p], init, host=[%s], range(%lld~%lld)", static_cast<void*>(this),
                           address.c_str(), static_cast<long long>(first), static_cast<long long>(last));
    }
    if (m_handle == nullptr) {
        if (g_simpleLog) {
            g_simpleLog->Write(LOG_ERROR, "[ERROR] easy=[%p], init failed!", static_cast<void*>(this));
        }
        return false;
    }

    m_resolveList = BuildList(BuildResolveEntries(url, address));

    std::string range = "Range: bytes=" + std::to_string(first) + "-";
    if (last > 0 && last >= first) {
        range += std::to_string(last);
    }
    m_headerList = BuildList({range, "Accept-Encoding: identity", "Cache-Control: no-cache", "Pragma: no-cache"});

    CURL* h = m_handle;
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    if (url.find("http://") != std::string::npos) {
        curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    }
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, m_headerList);
    curl_easy_setopt(h, CURLOPT_RESOLVE, m_resolveList);
    ApplyTlsPolicy(h, true); // peer and host-name verification (1 and 2), the CA file if one is named
    curl_easy_setopt(h, CURLOPT_TCP_FASTOPEN, 1L);
    curl_easy_setopt(h, CURLOPT_TCP_NODELAY, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, static_cast<long>(m_connectTimeout));
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(m_lowSpeedLimit));
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(m_lowSpeedTime));
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "identity");
    curl_easy_setopt(h, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    ApplyRedirectPolicy(h, url);
    curl_easy_setopt(h, CURLOPT_FILETIME, 1L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &CRangeConnection::DataCallback);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &CRangeConnection::HeaderCallback);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &CRangeConnection::ProgressCallback);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_PRIVATE, this);
    curl_easy_setopt(h, CURLOPT_BUFFERSIZE, static_cast<long>(kReceiveBlockSize));
    return true;
}

bool CRangeConnection::Start()
{
    int expected = RANGE_IDLE;
    if (m_handle == nullptr || !m_state.compare_exchange_strong(expected, RANGE_RUNNING)) {
        return false;
    }
    m_startTime = Now();
    m_stateTime.store(m_startTime);
    try {
        m_thread = std::thread(&CRangeConnection::Run, this);
    } catch (...) {
        m_state.store(RANGE_FAILED);
        m_ended.store(true);
        if (g_simpleLog) {
            g_simpleLog->Write(LOG_ERROR, "[ERROR] easy=[%p], thread start failed!", static_cast<void*>(this));
        }
        return false;
    }
    return true;
}

bool CRangeConnection::Cancel()
{
    for (;;) {
        int state = m_state.load();
        if (state != RANGE_RUNNING && state != RANGE_PAUSED) {
            return false;
        }
        m_lastDataTime.store(Now());
        if (m_state.compare_exchange_weak(state, RANGE_CANCELLED)) {
            // The worker writes out the buffer and logs the cancel: the buffer
            // and the handle belong to its thread.
            m_stateTime.store(Now());
            return true;
        }
    }
}

void CRangeConnection::Resume()
{
    int expected = RANGE_PAUSED;
    m_lastDataTime.store(Now());
    if (m_state.compare_exchange_strong(expected, RANGE_RUNNING)) {
        // libcurl allows unpausing only from the transfer's own thread.
        m_resumeRequested.store(true);
    }
}

int64_t CRangeConnection::GetRangeEnd() const
{
    const int64_t last = m_last.load();
    return last >= 0 ? last : m_totalSize - 1;
}

int64_t CRangeConnection::GetRemaining() const
{
    const int64_t remaining = GetRangeEnd() - (m_first + m_received.load()) + 1;
    return remaining > 0 ? remaining : 0;
}

std::string CRangeConnection::GetEffectiveUrl() const
{
    std::lock_guard<std::mutex> lock(m_effectiveUrlMutex);
    return m_effectiveUrl;
}

size_t CRangeConnection::DataCallback(char* data, size_t size, size_t count, void* self)
{
    return static_cast<CRangeConnection*>(self)->OnData(data, size * count);
}

size_t CRangeConnection::HeaderCallback(char* data, size_t size, size_t count, void* self)
{
    static_cast<CRangeConnection*>(self)->OnHeader(data, size * count);
    return size * count;
}

int CRangeConnection::ProgressCallback(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<CRangeConnection*>(self)->OnProgress();
}

void CRangeConnection::OnHeader(const char* data, size_t length)
{
    std::string line(data, length);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) {
        line.pop_back();
    }
    if (line.compare(0, 5, "HTTP/") == 0) {
        m_contentRange.clear(); // a new response (after a redirect) starts
        return;
    }
    static const char kName[] = "content-range:";
    if (line.size() >= sizeof(kName) - 1 && _strnicmp(line.c_str(), kName, sizeof(kName) - 1) == 0) {
        m_contentRange = line.substr(sizeof(kName) - 1);
    }
}

// The answer does not start at the asked byte: nothing of it may reach the
// file, and the download goes on without ranges.
bool CRangeConnection::RefuseRange(long code)
{
    if (g_simpleLog) {
        g_simpleLog->Write(LOG_ERROR,
                           "[ERROR] easy=[%p], range not served! http code=[%ld], content-range=[%s], "
                           "asked from=[%lld].",
                           static_cast<void*>(this), code, m_contentRange.c_str(), static_cast<long long>(m_first));
    }
    m_rangeRefused.store(true);
    return false;
}

// Decides, at the first body bytes of the final response, whether they are
// the bytes this connection asked for. A server that ignores Range answers 200
// with the file's first bytes; written at this range's offset they would
// corrupt the file without any error.
bool CRangeConnection::CheckRangeAnswer()
{
    long code = 0;
    curl_easy_getinfo(m_handle, CURLINFO_RESPONSE_CODE, &code);
    m_httpStatus.store(static_cast<int>(code));
    if (code == 206) {
        int64_t first = 0;
        int64_t last = 0;
        int64_t total = 0;
        if (!ParseContentRange(m_contentRange, &first, &last, &total) || first != m_first) {
            return RefuseRange(code);
        }
        if (total >= 0 && m_totalSize > 0 && total != m_totalSize) {
            if (g_simpleLog) {
                g_simpleLog->Write(LOG_ERROR, "[ERROR] easy=[%p], file size changed! total=[%lld], server total=[%lld].",
                                   static_cast<void*>(this), static_cast<long long>(m_totalSize),
                                   static_cast<long long>(total));
            }
            return false;
        }
        return true;
    }
    if (code >= 200 && code < 300) {
        if (m_first != 0) {
            return RefuseRange(code);
        }
        // The whole file from its first byte: right for a range from 0 only
        // when it announces the file's own length. An answer without a length
        // (chunked, or ended by closing) is as likely a generated page as the
        // package, and once written nothing would tell its bytes apart.
        curl_off_t length = -1;
        curl_easy_getinfo(m_handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        if (length < 0) {
            if (g_simpleLog) {
                g_simpleLog->Write(LOG_ERROR, "[ERROR] easy=[%p], whole-file answer without a length! http code=[%ld].",
                                   static_cast<void*>(this), code);
            }
            return false;
        }
        if (length != m_totalSize) {
            if (g_simpleLog) {
                g_simpleLog->Write(LOG_ERROR, "[ERROR] easy=[%p], file size changed! total=[%lld], server total=[%lld].",
                                   static_cast<void*>(this), static_cast<long long>(m_totalSize),
                                   static_cast<long long>(length));
            }
            return false;
        }
    }
    return true;
}

size_t CRangeConnection::OnData(const char* data, size_t length)
{
    if (!m_answerChecked) {
        m_answerChecked = true;
        if (!CheckRangeAnswer()) {
            SetState(RANGE_FAILED);
            return 0;
        }
    }
    const int status = m_httpStatus.load();
    if (status >= 300) {
        // An error page is no part of the file: read it away, write nothing.
        return length;
    }
    if (m_writeFailed || IsFinalRangeState(m_state.load())) {
        return 0;
    }
    if (m_buffer == nullptr) {
        m_buffer = new (std::nothrow) char[m_bufferSize]();
        if (m_buffer == nullptr && g_simpleLog) {
            g_simpleLog->Write(LOG_ERROR, "[ERROR] easy=[%p], new buf failed! size=[%d].", static_cast<void*>(this),
                               m_bufferSize);
        }
    }
    m_lastDataTime.store(Now());

    int64_t taken = static_cast<int64_t>(length);
    const bool bounded = IsBounded();
    if (bounded) {
        const int64_t remaining = GetRemaining();
        if (taken > remaining) {
            taken = remaining;
        }
    }
    if (taken <= 0) {
        if (bounded && GetRemaining() == 0) {
            // Complete, its end lowered by a split since the last block: the
            // transfer ends with the refused block before the progress
            // callback could see it, so the connection ends done here.
            SetState(RANGE_DONE);
        }
        return 0;
    }

    if (m_buffer == nullptr) {
        // Without a buffer each block goes straight to the file; a block the
        // file did not take is not counted as received.
        Flush(data, taken);
    } else if (m_buffered + taken >= m_bufferSize) {
        FlushBuffer();
        if (taken >= m_bufferSize) {
            Flush(data, taken);
        } else if (!m_writeFailed) {
            memcpy(m_buffer, data, static_cast<size_t>(taken));
            m_buffered = taken;
        }
    } else {
        memcpy(m_buffer + m_buffered, data, static_cast<size_t>(taken));
        m_buffered += taken;
    }
    if (m_writeFailed) {
        SetState(RANGE_FAILED);
        return 0;
    }
    AddReceived(taken);
    if (bounded && m_first + m_received.load() > GetRangeEnd()) {
        // Complete: ending here keeps a server that sends more than the range
        // (libcurl then reports a refused write) from failing the connection.
        SetState(RANGE_DONE);
    }
    return static_cast<size_t>(taken);
}

void CRangeConnection::SetLast(int64_t last)
{
    std::lock_guard<std::mutex> lock(m_rangeMutex);
    m_last.store(last);
    // Bytes already taken beyond the new end are another connection's now:
    // they stay in the buffer unwritten and leave the received count.
    const int64_t length = std::max<int64_t>(GetRangeEnd() - m_first + 1, 0);
    if (IsBounded() && m_received.load() > length) {
        m_received.store(length);
    }
}

void CRangeConnection::AddReceived(int64_t taken)
{
    std::lock_guard<std::mutex> lock(m_rangeMutex);
    int64_t received = m_received.load() + taken;
    if (IsBounded()) {
        // The end may have been lowered since the block was measured.
        received = std::min(received, std::max<int64_t>(GetRangeEnd() - m_first + 1, 0));
    }
    m_received.store(received);
}

void CRangeConnection::Flush(const char* data, int64_t length)
{
    if (m_owner == nullptr || length <= 0 || m_writeFailed) {
        return;
    }
    // The end is read and the block written under one lock, so that a split
    // lowering the end cannot come in between: the bytes were taken against
    // the end as it was then, and what lies beyond the current one is left out.
    std::lock_guard<std::mutex> lock(m_rangeMutex);
    const int64_t offset = m_first + m_saved.load();
    if (IsBounded()) {
        length = std::min(length, GetRangeEnd() - offset + 1);
        if (length <= 0) {
            return;
        }
    }
    const int64_t written = m_owner->Write(offset, length, data);
    if (written > 0) {
        m_saved.fetch_add(written);
    }
    if (written != length) {
        m_writeFailed = true;
        // What did not reach the file is fetched again from the first
        // unsaved byte; counted as received it would be counted twice.
        m_received.store(m_saved.load());
    }
}

void CRangeConnection::FlushBuffer()
{
    if (m_buffer != nullptr && m_buffered > 0) {
        Flush(m_buffer, m_buffered);
    }
    m_buffered = 0;
}

int CRangeConnection::OnProgress()
{
    if (m_resumeRequested.exchange(false)) {
        curl_easy_pause(m_handle, CURLPAUSE_CONT);
    }
    const int state = m_state.load();
    if (state == RANGE_CANCELLED) {
        SetState(RANGE_CANCELLED); // writes out and releases the buffer, logs once
        return 1;
    }
    if (state != RANGE_RUNNING) {
        return 0;
    }
    if (IsBounded() && m_first + m_received.load() > GetRangeEnd()) {
        SetState(RANGE_DONE);
        return 1;
    }
    const int64_t lastData = m_lastDataTime.load();
    if (lastData != 0 && Now() - lastData > kStallSeconds) {
        SetState(RANGE_STALLED);
        return 1;
    }
    return 0;
}

// Runs on the connection's own thread only: the buffer and the handle are its.
void CRangeConnection::SetState(int state)
{
    FlushBuffer();
    delete[] m_buffer;
    m_buffer = nullptr;
    if (state == RANGE_DONE && m_writeFailed) {
        // The last bytes never reached the file: the range is not done, and
        // failing it has its remainder fetched again from the first unsaved byte.
        state = RANGE_FAILED;
    }

    if (state == RANGE_CANCELLED) {
        // Cancel changed the state from another thread; the line is logged here,
        // after the buffered bytes are in the file.
        if (m_state.load() == RANGE_CANCELLED && !m_cancelLogged) {
            m_cancelLogged = true;
            LogStateChange(RANGE_CANCELLED);
        }
        return;
    }
    int current = m_state.load();
    do {
        if (current == state || IsFinalRangeState(current)) {
            return; // final states never change again
        }
    } while (!m_state.compare_exchange_weak(current, state));
    m_stateTime.store(Now());
    LogStateChange(state);
}

void CRangeConnection::LogStateChange(int state)
{
    if (m_handle != nullptr) {
        curl_off_t speed = 0;
        if (curl_easy_getinfo(m_handle, CURLINFO_SPEED_DOWNLOAD_T, &speed) == CURLE_OK) {
            m_averageSpeed = static_cast<double>(speed);
        }
    }
    if (g_simpleLog == nullptr) {
        return;
    }
    const char* format = nullptr;
    LogLevel level = LOG_INFO;
    switch (state) {
    case RANGE_DONE:
        format = "[INFO] easy=[%p], success. range(%lld~%lld), downloaded=[%lld], undownloaded=[%lld], saved=[%lld], "
                 "speed=[%.0f B/s].";
        break;
    case RANGE_FAILED:
        level = LOG_ERROR;
        format = "[ERROR] easy=[%p], failed! range(%lld~%lld), downloaded=[%lld], undownloaded=[%lld], saved=[%lld], "
                 "speed=[%.0f B/s].";
        break;
    case RANGE_STALLED:
        level = LOG_WARN;
        format = "[WARN] easy=[%p], exception! range(%lld~%lld), downloaded=[%lld], undownloaded=[%lld], "
                 "saved=[%lld], speed=[%.0f B/s].";
        break;
    case RANGE_CANCELLED:
        level = LOG_WARN;
        format = "[WARN] easy=[%p], cancel, range(%lld~%lld), downloaded=[%lld], undownloaded=[%lld], saved=[%lld], "
                 "speed=[%.0f B/s].";
        break;
    default:
        return;
    }
    g_simpleLog->Write(level, format, static_cast<void*>(this), static_cast<long long>(m_first),
                       static_cast<long long>(m_last.load()), static_cast<long long>(m_received.load()),
                       static_cast<long long>(GetRemaining()), static_cast<long long>(m_saved.load()),
                       m_averageSpeed);
}

void CRangeConnection::Run()
{
    const CURLcode code = curl_easy_perform(m_handle);
    m_resultCode.store(static_cast<int>(code));
    if (code != CURLE_OK && m_state.load() == RANGE_RUNNING) {
        if (g_simpleLog) {
            g_simpleLog->Write(LOG_ERROR, "[ERROR] easy=[%p], curl_easy_perform failed! err=[%d][%s].",
                               static_cast<void*>(this), static_cast<int>(code), curl_easy_strerror(code));
        }
        SetState(RANGE_FAILED);
    }
    long http = 0;
    curl_easy_getinfo(m_handle, CURLINFO_RESPONSE_CODE, &http);
    m_httpStatus.store(static_cast<int>(http));

    if (m_state.load() == RANGE_RUNNING) {
        if (http == 0 || (http >= 200 && http < 300)) {
            if (GetRemaining() > 0) {
                if (g_simpleLog) {
                    g_simpleLog->Write(LOG_WARN, "[WARN] easy=[%p], there is some abnormality.",
                                       static_cast<void*>(this));
                }
                SetState(RANGE_FAILED);
            } else {
                // The range is complete but libcurl made no progress call after
                // the last bytes: the connection still has to end.
                SetState(RANGE_DONE);
            }
        } else {
            if (g_simpleLog) {
                g_simpleLog->Write(LOG_WARN, "[WARN] easy=[%p], http code=[%d].", static_cast<void*>(this),
                                   static_cast<int>(http));
            }
            SetState(RANGE_FAILED);
        }
    }
    // A cancel that came after libcurl's last progress call still writes out
    // what was buffered.
    SetState(RANGE_CANCELLED);
    FlushBuffer();
    delete[] m_buffer;
    m_buffer = nullptr;

    LogEnd();
    ReleaseHandle();
    m_owner = nullptr;
    m_ended.store(true);
}

void CRangeConnection::LogEnd()
{
    const int64_t stateTime = m_stateTime.load();
    if (g_simpleLog) {
        g_simpleLog->Write(LOG_INFO,
                           "[INFO] easy=[%p], status=[%d], ip=[%s], tEnd(%lld)-tStart(%lld)=[%lld], range(%lld~%lld), "
                           "downloaded=[%lld], undownloaded=[%lld], saved=[%lld].",
                           static_cast<void*>(this), m_state.load(), m_address.c_str(),
                           static_cast<long long>(stateTime), static_cast<long long>(m_startTime),
                           static_cast<long long>(stateTime - m_startTime), static_cast<long long>(m_first),
                           static_cast<long long>(m_last.load()), static_cast<long long>(m_received.load()),
                           static_cast<long long>(GetRemaining()), static_cast<long long>(m_saved.load()));
    }
    if (m_handle == nullptr) {
        return;
    }
    long verify = 0;
    if (curl_easy_getinfo(m_handle, CURLINFO_SSL_VERIFYRESULT, &verify) == CURLE_OK && verify != 0 && g_simpleLog) {
        g_simpleLog->Write(LOG_WARN, "[WARN] easy=[%p], ssl verify result=[%ld].", static_cast<void*>(this), verify);
    }
    char* effective = nullptr;
    if (curl_easy_getinfo(m_handle, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective != nullptr &&
        m_url != effective) {
        if (g_simpleLog) {
            g_simpleLog->Write(LOG_INFO, "[INFO] easy=[%p], effective url=[%s].", static_cast<void*>(this), effective);
        }
        std::lock_guard<std::mutex> lock(m_effectiveUrlMutex);
        m_effectiveUrl = effective;
    }
}

void CRangeConnection::ReleaseHandle()
{
    if (m_handle != nullptr) {
        curl_easy_cleanup(m_handle);
        m_handle = nullptr;
    }
    if (m_headerList != nullptr) {
        curl_slist_free_all(m_headerList);
        m_headerList = nullptr;
    }
    if (m_resolveList != nullptr) {
        curl_slist_free_all(m_resolveList);
        m_resolveList = nullptr;
    }
}

} // namespace ns_FYR
