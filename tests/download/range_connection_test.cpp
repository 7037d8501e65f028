// Range connections against the local test server: the exact request, the
// answers a ranged request may get (only the bytes asked for reach the file),
// the end states, and pinning the host to an address on the URL's own port.
#include "download/range_connection.h"

#include "tests/download/downloader_probe.h"
#include "tests/support/local_server.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

using ns_FYR::CRangeConnection;
using testsupport::JournalEntry;
using testsupport::LocalServer;
using testsupport::UniqueToken;

namespace {

const LocalServer& RangeServer() { return LocalServer::Get(); }

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

std::string Url(const std::string& listener, const std::string& path)
{
    return Narrow(RangeServer().Url(listener, path));
}

// The server's pattern files: byte i is i % 251.
char PatternByte(int64_t offset) { return static_cast<char>(offset % 251); }

// The file a connection writes into, in memory.
class MemoryFile : public ns_FYR::IFileWriter {
public:
    explicit MemoryFile(size_t size) : m_data(size, '\0'), m_written(size, false) {}

    int64_t Write(int64_t offset, int64_t length, const void* data) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (offset < 0 || length < 0 || static_cast<size_t>(offset + length) > m_data.size()) {
            return 0;
        }
        memcpy(&m_data[static_cast<size_t>(offset)], data, static_cast<size_t>(length));
        for (int64_t i = 0; i < length; ++i) {
            m_written[static_cast<size_t>(offset + i)] = true;
        }
        m_total += length;
        return length;
    }

    int64_t Total()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_total;
    }

    // Every byte written holds the pattern, and exactly [first, first + count) was written.
    ::testing::AssertionResult HoldsPattern(int64_t first, int64_t count)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (size_t i = 0; i < m_data.size(); ++i) {
            const bool expected = static_cast<int64_t>(i) >= first && static_cast<int64_t>(i) < first + count;
            if (m_written[i] != expected) {
                return ::testing::AssertionFailure() << "byte " << i << (expected ? " not written" : " written");
            }
            if (expected && m_data[i] != PatternByte(static_cast<int64_t>(i))) {
                return ::testing::AssertionFailure() << "byte " << i << " holds the wrong value";
            }
        }
        return ::testing::AssertionSuccess();
    }

private:
    std::mutex m_mutex;
    std::string m_data;
    std::vector<bool> m_written;
    int64_t m_total = 0;
};

// Waits (bounded, so that a fault cannot hang the run) until the connection's
// thread has finished.
bool WaitEnded(const CRangeConnection& connection, int seconds = 40)
{
    for (int i = 0; i < seconds * 20 && !connection.HasEnded(); ++i) {
        Sleep(50);
    }
    return connection.HasEnded();
}

bool StartConnection(CRangeConnection& connection, ns_FYR::IFileWriter& file, const std::string& url, int64_t first,
                     int64_t last, int64_t total, const std::string& address = std::string(), int buffer = 262144)
{
    if (!connection.Init(url, first, last, address, L"")) {
        return false;
    }
    connection.SetTotalSize(total);
    connection.SetBufferSize(buffer);
    connection.SetOwner(&file);
    return connection.Start();
}

// A file that refuses every write reaching beyond a given offset, and
// remembers the furthest byte any write touched.
class RefusingFile : public MemoryFile {
public:
    RefusingFile(size_t size, int64_t refuseBeyond) : MemoryFile(size), m_refuseBeyond(refuseBeyond) {}

    int64_t Write(int64_t offset, int64_t length, const void* data) override
    {
        if (offset + length > m_refuseBeyond) {
            return 0;
        }
        return MemoryFile::Write(offset, length, data);
    }

private:
    int64_t m_refuseBeyond;
};

bool WaitReceived(const CRangeConnection& connection, int64_t bytes)
{
    for (int i = 0; i < 800 && connection.GetReceived() < bytes && !connection.HasEnded(); ++i) {
        Sleep(25);
    }
    return connection.GetReceived() >= bytes;
}

} // namespace

TEST(RangeConnection, SendsTheRangeAndNoCompressionOrCachingHeaders)
{
    struct Case {
        const char* listener;
        int64_t first;
        int64_t last;
        const char* range;
        const char* version; // HTTP/1.0 for http only
    } cases[] = {
        {"http", 0, 1048575, "Range: bytes=0-1048575", "HTTP/1.0"},
        {"http", 1000, -1, "Range: bytes=1000-", "HTTP/1.0"},
        {"https", 1000, -1, "Range: bytes=1000-", "HTTP/1.1"},
    };
    for (const Case& c : cases) {
        const std::string tag = UniqueToken("id=rc-req");
        MemoryFile file(2000000);
        CRangeConnection connection;
        ASSERT_TRUE(StartConnection(connection, file, Url(c.listener, "/x/" + tag + "/bytes/2000000"), c.first, c.last,
                                    2000000));
        ASSERT_TRUE(WaitEnded(connection));
        EXPECT_EQ(connection.GetState(), ns_FYR::RANGE_DONE) << c.listener << " " << c.range;

        const std::vector<JournalEntry> journal = RangeServer().Journal(tag);
        ASSERT_EQ(journal.size(), 1u);
        EXPECT_EQ(journal[0].method, "GET");
        EXPECT_EQ(journal[0].version, c.version) << c.listener;
        const std::vector<std::string> expected = {
            "Host: localhost:" + std::to_string(RangeServer().Port(c.listener)),
            std::string("User-Agent: ") + CRangeConnection::kUserAgent,
            "Accept: */*",
            c.range,
            "Accept-Encoding: identity",
            "Cache-Control: no-cache",
            "Pragma: no-cache",
        };
        EXPECT_EQ(journal[0].headers, expected) << c.listener << " " << c.range;
    }
}

// Whatever the server answers, the file receives only the bytes that were
// asked for, at their own offsets; any other answer ends the connection.
TEST(RangeConnection, WritesOnlyTheBytesAskedFor)
{
    struct Case {
        const char* name;
        const char* target; // after "/x/<id>"
        int64_t first;
        int64_t last;
        int expectedState;
        bool refused; // the server did not serve ranges: fetch without them
        int expectedHttp;
        int64_t written; // bytes from first on
    } cases[] = {
        {"206 with the whole range", "/bytes/2000000", 1000000, 1499999, ns_FYR::RANGE_DONE, false, 206, 500000},
        {"206 up to the end", "/bytes/2000000", 1999000, -1, ns_FYR::RANGE_DONE, false, 206, 1000},
        {"200 for a range from 0", ",norange/bytes/2000000", 0, 99999, ns_FYR::RANGE_DONE, false, 200, 100000},
        {"200 for a range from 0, another size", ",norange/bytes/300000", 0, 99999, ns_FYR::RANGE_FAILED, false, 200, 0},
        {"200 for a range from 1,000,000", ",norange/bytes/2000000", 1000000, -1, ns_FYR::RANGE_FAILED, true, 200, 0},
        // Without a length nothing tells the file from a page generated in its place.
        {"200 without a length for a range from 0", ",norange,nolength/bytes/2000000", 0, 99999, ns_FYR::RANGE_FAILED,
         false, 200, 0},
        {"200 with a chunked HTML page for a range from 0", ",status=200,chunked/bytes/2000000", 0, 99999,
         ns_FYR::RANGE_FAILED, false, 200, 0},
        {"200 chunked for the whole file", ",norange,chunked/bytes/2000000", 0, -1, ns_FYR::RANGE_FAILED, false, 200,
         0},
        {"206 naming another total", "/dl/total/1999999/2000000", 1000, -1, ns_FYR::RANGE_FAILED, false, 206, 0},
        {"404 with an error page", ",status=404/bytes/2000000", 0, 9999, ns_FYR::RANGE_FAILED, false, 404, 0},
        {"416 past the end", "/bytes/1000", 5000, -1, ns_FYR::RANGE_FAILED, false, 416, 0},
    };
    for (const Case& c : cases) {
        const std::string tag = UniqueToken("id=rc-ans");
        const std::string path = "/x/" + tag + c.target;
        MemoryFile file(2000000);
        CRangeConnection connection;
        ASSERT_TRUE(StartConnection(connection, file, Url("http", path), c.first, c.last, 2000000)) << c.name;
        ASSERT_TRUE(WaitEnded(connection)) << c.name;
        EXPECT_EQ(connection.GetState(), c.expectedState) << c.name;
        EXPECT_EQ(connection.IsRangeRefused(), c.refused) << c.name;
        EXPECT_EQ(connection.GetHttpStatus(), c.expectedHttp) << c.name;
        EXPECT_EQ(connection.GetSaved(), c.written) << c.name;
        EXPECT_TRUE(file.HoldsPattern(c.first, c.written)) << c.name;
        if (c.expectedState == ns_FYR::RANGE_DONE) {
            EXPECT_EQ(connection.GetRemaining(), 0) << c.name;
            const int code = connection.GetResultCode();
            EXPECT_TRUE(code == 0 || code == 23 || code == 42) << c.name << ": " << code;
        }
    }
}

TEST(RangeConnection, AnHttpErrorEndsFailedWithItsLogLine)
{
    testsupport::ScratchDir dir;
    dlprobe::CapturedLog log(dir);
    MemoryFile file(10000);
    CRangeConnection connection;
    ASSERT_TRUE(StartConnection(connection, file, Url("http", "/x/" + UniqueToken("id=rc-404") + ",status=404/bytes/10000"),
                                0, 9999, 10000));
    ASSERT_TRUE(WaitEnded(connection));
    EXPECT_EQ(connection.GetState(), ns_FYR::RANGE_FAILED);
    char line[64];
    snprintf(line, sizeof(line), "[WARN] easy=[%p], http code=[404].", static_cast<void*>(&connection));
    EXPECT_EQ(log.Count(line), 1u) << log.Text();
    EXPECT_EQ(file.Total(), 0);
}

TEST(RangeConnection, NoDataForMoreThanTenSecondsAfterDataEndsStalled)
{
    MemoryFile file(100000);
    CRangeConnection connection;
    // 1000 bytes, then nothing for 25 s.
    ASSERT_TRUE(StartConnection(connection, file, Url("http", "/x/" + UniqueToken("id=rc-stall") + "/dl/hang/1000/25/100000"),
                                0, 99999, 100000));
    ASSERT_TRUE(WaitEnded(connection));
    EXPECT_EQ(connection.GetState(), ns_FYR::RANGE_STALLED);
    EXPECT_EQ(connection.GetReceived(), 1000);
    // The buffered bytes reached the file when the connection ended.
    EXPECT_EQ(connection.GetSaved(), 1000);
    EXPECT_TRUE(file.HoldsPattern(0, 1000));
}

TEST(RangeConnection, CancelWritesTheBufferedBytesBeforeItEnds)
{
    MemoryFile file(100000);
    CRangeConnection connection;
    ASSERT_TRUE(StartConnection(connection, file, Url("http", "/x/" + UniqueToken("id=rc-cancel") + "/dl/hang/5000/20/100000"),
                                0, 99999, 100000));
    for (int i = 0; i < 400 && connection.GetReceived() < 5000; ++i) {
        Sleep(50);
    }
    ASSERT_EQ(connection.GetReceived(), 5000);
    EXPECT_EQ(connection.GetSaved(), 0); // still in the buffer
    ASSERT_TRUE(connection.Cancel());
    EXPECT_FALSE(connection.Cancel()); // a final state never changes
    ASSERT_TRUE(WaitEnded(connection));
    EXPECT_EQ(connection.GetState(), ns_FYR::RANGE_CANCELLED);
    EXPECT_EQ(connection.GetSaved(), 5000);
    EXPECT_TRUE(file.HoldsPattern(0, 5000));
}

// The chosen address must carry the request on the URL's own port too, and
// on https the certificate is still checked against the host's name.
TEST(RangeConnection, PinsTheHostToTheAddressOnTheUrlsOwnPort)
{
    struct Case {
        const char* listener;
        const char* address;
    } cases[] = {
        {"http2", "127.0.0.2"}, // localhost alone would reach 127.0.0.1, where this port is not served
        {"https", "127.0.0.1"},
    };
    for (const Case& c : cases) {
        const std::string tag = UniqueToken("id=rc-pin");
        MemoryFile file(5000);
        CRangeConnection connection;
        const std::string url = (std::string(c.listener) == "https" ? "https" : "http") + std::string("://localhost:") +
                                std::to_string(RangeServer().Port(c.listener)) + "/x/" + tag + "/bytes/5000";
        ASSERT_TRUE(StartConnection(connection, file, url, 0, 4999, 5000, c.address));
        ASSERT_TRUE(WaitEnded(connection));
        EXPECT_EQ(connection.GetState(), ns_FYR::RANGE_DONE) << c.listener;
        EXPECT_TRUE(file.HoldsPattern(0, 5000)) << c.listener;
        EXPECT_EQ(RangeServer().Journal(tag, c.listener).size(), 1u) << c.listener;
    }
}

// The write that holds a range's last bytes ends it: when the file refuses
// that write the range is not complete, and the connection must say so. It
// keeps only what reached the file as saved and received, so that its
// remainder is fetched again from there.
TEST(RangeConnection, AFailedWriteOfTheLastBytesEndsFailed)
{
    struct Case {
        const char* name;
        int64_t last; // of the range from 0
        bool earlierWrites;
    } cases[] = {
        // Less than one buffer: the only write is the one at the end.
        {"the range in one buffer", 99999, false},
        {"buffers written before the last one", 899999, true},
    };
    for (const Case& c : cases) {
        RefusingFile file(1000000, c.last); // a write that holds the last byte is refused
        CRangeConnection connection;
        ASSERT_TRUE(StartConnection(connection, file, Url("http", "/x/" + UniqueToken("id=rc-wfail") + "/bytes/1000000"),
                                    0, c.last, 1000000))
            << c.name;
        ASSERT_TRUE(WaitEnded(connection)) << c.name;
        EXPECT_EQ(connection.GetState(), ns_FYR::RANGE_FAILED) << c.name;
        const int64_t saved = connection.GetSaved();
        EXPECT_EQ(saved > 0, c.earlierWrites) << c.name << ": saved " << saved;
        EXPECT_LE(saved, c.last) << c.name;
        EXPECT_EQ(connection.GetReceived(), saved) << c.name;
        EXPECT_EQ(connection.GetRemaining(), c.last + 1 - saved) << c.name;
        EXPECT_TRUE(file.HoldsPattern(0, saved)) << c.name;
    }
}

namespace {

// The downloader, refusing once the write that holds a given byte.
class RefusingOnceDownloader : public dlprobe::ProbeDownloader {
public:
    RefusingOnceDownloader(ns_FYR::IObserver* observer, int64_t byte) : ProbeDownloader(observer), m_byte(byte) {}

    int64_t Write(int64_t offset, int64_t length, const void* data) override
    {
        if (offset <= m_byte && m_byte < offset + length && !m_refused.exchange(true)) {
            return 0;
        }
        return CMultiDownloader::Write(offset, length, data);
    }

private:
    int64_t m_byte;
    std::atomic<bool> m_refused{false};
};

} // namespace

TEST(RangeConnection, AFailedLastWriteIsFetchedAgainFromTheFirstUnsavedByte)
{
    const int64_t total = 1000000;
    testsupport::ScratchDir dir;
    dlprobe::FakeMachine machine;
    dlprobe::RecordingObserver observer;
    RefusingOnceDownloader downloader(&observer, total - 1);
    downloader.m_url = Url("http", "/x/" + UniqueToken("id=rc-refetch") + "/bytes/1000000");
    downloader.m_totalSize = total;
    downloader.m_tempPath = dir.File(L"package.bin.~P2S");
    bool resumed = true;
    ASSERT_TRUE(downloader.PrepareTempFile(&resumed));
    ASSERT_TRUE(downloader.StartRange(0, total - 1, 524288, downloader.m_tempPath, ""));
    CRangeConnection* first = downloader.m_connections[0].get();
    ASSERT_TRUE(WaitEnded(*first));
    ASSERT_EQ(first->GetState(), ns_FYR::RANGE_FAILED);
    const int64_t saved = first->GetSaved();
    ASSERT_LT(saved, total);

    first->SetHandled(true);
    EXPECT_TRUE(downloader.HandleEndedConnection(first, true));
    ASSERT_EQ(downloader.m_connections.size(), 2u);
    CRangeConnection* again = downloader.m_connections[1].get();
    EXPECT_EQ(again->GetFirst(), saved);
    EXPECT_EQ(again->GetLast(), total - 1);
    ASSERT_TRUE(WaitEnded(*again));
    EXPECT_EQ(again->GetState(), ns_FYR::RANGE_DONE);
    // Every byte counted once, though the first connection had taken them all.
    EXPECT_EQ(downloader.GetDownloadedBytes(), total);
    EXPECT_TRUE(downloader.CollectMissingRanges().empty());
    downloader.CloseTempFile();
    const std::string data = testsupport::ReadFileBytes(downloader.m_tempPath);
    ASSERT_EQ(static_cast<int64_t>(data.size()), total);
    for (int64_t i = 0; i < total; ++i) {
        ASSERT_EQ(data[static_cast<size_t>(i)], PatternByte(i)) << "byte " << i;
    }
}

// Splitting a running range lowers its end while bytes beyond the new end may
// already sit in the connection's buffer or arrive in a block measured against
// the old end. From the moment the end is lowered, nothing past it reaches the
// file and the received count stays within the range.
TEST(RangeConnection, ALoweredEndStopsTheWritesThere)
{
    struct Case {
        const char* name;
        int64_t receivedFirst; // before the end is lowered
        int64_t newLast;
    } cases[] = {
        {"lowered below the bytes already buffered", 600000, 299999},
        {"lowered ahead of the bytes received", 300000, 1499999},
    };
    for (const Case& c : cases) {
        const int64_t total = 4000000;
        MemoryFile file(static_cast<size_t>(total));
        CRangeConnection connection;
        // The server pauses the body at receivedFirst until the pause is
        // lifted: the end is lowered with exactly those bytes taken, however
        // busy the machine, and the rest arrives after it. A buffer larger
        // than the file: nothing is written before the end.
        const std::string pause = UniqueToken("rc-split");
        ASSERT_TRUE(RangeServer().PauseAt(pause, c.receivedFirst)) << c.name;
        ASSERT_TRUE(StartConnection(connection, file,
                                    Url("http", "/x/id=" + pause + ",pause=" + pause + "/bytes/" + std::to_string(total)),
                                    0, total - 1, total, std::string(), CRangeConnection::kDefaultBufferSize))
            << c.name;
        ASSERT_TRUE(WaitReceived(connection, c.receivedFirst)) << c.name;
        ASSERT_EQ(connection.GetReceived(), c.receivedFirst) << c.name;
        connection.SetLast(c.newLast);
        EXPECT_LE(connection.GetReceived(), c.newLast + 1) << c.name;
        ASSERT_TRUE(RangeServer().LiftPause(pause)) << c.name;
        ASSERT_TRUE(WaitEnded(connection)) << c.name;
        EXPECT_EQ(connection.GetState(), ns_FYR::RANGE_DONE) << c.name;
        EXPECT_EQ(connection.GetSaved(), c.newLast + 1) << c.name;
        EXPECT_EQ(connection.GetReceived(), c.newLast + 1) << c.name;
        EXPECT_EQ(connection.GetRemaining(), 0) << c.name;
        EXPECT_TRUE(file.HoldsPattern(0, c.newLast + 1)) << c.name;
    }
}
