// The download thread: host addresses, the file's size, an already complete
// target, then up to ten attempts. Each attempt prepares the temporary file,
// starts the range connections, watches them every 200 ms (restarting what
// failed, replacing what finished), and ends with the size and MD5 checks and
// the rename.
#include "download/multi_downloader.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cstring>
#include <ctime>
#include <thread>

#include "download/engine_sleep.h"
#include "download/url_host.h"
#include "foundation/http/redirect_policy.h"
#include "foundation/http/tls_settings.h"
#include "foundation/log/simple_log.h"
#include "foundation/system/download_error_code.h"
#include "foundation/system/held_folder.h"
#include "foundation/system/plain_file.h"
#include "foundation/system/process_launch.h"
#include "foundation/system/text_convert.h"

namespace ns_FYR {

namespace {

constexpr uint32_t kWatchIntervalMs = 200;
// Once every byte is in the file nothing is paced any more: the loop only
// looks for the last connections to end, at this step.
constexpr uint32_t kCompletePollMs = 5;
constexpr int kSizeQueryTries = 10;
constexpr int kFullGetFromTry = 6;
// A connection that reached a final state has only its buffer to write out
// and its handle to release; this bounds the wait for that.
constexpr uint32_t kConnectionEndWaitMs = 2000;
constexpr uint32_t kCancelWaitMs = 10000;

int64_t Now()
{
    return static_cast<int64_t>(time(nullptr));
}

// A finished package's attributes, set through its own handle in its held
// folder.
void MakeTargetNormal(const std::wstring& path)
{
    ScopedFileHandle file(OpenHeldFile(path, FILE_WRITE_ATTRIBUTES,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING));
    if (!file.Valid()) {
        return;
    }
    FILE_BASIC_INFO basic = {};
    basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    SetFileInformationByHandle(file.Get(), FileBasicInfo, &basic, sizeof(basic));
}

// The status a transfer result code stands for; 0 for the normal endings
// (23: the write callback refused bytes beyond the range, 42: the progress
// callback stopped the transfer).
int StatusOfCurlCode(int code)
{
    switch (code) {
    case CURLE_OK:
    case CURLE_WRITE_ERROR:
    case CURLE_ABORTED_BY_CALLBACK:
        return DOWNLOAD_OK;
    case CURLE_COULDNT_CONNECT:
        return DOWNLOAD_CONNECT_FAILED;
    case CURLE_SEND_ERROR:
        return DOWNLOAD_SEND_FAILED;
    case CURLE_RECV_ERROR:
    case CURLE_RANGE_ERROR:
        return DOWNLOAD_RECEIVE_FAILED;
    case CURLE_COULDNT_RESOLVE_HOST:
        return DOWNLOAD_DNS_FAILED;
    case CURLE_OPERATION_TIMEDOUT:
        return DOWNLOAD_TIMEOUT;
    case CURLE_SSL_CONNECT_ERROR:
    case 51: // the peer's certificate or fingerprint was not accepted
    case CURLE_PEER_FAILED_VERIFICATION:
        return DOWNLOAD_SSL_VERIFY_FAILED;
    case CURLE_TOO_MANY_REDIRECTS:
        return DOWNLOAD_TOO_MANY_REDIRECTS;
    case CURLE_GOT_NOTHING:
        return DOWNLOAD_SERVER_CLOSED;
    default:
        return DOWNLOAD_OTHER_TRANSFER_ERROR;
    }
}

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, strlen(prefix), prefix) == 0;
}

// A redirect to a gateway's block page on a private network: such a page
// never serves ranges.
bool IsGatewayBlockPage(const std::string& effectiveUrl)
{
    return (StartsWith(effectiveUrl, "10.") || StartsWith(effectiveUrl, "192.") ||
            StartsWith(effectiveUrl, "172.")) &&
           effectiveUrl.find("disable.htm") != std::string::npos;
}

// Waits until the connection's thread has finished (its result code, HTTP
// status and effective URL are final then); false when it did not in time.
bool WaitForConnectionEnd(const CRangeConnection* connection, uint32_t timeoutMs)
{
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (!connection->HasEnded()) {
        if (GetTickCount64() >= deadline) {
            return false;
        }
        Sleep(5);
    }
    return true;
}

// Refuses every body byte: the full GET of the size query wants the headers only.
size_t DiscardBody(char*, size_t, size_t, void*)
{
    return 0;
}

// Ends a size query's transfer once its download is cancelled.
int AbortOnCancel(void* cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<const CancelSignal*>(cancel)->IsSet() ? 1 : 0;
}

// The package's name as the URL's tail gives it: one plain name that stays
// inside the save folder. A separator, a drive or stream colon or a ".."
// would put the file, or its rename target, somewhere else.
bool IsPlainFileName(const std::string& name)
{
    return !name.empty() && name.find_first_of("\\/:") == std::string::npos &&
           name.find("..") == std::string::npos;
}

// The save folder as the task handed it: a whole folder path on a drive
// (IsFullFolderPath) with its closing backslash, since the package's name is
// glued on. An empty or relative folder would put the package wherever the
// process's current folder or drive is; a share or a "\\?\" path is never
// a folder whose road was judged.
bool IsWholeSaveFolder(const std::string& dir)
{
    return !dir.empty() && dir.back() == '\\' && IsFullFolderPath(Utf8ToWide(dir));
}

struct CurlHandle {
    CURL* handle;
    curl_slist* resolve = nullptr;
    ~CurlHandle()
    {
        if (handle != nullptr) {
            curl_easy_cleanup(handle);
        }
        curl_slist_free_all(resolve);
    }
};

} // namespace

void CMultiDownloader::DownloadThread()
{
    if (g_simpleLog) {
        g_simpleLog->Write(LOG_INFO, "[INFO] multi, thread begin.");
    }
    Notify(TASK_EVT_PREPARE_DOWNLOAD, nullptr, 0, 0);
    Notify(TASK_EVT_STARTED, nullptr, 0, 0);

    // A cancel before the attempts finds no connection to stop: each step
    // below looks for it instead, and the thread ends at once as cancelled.
    auto finishCancelled = [this]() {
        int status = DOWNLOAD_CANCELED;
        Notify(TASK_EVT_FINISHED, &status, 0, 0);
    };
    if (CancelArrived()) {
        finishCancelled();
        return;
    }
    if (!InitHost(m_url, false) && g_simpleLog) {
        g_simpleLog->Write(LOG_WARN, "[WARN] multi, init host failed; fallback to origin domain.");
    }

    if (!IsWholeSaveFolder(m_saveDir)) {
        if (g_simpleLog) {
            g_simpleLog->Write(LOG_ERROR, "[ERROR] multi, refuse save folder=[%s].", m_saveDir.c_str());
        }
        int status = DOWNLOAD_SAVE_PATH_ERROR;
        m_status.store(status);
        Notify(TASK_EVT_FINISHED, &status, 0, 0);
        return;
    }
    const size_t slash = m_url.rfind('/');
    const std::string name = slash == std::string::npos ? m_url : m_url.substr(slash + 1);
    if (!IsPlainFileName(name)) {
        if (g_simpleLog) {
            g_simpleLog->Write(LOG_ERROR, "[ERROR] multi, refuse file name=[%s] of url.", name.c_str());
        }
        int status = DOWNLOAD_URL_ERROR;
        m_status.store(status);
        Notify(TASK_EVT_FINISHED, &status, 0, 0);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_nameMutex);
        m_fileName = name;
    }
    const std::wstring wideName = Utf8ToWide(GetFileName());
    m_targetPath = Utf8ToWide(m_saveDir) + wideName;
    Notify(TASK_EVT_FILE_NAME, const_cast<wchar_t*>(wideName.c_str()), 0, 0);

    if (m_totalSize.load() <= 0 && !m_cancel.IsSet()) {
        m_totalSize.store(QueryFileSize(m_url));
    }
    if (CancelArrived()) {
        finishCancelled();
        return;
    }
    const int64_t total = m_totalSize.load();
    if (total <= 0) {
        if (g_simpleLog) {
            g_simpleLog->Write(LOG_ERROR, "[ERROR] multi, get file size from server failed!");
        }
        int error = 2;
        Notify(TASK_EVT_GET_PKG_INFO_FAILED, &error, 0, 0);
        int status = DOWNLOAD_SITE_INFO_FAILED;
        m_status.store(status);
        Notify(TASK_EVT_FINISHED, &status, 0, 0);
        return;
    }
    Notify(TASK_EVT_FILE_SIZE, FileSizePayload(total), FileSizeHigh(total), 0);

    if (CancelArrived()) {
        finishCancelled();
        return;
    }
    if (CheckFileSize(m_targetPath, false) && CheckFileMd5(m_targetPath, false)) {
        if (g_simpleLog) {
            g_simpleLog->Write(LOG_INFO, "[INFO] multi, is already downloaded.");
        }
        int status = DOWNLOAD_ALREADY_DONE;
        m_status.store(status);
        Notify(TASK_EVT_FINISHED, &status, 0, 0);
        return;
    }

    if (CancelArrived()) {
        finishCancelled();
        return;
    }
    m_rangedMode = true;
    m_tempPath = m_targetPath + kTempSuffix;
    m_attempt.store(0);
    while (m_attempt.load() < kMaxAttempts) {
        if (!RunAttempt()) {
            break;
        }
    }
    int status = m_status.load();
    Notify(TASK_EVT_FINISHED, &status, 0, 0);
}

bool CMultiDownloader::PrepareAndStart()
{
    bool resumed = false;
    if (!PrepareTempFile(&resumed)) {
        return false;
    }
    if (!resumed) {
        // A range that could not be started is on record (pending, or an idle
        // connection the watching loop restarts); the attempt goes on.
        PlanSegments();
    }
    return true;
}

bool CMultiDownloader::RunAttempt()
{
    const int attempt = m_attempt.load();
    if (attempt > 0) {
        const int wait = std::min(2 * attempt, 10);
        if (g_simpleLog) {
            g_simpleLog->Write(LOG_INFO, "[INFO] multi, retry=%d, waiting %d seconds before next attempt", attempt,
                               wait);
        }
        EngineSleep(static_cast<uint32_t>(wait) * 1000u, &m_cancel);
    }
    if (attempt == 5 && !m_cancel.IsSet()) {
        if (!InitHost(m_url, true) && g_simpleLog) {
            g_simpleLog->Write(LOG_WARN, "[WARN] multi, re-init host failed after clearing dns cache; continue.");
        }
        m_rangedMode = true;
    }
    if (CancelArrived()) {
        return false;
    }

    m_status.store(DOWNLOAD_OK);
    m_cancelSeen = false;
    m_tcpBaseline = GetTcpReceivedBytes();
    m_receivedBaseline = 0;
    CalculateThreadBuffer();
    if (!PrepareAndStart()) {
        return false;
    }

    if (g_simpleLog) {
        g_simpleLog->Write(LOG_INFO, "[INFO] multi, start retry=[%d], thread=[%d], buffer=[%d].", attempt,
                           m_connectionCount, m_bufferSize);
    }
    int retry = attempt;
    Notify(TASK_EVT_RETRY, &retry, 0, 0);
    m_attemptStart.store(Now());

    WatchConnections();

    m_attemptEnd = Now();
    const int64_t downloaded = GetDownloadedBytes();
    int64_t elapsed = m_attemptEnd - m_attemptStart.load();
    if (elapsed < 1) {
        elapsed = 1;
    }
    if (g_simpleLog) {
        g_simpleLog->Write(LOG_INFO,
                           "[INFO] multi, finished, retry=[%d], downloaded=[%lld], speed=[%.0f B/s], "
                           "tEnd(%lld)-tStart(%lld)=[%lld], thread=[%d], curl_multi=[%d].",
                           attempt, static_cast<long long>(downloaded),
                           static_cast<double>(downloaded - m_resumedBytes.load()) / static_cast<double>(elapsed),
                           static_cast<long long>(m_attemptEnd), static_cast<long long>(m_attemptStart.load()),
                           static_cast<long long>(m_attemptEnd - m_attemptStart.load()), m_connectionCount, 0);
    }

    // A cancel ends the attempt as cancelled whatever its connections did: the
    // file keeps its trailer and no further attempt starts.
    CancelArrived();
    if (m_status.load() == DOWNLOAD_CANCELED) {
        // Cancelled connections write out their buffers on their own threads:
        // those bytes belong in the file before it closes.
        CancelAndWaitForConnections(kCancelWaitMs);
    }
    ReportProgress();
    CloseTempFile();

    if (m_status.load() == DOWNLOAD_OK) {
        // The file is pre-sized, so its size proves nothing about its bytes:
        // every connection and segment must have saved its whole range.
        int64_t missing = 0;
        for (const auto& range : CollectMissingRanges()) {
            missing += range.second - range.first + 1;
        }
        if (missing > 0) {
            if (g_simpleLog) {
                g_simpleLog->Write(LOG_ERROR, "[ERROR] multi, bytes missing after the connections ended! missing=[%lld].",
                                   static_cast<long long>(missing));
            }
            m_status.store(DOWNLOAD_RECEIVE_FAILED);
        }
    }
    if (m_status.load() == DOWNLOAD_OK && !CancelArrived()) {
        CutResumeTrailer(m_tempPath);
        CancelArrived();
    }

    bool success = m_status.load() == DOWNLOAD_OK && CheckFileSize(m_tempPath, true);
    if (success && m_serverMd5.size() >= 4) {
        success = CheckFileMd5(m_tempPath, true);
    }
    if (success) {
        success = RenameToTarget(m_tempPath, m_targetPath);
    }
    if (!success) {
        // A cancel that cut the checks or the rename short is no failure of
        // the file: the temporary file stays for a later run.
        CancelArrived();
    }

    if (success) {
        if (g_simpleLog) {
            g_simpleLog->Write(LOG_INFO, "[INFO] multi, download success.");
        }
        ClearConnections();
        m_status.store(DOWNLOAD_OK);
        MakeTargetNormal(m_targetPath);
        Notify(TASK_EVT_DOWNLOAD_END, nullptr, attempt, 0);
        return false;
    }

    const int status = m_status.load();
    if (g_simpleLog) {
        g_simpleLog->Write(LOG_ERROR, "[ERROR] multi, download failed! retry=[%d], status=[%d]", attempt, status);
    }
    Notify(TASK_EVT_DOWNLOAD_END, nullptr, attempt, status);
    if (status == DOWNLOAD_CANCELED) {
        // The trailer is taken from the connections: before they go.
        WriteResumeTrailer();
        ClearConnections();
        return false;
    }

    // The connections go before their file does: none may still write into it.
    ClearConnections();
    DiscardTempFile();
    if (status == DOWNLOAD_MD5_MISMATCH) {
        // Fewer connections at a time each time the bytes come out wrong.
        if (m_connectionCount > 12) {
            m_connectionCount = 12;
        } else if (m_connectionCount > 8) {
            m_connectionCount = 8;
        } else if (m_connectionCount > 4) {
            m_connectionCount = 4;
        } else {
            m_rangedMode = false;
        }
    }
    EngineSleep(static_cast<uint32_t>(std::min(2 * attempt + 1, 12)) * 1000u, &m_cancel);
    if (CancelArrived()) {
        return false;
    }
    m_attempt.store(attempt + 1);
    return true;
}

bool CMultiDownloader::CancelArrived()
{
    if (!m_cancel.IsSet()) {
        return false;
    }
    m_status.store(DOWNLOAD_CANCELED);
    return true;
}

bool CMultiDownloader::WaitForWatchPass()
{
    const ULONGLONG deadline = GetTickCount64() + kWatchIntervalMs;
    const int64_t total = m_totalSize.load();
    for (;;) {
        // Every byte saved was received, so the cheap count comes first; the
        // missing ranges then name every byte not yet saved, whoever owns it.
        if (GetDownloadedBytes() >= total && CollectMissingRanges().empty()) {
            return true;
        }
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) {
            return false;
        }
        Sleep(static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, kCompletePollMs)));
    }
}

void CMultiDownloader::WatchConnections()
{
    const int errorLimit = std::max(20, 2 * m_connectionCount);
    int errors = 0;
    bool again = true;
    // Every byte of the file is in it: nothing is left to restart or split, so
    // the passes are no longer paced and every ended connection is collected
    // at once. It stays so: saved bytes are never taken back.
    bool complete = false;
    bool collectedLastPass = true;
    while (again) {
        again = false;
        const int64_t baseline = GetDownloadedBytes();
        if (!complete) {
            complete = WaitForWatchPass();
        } else if (!collectedLastPass) {
            Sleep(kCompletePollMs); // only connections still finishing are left
        }
        ReportProgress();
        if (m_cancel.IsSet()) {
            // The cancel may have come while connections were being started:
            // those it did not reach are cancelled here, and none replaces them.
            m_cancelSeen = true;
            std::lock_guard<std::mutex> lock(m_connectionMutex);
            for (auto& connection : m_connections) {
                connection->Cancel();
            }
        }

        // Only this thread changes the list, so it is walked without the lock.
        std::vector<CRangeConnection*> collected;
        for (size_t i = 0; i < m_connections.size(); ++i) {
            CRangeConnection* connection = m_connections[i].get();
            const int state = connection->GetState();
            // An idle connection in the list is one whose set-up failed: it
            // never runs, so it is taken as failed rather than waited for.
            if (!IsFinalRangeState(state) && state != RANGE_IDLE) {
                again = true;
                continue;
            }
            if (connection->IsHandled()) {
                continue;
            }
            connection->SetHandled(true);
            collected.push_back(connection);
            again = true;
            if (!complete && collected.size() == 3) {
                break;
            }
        }
        collectedLastPass = !collected.empty();

        for (CRangeConnection* connection : collected) {
            const bool started = HandleEndedConnection(connection, again && m_rangedMode);
            if (GetDownloadedBytes() > baseline) {
                errors = 0;
            } else if (m_status.load() != DOWNLOAD_OK) {
                ++errors;
                if (errors >= errorLimit) {
                    if (g_simpleLog) {
                        g_simpleLog->Write(LOG_ERROR,
                                           "[ERROR] multi, too many errors without progress (cnt=%d >= %d), break.",
                                           errors, errorLimit);
                    }
                    // Restarts that keep failing would otherwise go on for
                    // ever: the attempt ends here with its error.
                    return;
                }
            }
            if (started) {
                again = true;
                m_status.store(DOWNLOAD_OK);
            }
        }
    }
}

bool CMultiDownloader::HandleEndedConnection(CRangeConnection* connection, bool restartAllowed)
{
    const bool setUpFailed = connection->GetState() == RANGE_IDLE;
    if (!setUpFailed) {
        WaitForConnectionEnd(connection, kConnectionEndWaitMs);
    }
    const int state = setUpFailed ? RANGE_FAILED : connection->GetState();
    const int code = connection->GetResultCode();
    const int mapped = StatusOfCurlCode(code);
    if (mapped != DOWNLOAD_OK) {
        if (g_simpleLog) {
            g_simpleLog->Write(LOG_ERROR, "[ERROR] multi, curl_error=[%d][%s].", code,
                               curl_easy_strerror(static_cast<CURLcode>(code)));
        }
        m_status.store(mapped);
        if (code == CURLE_RANGE_ERROR) {
            m_rangedMode = false;
        }
    }
    const int http = connection->GetHttpStatus();
    if (http == 416 || connection->IsRangeRefused()) {
        // The server does not serve this range: the next attempt fetches the
        // whole file over one connection.
        m_rangedMode = false;
        m_status.store(DOWNLOAD_RECEIVE_FAILED);
    } else if (http == 0 && code == CURLE_OPERATION_TIMEDOUT) {
        m_status.store(DOWNLOAD_TIMEOUT);
    }
    if (setUpFailed) {
        if (g_simpleLog) {
            g_simpleLog->Write(LOG_ERROR, "[ERROR] multi, connection set-up failed, range(%lld~%lld).",
                               static_cast<long long>(connection->GetFirst()),
                               static_cast<long long>(connection->GetRangeEnd()));
        }
    }
    restartAllowed = restartAllowed && m_rangedMode && !m_cancelSeen;

    if (connection->HasEnded() && IsGatewayBlockPage(connection->GetEffectiveUrl())) {
        m_rangedMode = false;
    }

    bool started = false;
    switch (state) {
    case RANGE_DONE:
        if (m_rangedMode && !m_cancelSeen) {
            bool pending = false;
            {
                std::lock_guard<std::mutex> lock(m_connectionMutex);
                pending = !m_pending.empty();
            }
            if (pending) {
                started = StartPendingSegment(m_tempPath, connection->GetAddress());
            } else {
                const int growth = DecideGrowth(CountActiveRanges() + 1);
                for (int split = 0; split < growth + 1; ++split) {
                    if (!SplitRunningRange(m_tempPath, connection->GetAddress())) {
                        break;
                    }
                    started = true;
                }
            }
        }
        break;
    case RANGE_FAILED:
        if (m_status.load() == DOWNLOAD_OK) {
            // A failure that left no code of its own (an error page, a changed
            // total): without a status, restarts that never progress would
            // never reach the error limit.
            m_status.store(DOWNLOAD_OTHER_TRANSFER_ERROR);
        }
        if (restartAllowed) {
            const int64_t first = connection->GetFirst() + connection->GetSaved();
            const int64_t last = connection->GetRangeEnd();
            if (first <= last) {
                if (g_simpleLog) {
                    g_simpleLog->Write(LOG_INFO, "[INFO] multi, failed, redownload range(%lld~%lld).",
                                       static_cast<long long>(first), static_cast<long long>(last));
                }
                started = StartRange(first, last, GetRangeBufferSize(), m_tempPath, std::string());
            }
        }
        break;
    case RANGE_CANCELLED:
        m_cancelSeen = true;
        break;
    case RANGE_STALLED:
        if (g_simpleLog) {
            g_simpleLog->Write(LOG_ERROR, "[ERROR] multi, status=[%d], curl_error=[%d].", state, code);
        }
        m_status.store(DOWNLOAD_STALLED);
        break;
    default:
        break;
    }
    if (m_cancelSeen) {
        // Once cancelled, a later failure does not turn the attempt into a
        // failed one that deletes the file and tries again.
        m_status.store(DOWNLOAD_CANCELED);
        return false;
    }
    return started;
}

void CMultiDownloader::CancelAndWaitForConnections(uint32_t timeoutMs)
{
    {
        std::lock_guard<std::mutex> lock(m_connectionMutex);
        for (auto& connection : m_connections) {
            connection->Cancel();
        }
    }
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (const auto& connection : m_connections) {
        if (connection->GetState() == RANGE_IDLE) {
            continue; // never started
        }
        const ULONGLONG now = GetTickCount64();
        WaitForConnectionEnd(connection.get(), now < deadline ? static_cast<uint32_t>(deadline - now) : 0);
    }
}

int64_t CMultiDownloader::QueryFileSize(const std::string& url)
{
    CurlHandle curl{curl_easy_init()};
    if (curl.handle == nullptr) {
        if (g_simpleLog) {
            g_simpleLog->Write(LOG_ERROR, "[ERROR] multi, curl_easy_init failed!");
        }
        return 0;
    }
    CURL* h = curl.handle;
    for (const auto& entry : BuildResolveEntries(url, PickAddress())) {
        curl.resolve = curl_slist_append(curl.resolve, entry.c_str());
    }
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    ApplyRedirectPolicy(h, url);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 5L);
    curl_easy_setopt(h, CURLOPT_TIMEOUT, 10L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_USERAGENT, CRangeConnection::kUserAgent);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &DiscardBody);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &AbortOnCancel);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, static_cast<void*>(&m_cancel));
    if (curl.resolve != nullptr) {
        curl_easy_setopt(h, CURLOPT_RESOLVE, curl.resolve);
    }
    ApplyTlsPolicy(h, true);

    int64_t size = 0;
    for (int attempt = 0; attempt < kSizeQueryTries && !m_cancel.IsSet(); ++attempt) {
        bool fullGet = false;
        if (attempt >= kFullGetFromTry) {
            // Some servers answer HEAD without a length; the GET stops at the
            // first body byte (DiscardBody), which libcurl reports as code 23.
            curl_easy_setopt(h, CURLOPT_NOBODY, 0L);
            curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
            fullGet = true;
        }
        if (attempt > 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        const CURLcode code = curl_easy_perform(h);
        if (code != CURLE_OK && !(fullGet && code == CURLE_WRITE_ERROR)) {
            if (g_simpleLog) {
                g_simpleLog->Write(LOG_ERROR, "[ERROR] multi, curl_easy_perform failed! error=[%d][%s].",
                                   static_cast<int>(code), curl_easy_strerror(code));
            }
            continue;
        }
        curl_off_t length = -1;
        const CURLcode info = curl_easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        if (info != CURLE_OK) {
            if (g_simpleLog) {
                g_simpleLog->Write(LOG_ERROR, "[ERROR] multi, curl_easy_getinfo failed! error=[%d][%s].",
                                   static_cast<int>(info), curl_easy_strerror(info));
            }
            continue;
        }
        long http = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &http);
        if (http >= 300) {
            // The length of an error page is not the package's size.
            if (g_simpleLog) {
                g_simpleLog->Write(LOG_ERROR, "[ERROR] multi, query file size, http code=[%ld].", http);
            }
            size = 0;
            continue;
        }
        size = static_cast<int64_t>(length);
        if (size > 0) {
            break;
        }
    }
    return size;
}

} // namespace ns_FYR
