#pragma once
// Test doubles around one CMultiDownloader that is never started: a subclass
// that opens its data members to the test, an observer that records every
// event, a captured program log, recorded waits in place of sleeping, figures
// of the machine chosen by the test, and a loopback listener that accepts
// connections and never answers (so that range connections stay running).
#include <winsock2.h>
#include <windows.h>

#include "download/engine_sleep.h"
#include "download/machine_figures.h"
#include "download/multi_downloader.h"
#include "foundation/log/simple_log.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace dlprobe {

// One event as the observer saw it; texts copied while the payload was valid.
struct RecordedEvent {
    int type = -1;
    int64_t integer = 0; // the payload as an integer (types 4 to 6)
    std::string text;    // the payload as a narrow text (types 8, 11, 16)
    int value1 = 0;
    int value2 = 0;
};

class RecordingObserver : public ns_FYR::IObserver {
public:
    void Update(ns_FYR::TaskEvent* event, int) override
    {
        RecordedEvent recorded;
        recorded.type = event->type;
        recorded.integer = ns_FYR::IntegerPayload(*event);
        if ((event->type == ns_FYR::TASK_EVT_RANGE_IP || event->type == ns_FYR::TASK_EVT_FILE_MD5 ||
             event->type == ns_FYR::TASK_EVT_QUERY_DNS) &&
            event->payload != nullptr) {
            recorded.text = static_cast<const char*>(event->payload);
        }
        recorded.value1 = event->value1;
        recorded.value2 = event->value2;
        delete event;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back(recorded);
    }

    std::vector<RecordedEvent> Events()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }

    std::vector<RecordedEvent> OfType(int type)
    {
        std::vector<RecordedEvent> found;
        for (const auto& event : Events()) {
            if (event.type == type) {
                found.push_back(event);
            }
        }
        return found;
    }

    std::vector<int> Types()
    {
        std::vector<int> types;
        for (const auto& event : Events()) {
            types.push_back(event.type);
        }
        return types;
    }

private:
    std::mutex m_mutex;
    std::vector<RecordedEvent> m_events;
};

// The downloader with its members open to the test and an observer attached.
class ProbeDownloader : public ns_FYR::CMultiDownloader {
public:
    explicit ProbeDownloader(ns_FYR::IObserver* observer) { SetObserver(observer); }

    using CMultiDownloader::m_addresses;
    using CMultiDownloader::m_bufferSize;
    using CMultiDownloader::m_config;
    using CMultiDownloader::m_connectionCount;
    using CMultiDownloader::m_connections;
    using CMultiDownloader::m_maxConnections;
    using CMultiDownloader::m_pending;
    using CMultiDownloader::m_rangedMode;
    using CMultiDownloader::m_receivedBaseline;
    using CMultiDownloader::m_serverMd5;
    using CMultiDownloader::m_status;
    using CMultiDownloader::m_tcpBaseline;
    using CMultiDownloader::m_tempPath;
    using CMultiDownloader::m_totalSize;
    using CMultiDownloader::m_url;

    // A connection set up for the range but never started, as if it had
    // received the given bytes.
    ns_FYR::CRangeConnection* AddIdleConnection(int64_t first, int64_t last, int64_t received)
    {
        std::unique_ptr<ns_FYR::CRangeConnection> connection(new ns_FYR::CRangeConnection);
        EXPECT_TRUE(connection->Init(m_url, first, last, "127.0.0.1", m_tempPath));
        connection->SetTotalSize(m_totalSize.load());
        connection->SetReceived(received);
        m_connections.push_back(std::move(connection));
        return m_connections.back().get();
    }
};

// The program log written to a scratch file for the life of the object.
class CapturedLog {
public:
    explicit CapturedLog(const testsupport::ScratchDir& dir) : m_path(dir.File(L"run.log"))
    {
        m_log = new simpleLog(std::string(m_path.begin(), m_path.end()));
        m_log->SetRotate(0);
        m_previous = g_simpleLog;
        g_simpleLog = m_log;
        simpleLog::Log();
    }
    ~CapturedLog()
    {
        g_simpleLog = m_previous;
        delete m_log;
    }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    std::string Text() const { return testsupport::ReadFileBytes(m_path); }
    size_t Count(const std::string& fragment) const
    {
        const std::string text = Text();
        size_t count = 0;
        for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) {
            ++count;
        }
        return count;
    }

private:
    std::wstring m_path;
    simpleLog* m_log = nullptr;
    simpleLog* m_previous = nullptr;
};

// Every wait of the engine is recorded instead of slept while this lives.
class RecordedWaits {
public:
    RecordedWaits()
    {
        Waits().clear();
        ns_FYR::SetEngineSleepHandler(&Record);
    }
    ~RecordedWaits() { ns_FYR::SetEngineSleepHandler(nullptr); }
    RecordedWaits(const RecordedWaits&) = delete;
    RecordedWaits& operator=(const RecordedWaits&) = delete;

    std::vector<uint32_t> Get() const
    {
        std::lock_guard<std::mutex> lock(Mutex());
        return Waits();
    }

private:
    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static std::vector<uint32_t>& Waits()
    {
        static std::vector<uint32_t> waits;
        return waits;
    }
    static void Record(uint32_t milliseconds)
    {
        std::lock_guard<std::mutex> lock(Mutex());
        Waits().push_back(milliseconds);
    }
};

// The machine's free memory and TCP segment count, as the test sets them.
class FakeMachine {
public:
    FakeMachine()
    {
        FreeMemory() = 8ull << 30;
        TcpSegments() = 0;
        ns_FYR::SetFreeMemorySource(&ReadFreeMemory);
        ns_FYR::SetTcpSegmentsSource(&ReadTcpSegments);
    }
    ~FakeMachine()
    {
        ns_FYR::SetFreeMemorySource(nullptr);
        ns_FYR::SetTcpSegmentsSource(nullptr);
    }
    FakeMachine(const FakeMachine&) = delete;
    FakeMachine& operator=(const FakeMachine&) = delete;

    void SetFreeMemory(uint64_t bytes) { FreeMemory() = bytes; }
    void SetTcpSegments(uint32_t segments) { TcpSegments() = segments; }

private:
    static std::atomic<uint64_t>& FreeMemory()
    {
        static std::atomic<uint64_t> value{0};
        return value;
    }
    static std::atomic<uint32_t>& TcpSegments()
    {
        static std::atomic<uint32_t> value{0};
        return value;
    }
    static uint64_t ReadFreeMemory() { return FreeMemory().load(); }
    static bool ReadTcpSegments(uint32_t* segments)
    {
        *segments = TcpSegments().load();
        return true;
    }
};

// A loopback listener that lets connections in and never answers them.
class SilentServer {
public:
    SilentServer()
    {
        WSADATA data = {};
        m_started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
        m_socket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        int length = sizeof(address);
        if (m_socket == INVALID_SOCKET || bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            listen(m_socket, SOMAXCONN) != 0 ||
            getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ADD_FAILURE() << "the silent loopback listener could not be set up";
            return;
        }
        m_port = ntohs(address.sin_port);
    }
    ~SilentServer()
    {
        if (m_socket != INVALID_SOCKET) {
            closesocket(m_socket);
        }
        if (m_started) {
            WSACleanup();
        }
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/package.bin"; }

    // True once a client's connection waits in the listener's queue (it is
    // never taken, so it stays there): the client's request is under way.
    // False when none came within the limit.
    bool WaitForConnection(DWORD limitMs) const
    {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(m_socket, &readable);
        timeval limit = {static_cast<long>(limitMs / 1000), static_cast<long>(limitMs % 1000) * 1000};
        return m_socket != INVALID_SOCKET && select(0, &readable, nullptr, nullptr, &limit) == 1;
    }

private:
    bool m_started = false;
    SOCKET m_socket = INVALID_SOCKET;
    int m_port = 0;
};

} // namespace dlprobe
