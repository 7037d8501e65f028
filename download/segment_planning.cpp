// Connection count and buffers of an attempt, the segments of a fresh file,
// and the replacement of finished connections (next pending segment, or a
// split of a running range, more or fewer by the share of the machine's TCP
// traffic that this download takes).
#include "download/multi_downloader.h"

#include <winsock2.h>

#include <algorithm>
#include <climits>

#include "download/machine_figures.h"
#include "foundation/log/simple_log.h"
#include "foundation/system/download_error_code.h"

namespace ns_FYR {

namespace {

constexpr uint64_t kAmpleMemory = 125829120;    // 24 connections of 5 MiB
constexpr int kSmallestBuffer = 1048576;         // below this a connection is not worth its buffer
constexpr int kTcpSegmentBytes = 1460;

// Above this share of the machine's incoming traffic the download holds
// enough connections; below the lower bound it may take more.
constexpr double kShareHigh = 0.81;
constexpr double kShareLow = 0.79;

// The length of a new range as the 32-bit integer that the segment event
// carries; a range of 2 GiB or more is reported as the largest value rather
// than as a wrapped, negative one.
void* LengthPayload(int64_t length)
{
    const int64_t clamped = length > INT_MAX ? INT_MAX : length;
    return reinterpret_cast<void*>(static_cast<intptr_t>(static_cast<int32_t>(clamped)));
}

} // namespace

void CMultiDownloader::CalculateThreadBuffer()
{
    if (m_config.custom) {
        if (g_simpleLog) {
            g_simpleLog->Write(LOG_INFO,
                               "[INFO] multi, CalculateThreadBuffer, using custom config, thread=[%d], buffer=[%d].",
                               m_connectionCount, m_bufferSize);
        }
    } else {
        const uint64_t freeMemory = GetFreePhysicalMemory();
        m_connectionCount = kDefaultConnections;
        if (freeMemory >= kAmpleMemory) {
            m_bufferSize = kDefaultBufferSize;
        } else {
            m_bufferSize = static_cast<int>(freeMemory / kDefaultConnections);
            if (m_bufferSize < kSmallestBuffer) {
                m_bufferSize = kSmallestBuffer;
                const uint64_t count = freeMemory / kSmallestBuffer;
                m_connectionCount = count < 1 ? 1 : static_cast<int>(count);
            }
        }
    }
    Notify(TASK_EVT_THREAD_BUFFER, nullptr, m_connectionCount, m_bufferSize);
}

int CMultiDownloader::GetRangeBufferSize()
{
    const uint64_t freeMemory = GetFreePhysicalMemory();
    return freeMemory < static_cast<uint64_t>(kDefaultBufferSize) ? static_cast<int>(freeMemory)
                                                                    : kDefaultBufferSize;
}

bool CMultiDownloader::PlanSegments()
{
    if (!m_rangedMode) {
        if (g_simpleLog) {
            g_simpleLog->Write(LOG_WARN, "[WARN] not support range download.");
        }
        return StartRange(0, -1, m_bufferSize, m_tempPath, std::string());
    }

    // A configuration without a usable count would plan nothing or start
    // nothing, and an attempt that fetches nothing must not pass for a
    // complete one: one segment and one connection at least.
    const int active = m_connectionCount > 0 ? m_connectionCount : 1;
    int segments = m_config.custom ? m_config.segments : m_connectionCount;
    if (segments < 1) {
        segments = active;
    }
    const int64_t total = m_totalSize.load();
    if (m_config.custom) {
        const int64_t most = std::min<int64_t>(
            kMaxSegments, std::max<int64_t>(1, (total + kSmallestSegment - 1) / kSmallestSegment));
        if (segments > most) {
            if (g_simpleLog) {
                g_simpleLog->Write(LOG_WARN, "[WARN] multi, clamp segments=[%d] to [%lld] for total=[%lld].",
                                   segments, static_cast<long long>(most), static_cast<long long>(total));
            }
            segments = static_cast<int>(most);
        }
    }
    const int64_t size = (total + segments - 1) / segments;
    bool allStarted = true;
    int pendingCount = 0;
    for (int i = 0; i < segments; ++i) {
        const int64_t first = static_cast<int64_t>(i) * size;
        if (first > total - 1) {
            // A file with fewer bytes than segments: nothing of it lies here,
            // and asking the server for it would be answered 416.
            break;
        }
        int64_t last = first + size - 1;
        if (last > total - 1) {
            last = total - 1;
        }
        if (i < active) {
            const size_t before = m_connections.size();
            if (!StartRange(first, last, m_bufferSize, m_tempPath, std::string())) {
                allStarted = false;
                if (m_connections.size() == before) {
                    // Refused before a connection existed: keep the bytes on record.
                    std::lock_guard<std::mutex> lock(m_connectionMutex);
                    m_pending.emplace_back(first, last);
                }
            }
        } else {
            std::lock_guard<std::mutex> lock(m_connectionMutex);
            m_pending.emplace_back(first, last);
            ++pendingCount;
        }
    }
    if (pendingCount > 0 && g_simpleLog) {
        g_simpleLog->Write(LOG_INFO,
                           "[INFO] multi, segment/concurrent decoupled: segments=[%d], active=[%d], pending=[%d].",
                           segments, active, pendingCount);
    }
    return allStarted;
}

bool CMultiDownloader::StartRange(int64_t first, int64_t last, int bufferSize, const std::wstring& tempPath,
                                  const std::string& address)
{
    const int64_t minimum = m_connectionCount < 2 ? 262144 : 524288;
    if (bufferSize < minimum) {
        if (g_simpleLog) {
            g_simpleLog->Write(LOG_ERROR, "[ERROR] multi, buffer size [%lld] less than minimum [%lld] for %d threads.",
                               static_cast<long long>(bufferSize), static_cast<long long>(minimum),
                               m_connectionCount);
        }
        m_status.store(DOWNLOAD_BUFFER_ERROR);
        return false;
    }
    if (bufferSize < kSmallestBuffer && g_simpleLog) {
        g_simpleLog->Write(LOG_WARN, "[WARN] multi, free memory less 1MB, using reduced buffer size=[%d].", bufferSize);
    }

    std::unique_ptr<CRangeConnection> connection(new CRangeConnection);
    const std::string chosen = address.empty() ? PickAddress() : address;
    if (m_config.custom) {
        connection->SetTimeouts(m_config.connectTimeout, m_config.lowSpeedLimit, m_config.lowSpeedTime);
    }
    if (!connection->Init(m_url, first, last, chosen, tempPath)) {
        // Kept in the list, idle: its range stays on record for the resume
        // trailer, and the watching loop sees a connection that never ran.
        std::lock_guard<std::mutex> lock(m_connectionMutex);
        m_connections.push_back(std::move(connection));
        return false;
    }
    connection->SetTotalSize(m_totalSize.load());
    connection->SetBufferSize(bufferSize);
    connection->SetOwner(this);
    Notify(TASK_EVT_RANGE_IP, const_cast<char*>(chosen.c_str()), 0, 0);
    Notify(TASK_EVT_SEGMENT_STARTED, LengthPayload(connection->GetRemaining()), 0, 0);
    connection->SetHandled(false);

    // Listed and started under one lock: a cancel either finds it running or
    // comes before it exists, never between the two.
    std::lock_guard<std::mutex> lock(m_connectionMutex);
    const bool started = connection->Start();
    m_connections.push_back(std::move(connection));
    return started;
}

bool CMultiDownloader::StartPendingSegment(const std::wstring& tempPath, const std::string& address)
{
    std::pair<int64_t, int64_t> segment;
    size_t stillPending = 0;
    {
        std::lock_guard<std::mutex> lock(m_connectionMutex);
        if (m_pending.empty()) {
            return false;
        }
        segment = m_pending.front();
        stillPending = m_pending.size() - 1;
    }
    if (g_simpleLog) {
        g_simpleLog->Write(LOG_INFO, "[INFO] multi, start pending segment range(%lld~%lld), remaining=[%d].",
                           static_cast<long long>(segment.first), static_cast<long long>(segment.second),
                           static_cast<int>(stillPending));
    }
    int bufferSize = GetRangeBufferSize();
    if (m_bufferSize < bufferSize) {
        bufferSize = m_bufferSize;
    }
    // The segment leaves the queue only once a connection holds its range,
    // so that a trailer written in between still names its bytes.
    const size_t before = m_connections.size();
    const bool started = StartRange(segment.first, segment.second, bufferSize, tempPath, address);
    if (started || m_connections.size() != before) {
        std::lock_guard<std::mutex> lock(m_connectionMutex);
        m_pending.pop_front();
    }
    return started;
}

bool CMultiDownloader::SplitRunningRange(const std::wstring& tempPath, const std::string& address)
{
    CRangeConnection* running = nullptr;
    int64_t end = 0;
    int64_t remaining = 0;
    {
        std::lock_guard<std::mutex> lock(m_connectionMutex);
        for (const auto& connection : m_connections) {
            if (connection->GetState() == RANGE_RUNNING && connection->GetRemaining() > kSplitThreshold) {
                running = connection.get();
                end = connection->GetRangeEnd();
                remaining = connection->GetRemaining();
                break;
            }
        }
    }
    // Only this thread removes connections, so the pointer stays valid.
    if (running == nullptr) {
        return false;
    }
    const int64_t newFirst = end - remaining / 2;
    // The new connection starts before the old one gives up its tail: until
    // both are in place the two ranges overlap rather than leave a gap.
    if (!StartRange(newFirst, end, GetRangeBufferSize(), tempPath, address)) {
        return false;
    }
    // The old connection may have taken bytes beyond newFirst meanwhile: it
    // lowers its received count and writes none of them.
    running->SetLast(newFirst - 1);
    return true;
}

int CMultiDownloader::DecideGrowth(int proposed)
{
    const uint32_t tcpBytes = GetTcpReceivedBytes();
    if (tcpBytes == m_tcpBaseline) {
        return 0;
    }
    int64_t received = 0;
    {
        std::lock_guard<std::mutex> lock(m_connectionMutex);
        for (const auto& connection : m_connections) {
            received += connection->GetReceived();
        }
    }
    // The machine's counter is 32 bits wide and wraps: its growth is the
    // unsigned difference.
    const int64_t tcpGrowth = static_cast<uint32_t>(tcpBytes - m_tcpBaseline);
    const int64_t ownGrowth = received - m_receivedBaseline;
    int decision = 0;
    if (tcpGrowth > ownGrowth) {
        const double share = static_cast<double>(ownGrowth) / static_cast<double>(tcpGrowth);
        if (g_simpleLog) {
            g_simpleLog->Write(LOG_INFO, "[INFO] thread_cnt=[%d], flow_rate=[%.02f].",
                               proposed < m_maxConnections ? proposed : m_maxConnections, share);
        }
        if (share > kShareHigh) {
            decision = proposed > m_connectionCount ? -1 : 0;
        } else if (share < kShareLow) {
            decision = proposed < m_maxConnections ? 1 : 0;
        }
    }
    m_tcpBaseline = tcpBytes;
    m_receivedBaseline = received;
    return decision;
}

int CMultiDownloader::CountActiveRanges()
{
    std::lock_guard<std::mutex> lock(m_connectionMutex);
    int count = 0;
    for (const auto& connection : m_connections) {
        const int state = connection->GetState();
        if (state == RANGE_IDLE || state == RANGE_RUNNING || state == RANGE_PAUSED) {
            ++count;
        }
    }
    return count;
}

uint32_t CMultiDownloader::GetTcpReceivedBytes()
{
    WSADATA data = {};
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
        return 0;
    }
    uint32_t segments = 0;
    const bool read = GetTcpSegmentsReceived(&segments);
    WSACleanup();
    return read ? segments * static_cast<uint32_t>(kTcpSegmentBytes) : 0;
}

} // namespace ns_FYR
