// The temporary file and its resume trailer: pre-sizing and its failures,
// reading and rejecting trailers, a cancelled download recorded and resumed
// to a byte-exact file against the local test server, the periodic writer,
// and processes killed while they write trailers, at random moments and
// inside a rewrite held at each of its moments, growing and shrinking.
#include "tests/download/downloader_probe.h"

#include "foundation/system/download_error_code.h"
#include "tests/support/local_server.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

using dlprobe::ProbeDownloader;
using dlprobe::RecordingObserver;
using ns_FYR::CMultiDownloader;
using testsupport::LocalServer;
using testsupport::ReadFileBytes;
using testsupport::ScratchDir;
using testsupport::UniqueToken;
using testsupport::WaitUntil;
using testsupport::WriteFileBytes;

namespace {

using Ranges = std::map<int64_t, int64_t>;

constexpr int64_t kMiB = 1048576;

// The downloader with the members the file tests set or read.
class FileDownloader : public ProbeDownloader {
public:
    explicit FileDownloader(ns_FYR::IObserver* observer) : ProbeDownloader(observer) {}
    using CMultiDownloader::m_lastTrailerWrite;
    using CMultiDownloader::m_resumedBytes;
    using CMultiDownloader::m_connectionMutex;
};

// The server's pattern files: byte i is i % 251.
std::string Pattern(int64_t first, int64_t count)
{
    std::string bytes(static_cast<size_t>(count), '\0');
    for (int64_t i = 0; i < count; ++i) {
        bytes[static_cast<size_t>(i)] = static_cast<char>((first + i) % 251);
    }
    return bytes;
}

std::string PatternUrl(const std::string& faults, int64_t size)
{
    const std::wstring url = LocalServer::Get().Url("http", "/x/" + UniqueToken("id=tf") + faults + "/bytes/" +
                                                                std::to_string(size));
    return std::string(url.begin(), url.end());
}

std::string Int64Bytes(int64_t value)
{
    return std::string(reinterpret_cast<const char*>(&value), sizeof(value));
}

std::string Trailer(const std::vector<std::pair<int64_t, int64_t>>& pairs, int64_t count)
{
    std::string bytes;
    for (const auto& pair : pairs) {
        bytes += Int64Bytes(pair.first) + Int64Bytes(pair.second);
    }
    return bytes + Int64Bytes(count);
}

int64_t FileSize(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
        return -1;
    }
    return (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

::testing::AssertionResult WaitConnectionsEnded(FileDownloader& downloader)
{
    const bool ended = WaitUntil(
        [&] {
            for (const auto& connection : downloader.m_connections) {
                if (!connection->HasEnded() && connection->GetState() != ns_FYR::RANGE_IDLE) {
                    return false;
                }
            }
            return true;
        },
        120000);
    if (!ended) {
        return ::testing::AssertionFailure() << "the connections did not end within 120 s";
    }
    return ::testing::AssertionSuccess();
}

// Every byte outside the missing ranges holds the pattern.
::testing::AssertionResult HeldBytesMatch(const std::string& data, int64_t total, const Ranges& missing)
{
    int64_t at = 0;
    auto check = [&](int64_t from, int64_t to) -> bool {
        for (int64_t i = from; i < to; ++i) {
            if (data[static_cast<size_t>(i)] != static_cast<char>(i % 251)) {
                at = i;
                return false;
            }
        }
        return true;
    };
    int64_t next = 0;
    for (const auto& range : missing) {
        if (!check(next, range.first)) {
            return ::testing::AssertionFailure() << "byte " << at << " is recorded as held but is wrong";
        }
        next = range.second + 1;
    }
    if (!check(next, total)) {
        return ::testing::AssertionFailure() << "byte " << at << " is recorded as held but is wrong";
    }
    return ::testing::AssertionSuccess();
}

// A downloader of one URL into the scratch folder's temporary file.
struct FileFixture {
    ScratchDir dir;
    RecordingObserver observer;
    FileDownloader downloader{&observer};

    FileFixture(const std::string& url, int64_t total)
    {
        Configure(downloader, url, total);
    }

    void Configure(FileDownloader& target, const std::string& url, int64_t total)
    {
        target.m_url = url;
        target.m_totalSize = total;
        target.m_tempPath = dir.File(L"package.bin.~P2S");
    }
};

// A second run over the same temporary file, fetching at full speed, to the end.
::testing::AssertionResult ResumeToTheEnd(FileFixture& fixture, int64_t total, const Ranges& recorded)
{
    RecordingObserver observer;
    FileDownloader second(&observer);
    fixture.Configure(second, PatternUrl("", total), total);
    second.m_connectionCount = 2;
    second.m_bufferSize = static_cast<int>(kMiB);
    bool resumed = false;
    if (!second.PrepareTempFile(&resumed) || !resumed) {
        return ::testing::AssertionFailure() << "the trailer was not used";
    }
    Ranges started;
    int64_t remaining = 0;
    for (const auto& connection : second.m_connections) {
        started[connection->GetFirst()] = connection->GetLast();
        remaining += connection->GetLast() - connection->GetFirst() + 1;
    }
    if (started != recorded) {
        return ::testing::AssertionFailure() << "the connections are not the recorded ranges";
    }
    if (second.m_resumedBytes.load() != total - remaining) {
        return ::testing::AssertionFailure() << "resumed " << second.m_resumedBytes.load() << ", expected "
                                             << total - remaining;
    }
    if (!WaitConnectionsEnded(second)) {
        return ::testing::AssertionFailure() << "the connections did not end";
    }
    for (const auto& connection : second.m_connections) {
        if (connection->GetState() != ns_FYR::RANGE_DONE) {
            return ::testing::AssertionFailure() << "a connection ended in state " << connection->GetState();
        }
    }
    second.CloseTempFile();
    if (!second.CutResumeTrailer(second.m_tempPath)) {
        return ::testing::AssertionFailure() << "the trailer was not cut";
    }
    const std::string data = ReadFileBytes(second.m_tempPath);
    if (static_cast<int64_t>(data.size()) != total) {
        return ::testing::AssertionFailure() << "the file holds " << data.size() << " bytes";
    }
    return HeldBytesMatch(data, total, Ranges());
}

} // namespace

TEST(CreatePresizedFileTest, CreatesTheFileAtItsSizeAndReportsWhatFailed)
{
    ScratchDir dir;
    int error = -1;
    // Missing folders are created, an existing file is replaced.
    const std::wstring path = dir.File(L"a\\b\\package.bin.~P2S");
    ASSERT_EQ(CMultiDownloader::CreatePresizedFile(path, &error, 12345), 0);
    EXPECT_EQ(FileSize(path), 12345);
    ASSERT_EQ(CMultiDownloader::CreatePresizedFile(path, &error, 100), 0);
    EXPECT_EQ(ReadFileBytes(path), std::string(100, '\0'));

    EXPECT_EQ(CMultiDownloader::CreatePresizedFile(L"", &error, 100), 3);
    // A size no disk holds fails and leaves no file behind. (Windows refuses
    // the end of file, 2; under Wine the files are sparse and only the move
    // beyond the largest file size fails, 1.)
    const std::wstring huge = dir.File(L"huge.~P2S");
    const int hugeResult = CMultiDownloader::CreatePresizedFile(huge, &error, int64_t(1) << 62);
    EXPECT_TRUE(hugeResult == 1 || hugeResult == 2) << hugeResult;
    EXPECT_EQ(GetFileAttributesW(huge.c_str()), INVALID_FILE_ATTRIBUTES);
    // A folder of that name cannot become a file.
    CreateDirectoryW(dir.File(L"taken").c_str(), nullptr);
    EXPECT_EQ(CMultiDownloader::CreatePresizedFile(dir.File(L"taken"), &error, 100), 1);
    EXPECT_NE(error, 0);
}

TEST(CreateTempFileTest, AFailureSetsTheStatusAndReportsTheOperation)
{
    // (A full disk, status 10, cannot be brought about under Wine: see above.)
    ScratchDir dir;
    CreateDirectoryW(dir.File(L"taken").c_str(), nullptr);
    RecordingObserver observer;
    FileDownloader downloader(&observer);
    EXPECT_FALSE(downloader.CreateTempFile(dir.File(L"taken"), 100));
    EXPECT_EQ(downloader.m_status.load(), DOWNLOAD_FILE_OPERATION_FAILED);
    const auto events = observer.OfType(ns_FYR::TASK_EVT_PKG_OPT_FAILED);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].value1, ns_FYR::PKG_OPT_CREATE_TEMP);

    ASSERT_TRUE(downloader.CreateTempFile(dir.File(L"p.~P2S"), 1000));
    EXPECT_NE(GetFileAttributesW(dir.File(L"p.~P2S").c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
    // Nothing can be written while the file is closed; the caller learns it.
    EXPECT_EQ(downloader.Write(0, 4, "data"), 0);
}

// A write reaches the system in pieces cut at the file's 256 KiB block edges:
// whatever edges it starts, ends or crosses at, each of its bytes lands at
// its own offset, the bytes beside it keep theirs and the file does not grow.
TEST(WriteAtTest, EveryByteLandsAtItsOffsetAcrossBlockEdges)
{
    constexpr int64_t kBlock = 262144;
    const int64_t total = 8 * kBlock;
    struct Case {
        int64_t offset;
        int64_t length;
    };
    const std::vector<Case> cases = {
        {0, 1},                             // the first byte
        {kBlock - 1, 2},                    // one byte on each side of an edge
        {2 * kBlock, kBlock},               // one whole block
        {3 * kBlock + 100, 3 * kBlock + 5}, // from inside a block over three edges into another
        {total - 7, 7},                     // the file's last bytes
        {7 * kBlock, 0},                    // nothing
    };
    ScratchDir dir;
    RecordingObserver observer;
    FileDownloader downloader(&observer);
    downloader.m_totalSize = total;
    const std::wstring path = dir.File(L"p.~P2S");
    ASSERT_TRUE(downloader.CreateTempFile(path, total));
    ASSERT_TRUE(downloader.OpenTempFile(path));
    // A background that no stray byte matches.
    std::string expected(static_cast<size_t>(total), '\xEE');
    ASSERT_TRUE(downloader.WriteAt(0, total, expected.data(), false));

    for (size_t k = 0; k < cases.size(); ++k) {
        // Each write its own bytes, so that one landing in another's place shows.
        std::string bytes(static_cast<size_t>(cases[k].length), '\0');
        for (size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<char>((k * 37 + i) % 251 + 1);
        }
        EXPECT_TRUE(downloader.WriteAt(cases[k].offset, cases[k].length, bytes.data(), false)) << "write " << k;
        expected.replace(static_cast<size_t>(cases[k].offset), bytes.size(), bytes);
    }
    downloader.CloseTempFile();
    const std::string data = ReadFileBytes(path);
    ASSERT_EQ(static_cast<int64_t>(data.size()), total);
    for (size_t i = 0; i < data.size(); ++i) {
        ASSERT_EQ(data[i], expected[i]) << "byte " << i;
    }
}

TEST(ReadResumeTrailerTest, AcceptsOnlyATrailerThatFitsTheFile)
{
    const int64_t total = 1000;
    const std::string data = Pattern(0, total);
    const std::string good = Trailer({{500, 999}, {10, 19}}, 2);
    struct Case {
        const char* name;
        std::string tail; // behind the data
        bool accepted;
    } cases[] = {
        {"two pairs", good, true},
        {"no trailer", "", false},
        {"count 0", Trailer({}, 0), false},
        {"count below 0", Trailer({{10, 19}}, -1), false},
        {"count above the pairs present", Trailer({{10, 19}, {30, 39}}, 3), false},
        {"count below the pairs present", Trailer({{10, 19}, {30, 39}}, 1), false},
        {"cut short by a kill", good.substr(0, good.size() - 1), false},
        {"grown but not yet counted", Trailer({{10, 19}, {30, 39}}, 0), false},
        {"first after last", Trailer({{20, 19}}, 1), false},
        {"last beyond the file", Trailer({{990, 1000}}, 1), false},
        {"pairs summing beyond the file", Trailer({{0, 999}, {0, 999}}, 2), false},
        // Pairs are read from the end: an overlap is found against the range
        // after it or the one before it, whichever was read first.
        {"overlapping pairs", Trailer({{0, 99}, {50, 149}}, 2), false},
        {"overlapping pairs in the other order", Trailer({{50, 149}, {0, 99}}, 2), false},
        {"a pair inside another", Trailer({{100, 199}, {120, 129}}, 2), false},
        {"a pair around another", Trailer({{120, 129}, {100, 199}}, 2), false},
        {"pairs sharing one byte", Trailer({{0, 99}, {99, 149}}, 2), false},
        // A trailer kept at its length: adjacent pieces, in any order, read
        // as the ranges they were cut from.
        {"adjacent pieces", Trailer({{750, 999}, {10, 14}, {500, 749}, {15, 19}}, 4), true},
        {"pieces of one byte", Trailer({{500, 999}, {10, 10}, {11, 11}, {12, 19}}, 4), true},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        const std::wstring path = dir.File(L"p.~P2S");
        ASSERT_TRUE(WriteFileBytes(path, data + c.tail));
        RecordingObserver observer;
        FileDownloader downloader(&observer);
        Ranges ranges;
        EXPECT_EQ(downloader.ReadResumeTrailer(path, total, &ranges), c.accepted) << c.name;
        if (c.accepted) {
            EXPECT_EQ(ranges, (Ranges{{10, 19}, {500, 999}})) << c.name;
        }
    }

    // A trailer that does not fit is ignored: the attempt starts a fresh file.
    FileFixture fixture(PatternUrl("", total), total);
    ASSERT_TRUE(WriteFileBytes(fixture.downloader.m_tempPath, data + Trailer({{0, 999}, {0, 999}}, 2)));
    bool resumed = true;
    ASSERT_TRUE(fixture.downloader.PrepareTempFile(&resumed));
    EXPECT_FALSE(resumed);
    EXPECT_TRUE(fixture.downloader.m_connections.empty());
    fixture.downloader.CloseTempFile();
    EXPECT_EQ(ReadFileBytes(fixture.downloader.m_tempPath), std::string(total, '\0'));
}

// While a download runs the file keeps its length: a trailer with more
// ranges than the one in the file lengthens it, one with fewer is cut into as
// many pieces, adjacent, which read back as the ranges written. With fewer
// bytes missing than pieces, held bytes beside them are named too (fetched
// again); a missing byte is never left out.
TEST(WriteResumeTrailerTest, ANewTrailerReplacesTheOldOneAndTheFileKeepsItsLength)
{
    const int64_t total = 1000;
    FileFixture fixture(PatternUrl("", total), total);
    FileDownloader& downloader = fixture.downloader;
    ASSERT_TRUE(downloader.CreateTempFile(downloader.m_tempPath, total));
    ASSERT_TRUE(downloader.OpenTempFile(downloader.m_tempPath));
    struct Write {
        Ranges missing;
        int64_t pairs; // in the file afterwards
        Ranges read;
    } writes[] = {
        {{{0, 9}, {20, 29}, {40, 49}}, 3, {{0, 9}, {20, 29}, {40, 49}}},
        {{{40, 49}}, 3, {{40, 49}}},
        {{{0, 9}, {20, 29}, {40, 49}, {990, 999}}, 4, {{0, 9}, {20, 29}, {40, 49}, {990, 999}}},
        {{{20, 29}, {990, 999}}, 4, {{20, 29}, {990, 999}}},
        // Three bytes for four pieces: the byte above the last range is named
        // as well.
        {{{500, 501}, {600, 600}}, 4, {{500, 501}, {600, 601}}},
        // Nothing above the last byte: the bytes below the range instead.
        {{{998, 999}}, 4, {{996, 999}}},
        {{{0, 0}}, 4, {{0, 3}}},
        // Several ranges shrinking to the end of the file: each one grows
        // down to the byte above the range before it, never into it, and
        // the first one takes what is still needed.
        {{{984, 984}, {986, 986}, {988, 988}, {990, 990}, {992, 992}, {994, 994}, {996, 996}, {998, 998}},
         8,
         {{984, 984}, {986, 986}, {988, 988}, {990, 990}, {992, 992}, {994, 994}, {996, 996}, {998, 998}}},
        {{{993, 993}, {995, 995}, {997, 997}, {999, 999}}, 8, {{992, 999}}},
        {{{995, 996}, {998, 999}}, 8, {{992, 999}}},
        {{{990, 991}, {998, 999}}, 8, {{990, 991}, {994, 999}}},
    };
    for (const Write& write : writes) {
        downloader.m_pending.assign(write.missing.begin(), write.missing.end());
        ASSERT_TRUE(downloader.WriteResumeTrailer());
        EXPECT_EQ(FileSize(downloader.m_tempPath), total + 16 * write.pairs + 8);
        Ranges read;
        ASSERT_TRUE(downloader.ReadResumeTrailer(downloader.m_tempPath, total, &read));
        EXPECT_EQ(read, write.read);
    }
    // Adjacent and overlapping ranges are recorded once.
    downloader.m_pending.assign({{0, 9}, {10, 19}, {15, 29}});
    ASSERT_TRUE(downloader.WriteResumeTrailer());
    Ranges read;
    ASSERT_TRUE(downloader.ReadResumeTrailer(downloader.m_tempPath, total, &read));
    EXPECT_EQ(read, (Ranges{{0, 29}}));
    downloader.CloseTempFile();

    // The end of the download takes the trailer, whatever its length.
    EXPECT_TRUE(downloader.CutResumeTrailer(downloader.m_tempPath));
    EXPECT_EQ(FileSize(downloader.m_tempPath), total);
}

namespace {

// What the file held at one flush of a trailer write: its length and every
// byte behind the data.
struct FlushView {
    int64_t size = -1;
    std::string tail;
};

// The downloader, looking at its file at every flush of a trailer write, and
// failing the flush numbered failAt (from 1) when it is set.
class FlushWatcher : public FileDownloader {
public:
    explicit FlushWatcher(ns_FYR::IObserver* observer) : FileDownloader(observer) {}
    ~FlushWatcher() override { WaitForTrailerWriter(); }

    std::vector<FlushView> views;
    int failAt = 0;

protected:
    bool FlushTempFile(HANDLE file) override
    {
        FlushView view;
        const std::string data = ReadFileBytes(m_tempPath);
        view.size = static_cast<int64_t>(data.size());
        if (view.size > m_totalSize.load()) {
            view.tail = data.substr(static_cast<size_t>(m_totalSize.load()));
        }
        views.push_back(view);
        if (static_cast<int>(views.size()) == failAt) {
            return false;
        }
        return FileDownloader::FlushTempFile(file);
    }
};

} // namespace

// The old trailer stays whole in the file until the new one is written whole:
// at the first flush, which puts every byte the new trailer leaves out on the
// disk, the file still ends in the old trailer; at the second the new one
// has taken its place in one write, as long as the old one or longer (fewer
// ranges are written as as many pieces as before, and nothing is cut).
// A first flush that fails leaves the old trailer, which is still true.
TEST(WriteResumeTrailerTest, KeepsTheOldTrailerUntilTheNewOneIsWrittenWhole)
{
    const int64_t total = 1000;
    using Pairs = std::vector<std::pair<int64_t, int64_t>>;
    const Pairs before = {{0, 9}, {20, 29}, {40, 49}};
    const Pairs shorter = {{45, 49}};
    const Pairs shorterPieces = {{45, 46}, {47, 48}, {49, 49}};
    const Pairs asLong = {{5, 9}, {25, 29}, {45, 49}};
    const Pairs longer = {{5, 6}, {8, 9}, {25, 29}, {40, 41}, {45, 49}};
    struct Case {
        const char* name;
        Pairs after;
        Pairs written; // the pairs in the file afterwards
        bool periodic; // the writer beside the download thread
        int failAt;
    } cases[] = {
        {"shorter, on the download thread", shorter, shorterPieces, false, 0},
        {"as long, on the download thread", asLong, asLong, false, 0},
        {"longer, on the download thread", longer, longer, false, 0},
        {"shorter, periodic", shorter, shorterPieces, true, 0},
        {"longer, periodic", longer, longer, true, 0},
        {"first flush fails", asLong, asLong, false, 1},
        {"periodic, first flush fails", longer, longer, true, 1},
        {"second flush fails", shorter, shorterPieces, false, 2},
    };
    const std::string old = Trailer(before, 3);
    for (const Case& c : cases) {
        ScratchDir dir;
        RecordingObserver observer;
        FlushWatcher downloader(&observer);
        downloader.m_url = PatternUrl("", total);
        downloader.m_totalSize = total;
        downloader.m_tempPath = dir.File(L"p.~P2S");
        ASSERT_TRUE(WriteFileBytes(downloader.m_tempPath, Pattern(0, total) + old)) << c.name;
        ASSERT_TRUE(downloader.OpenTempFile(downloader.m_tempPath)) << c.name;
        downloader.failAt = c.failAt;
        downloader.m_pending.assign(c.after.begin(), c.after.end());
        if (c.periodic) {
            downloader.m_resumedBytes = CMultiDownloader::kTrailerInterval;
            downloader.ReportProgress();
            downloader.WaitForTrailerWriter();
        } else {
            EXPECT_EQ(downloader.WriteResumeTrailer(), c.failAt == 0) << c.name;
        }
        downloader.CloseTempFile();

        const std::string replaced = Trailer(c.written, static_cast<int64_t>(c.written.size()));
        ASSERT_EQ(downloader.views.size(), c.failAt == 1 ? 1u : 2u) << c.name;
        EXPECT_EQ(downloader.views[0].size, total + static_cast<int64_t>(old.size())) << c.name;
        EXPECT_EQ(downloader.views[0].tail, old) << c.name;
        if (c.failAt != 1) {
            EXPECT_EQ(downloader.views[1].size, total + static_cast<int64_t>(replaced.size())) << c.name;
            EXPECT_EQ(downloader.views[1].tail, replaced) << c.name;
        }
        Ranges read;
        ASSERT_TRUE(downloader.ReadResumeTrailer(downloader.m_tempPath, total, &read)) << c.name;
        const auto& expected = c.failAt == 1 ? before : c.after;
        EXPECT_EQ(read, Ranges(expected.begin(), expected.end())) << c.name;
        EXPECT_EQ(ReadFileBytes(downloader.m_tempPath).substr(0, static_cast<size_t>(total)), Pattern(0, total))
            << c.name;
    }
}

// Offsets and trailer values past 4 GiB, in a sparse file of 5 GiB: a write
// lands at its own offset, a trailer naming such ranges reads back as
// written, and cutting it leaves the file at its total size.
TEST(WriteResumeTrailerTest, WritesAndTrailersBeyondFourGiB)
{
    const int64_t fourGiB = int64_t(1) << 32;
    const int64_t total = 5 * (int64_t(1) << 30) + 3;
    FileFixture fixture(PatternUrl("", 1000), total);
    FileDownloader& downloader = fixture.downloader;
    ASSERT_TRUE(downloader.CreateTempFile(downloader.m_tempPath, total));
    ASSERT_TRUE(downloader.OpenTempFile(downloader.m_tempPath));
    const std::vector<std::pair<int64_t, std::string>> writes = {
        {fourGiB - 3, "across 4 GiB"}, {fourGiB + 123456789, "beyond"}, {total - 20, "near the end"}};
    for (const auto& write : writes) {
        EXPECT_EQ(downloader.Write(write.first, static_cast<int64_t>(write.second.size()), write.second.data()),
                  static_cast<int64_t>(write.second.size()));
    }
    const Ranges missing = {{10, 19}, {fourGiB - 100, fourGiB + 100}, {total - 1000, total - 5}};
    downloader.m_pending.assign(missing.begin(), missing.end());
    ASSERT_TRUE(downloader.WriteResumeTrailer());
    downloader.CloseTempFile();

    EXPECT_EQ(FileSize(downloader.m_tempPath), total + 16 * 3 + 8);
    Ranges read;
    ASSERT_TRUE(downloader.ReadResumeTrailer(downloader.m_tempPath, total, &read));
    EXPECT_EQ(read, missing);
    {
        HANDLE file = CreateFileW(downloader.m_tempPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        for (const auto& write : writes) {
            std::string back(write.second.size() + 2, 'x');
            LARGE_INTEGER at;
            at.QuadPart = write.first - 1;
            DWORD got = 0;
            ASSERT_TRUE(SetFilePointerEx(file, at, nullptr, FILE_BEGIN));
            ASSERT_TRUE(ReadFile(file, &back[0], static_cast<DWORD>(back.size()), &got, nullptr));
            EXPECT_EQ(back.substr(0, got), std::string(1, '\0') + write.second + std::string(1, '\0'))
                << "at " << write.first;
        }
        CloseHandle(file);
    }
    EXPECT_TRUE(downloader.CutResumeTrailer(downloader.m_tempPath));
    EXPECT_EQ(FileSize(downloader.m_tempPath), total);
    EXPECT_TRUE(DeleteFileW(downloader.m_tempPath.c_str()));
}

// A split that picked its point from a stale remaining count lowers a range's
// end below bytes its connection already holds in its buffer. None of those
// bytes reach the file, and the trailer names every byte from the new end on
// as missing: no range in it is inverted, and every byte it leaves out is in
// the file.
TEST(ResumeTest, ARangeCutBelowItsBufferedBytesLeavesAnExactTrailer)
{
    const int64_t total = 8 * kMiB;
    // The server pauses the body at 1.5 MiB until the pause is lifted: the
    // connection has exactly that in its 5 MiB buffer when its end is
    // lowered, however busy the machine.
    const std::string pause = UniqueToken("tf-cut");
    ASSERT_TRUE(LocalServer::Get().PauseAt(pause, 3 * kMiB / 2));
    FileFixture fixture(PatternUrl(",pause=" + pause, total), total);
    FileDownloader& downloader = fixture.downloader;
    downloader.m_connectionCount = 2;
    bool resumed = true;
    ASSERT_TRUE(downloader.PrepareTempFile(&resumed));
    ASSERT_TRUE(downloader.StartRange(0, total - 1, 5 * static_cast<int>(kMiB), downloader.m_tempPath, ""));
    ns_FYR::CRangeConnection* connection = downloader.m_connections[0].get();
    ASSERT_TRUE(WaitUntil([&] { return connection->GetReceived() >= 3 * kMiB / 2; }, 120000))
        << "the connection did not receive 1.5 MiB";
    ASSERT_EQ(connection->GetReceived(), 3 * kMiB / 2);
    ASSERT_EQ(connection->GetSaved(), 0);
    {
        // The split-off range, recorded as not yet started.
        std::lock_guard<std::mutex> lock(downloader.m_connectionMutex);
        downloader.m_pending.assign({{kMiB, total - 1}});
    }
    connection->SetLast(kMiB - 1);
    ASSERT_TRUE(LocalServer::Get().LiftPause(pause));
    ASSERT_TRUE(WaitConnectionsEnded(downloader));
    EXPECT_EQ(connection->GetState(), ns_FYR::RANGE_DONE);
    EXPECT_EQ(connection->GetSaved(), kMiB);
    ASSERT_TRUE(downloader.WriteResumeTrailer());
    downloader.CloseTempFile();

    Ranges recorded;
    ASSERT_TRUE(downloader.ReadResumeTrailer(downloader.m_tempPath, total, &recorded));
    EXPECT_EQ(recorded, (Ranges{{kMiB, total - 1}}));
    const std::string data = ReadFileBytes(downloader.m_tempPath);
    EXPECT_TRUE(HeldBytesMatch(data, total, recorded));
    const size_t written = data.find_first_not_of('\0', static_cast<size_t>(kMiB));
    EXPECT_GE(written, static_cast<size_t>(2 * kMiB)) << "bytes beyond the lowered end were written, from " << written;
}

// Two running connections of a 100 MiB file, cancelled: the trailer holds
// exactly their two remainders, and a later run fetches just those.
TEST(ResumeTest, ACancelledDownloadResumesWithItsTwoRunningRanges)
{
    const int64_t total = 100 * kMiB;
    FileFixture fixture(PatternUrl(",rate=3000000", total), total);
    FileDownloader& downloader = fixture.downloader;
    downloader.m_connectionCount = 2;
    downloader.m_bufferSize = static_cast<int>(kMiB);
    bool resumed = true;
    ASSERT_TRUE(downloader.PrepareTempFile(&resumed));
    ASSERT_FALSE(resumed);
    ASSERT_TRUE(downloader.StartRange(0, total / 2 - 1, downloader.m_bufferSize, downloader.m_tempPath, ""));
    ASSERT_TRUE(downloader.StartRange(total / 2, total - 1, downloader.m_bufferSize, downloader.m_tempPath, ""));
    ASSERT_TRUE(WaitUntil(
        [&] { return downloader.m_connections[0]->GetSaved() > 0 && downloader.m_connections[1]->GetSaved() > 0; },
        120000))
        << "the two connections did not both save bytes";
    ASSERT_TRUE(downloader.Cancel());
    ASSERT_TRUE(WaitConnectionsEnded(downloader));
    ASSERT_TRUE(downloader.WriteResumeTrailer());
    downloader.CloseTempFile();

    EXPECT_EQ(FileSize(downloader.m_tempPath), total + 40);
    Ranges recorded;
    ASSERT_TRUE(downloader.ReadResumeTrailer(downloader.m_tempPath, total, &recorded));
    const Ranges expected = {{downloader.m_connections[0]->GetSaved(), total / 2 - 1},
                             {total / 2 + downloader.m_connections[1]->GetSaved(), total - 1}};
    EXPECT_EQ(recorded, expected);
    EXPECT_TRUE(HeldBytesMatch(ReadFileBytes(downloader.m_tempPath), total, recorded));

    EXPECT_TRUE(ResumeToTheEnd(fixture, total, recorded));
}

// Every byte not in the file is recorded, whoever owned it: a running
// connection's remainder, a failed connection's range and the pending
// segments. The resumed file is byte-exact without any MD5 to catch a hole.
// A file killed before its connections had saved much records the whole file
// as one range: the resume spreads the recorded ranges over the attempt's
// connections, in pieces of at least 1 MiB, as long as there are fewer ranges
// than connections.
TEST(ResumeTest, FewRecordedRangesAreSpreadOverTheConnections)
{
    const int64_t total = 8 * kMiB;
    struct Case {
        Ranges recorded;
        int connections;
        Ranges started;
    };
    const std::vector<Case> cases = {
        {{{0, total - 1}}, 4, {{0, 2 * kMiB - 1}, {2 * kMiB, 4 * kMiB - 1}, {4 * kMiB, 6 * kMiB - 1}, {6 * kMiB, total - 1}}},
        {{{0, total - 1}},
         24,
         {{0, kMiB - 1}, {kMiB, 2 * kMiB - 1}, {2 * kMiB, 3 * kMiB - 1}, {3 * kMiB, 4 * kMiB - 1}, {4 * kMiB, 5 * kMiB - 1},
          {5 * kMiB, 6 * kMiB - 1}, {6 * kMiB, 7 * kMiB - 1}, {7 * kMiB, total - 1}}},
        {{{0, kMiB - 1}, {2 * kMiB, total - 1}},
         4,
         {{0, kMiB - 1}, {2 * kMiB, 4 * kMiB - 1}, {4 * kMiB, 6 * kMiB - 1}, {6 * kMiB, total - 1}}},
        {{{100, 2 * kMiB}, {3 * kMiB, 5 * kMiB - 1}}, 2, {{100, 2 * kMiB}, {3 * kMiB, 5 * kMiB - 1}}},
        {{{5 * kMiB, 5 * kMiB + 999}}, 24, {{5 * kMiB, 5 * kMiB + 999}}},
    };
    for (const Case& c : cases) {
        FileFixture fixture(PatternUrl(",rate=1000000", total), total);
        FileDownloader& downloader = fixture.downloader;
        downloader.m_connectionCount = c.connections;
        downloader.m_bufferSize = static_cast<int>(kMiB);
        std::vector<std::pair<int64_t, int64_t>> pairs(c.recorded.begin(), c.recorded.end());
        WriteFileBytes(downloader.m_tempPath,
                       std::string(static_cast<size_t>(total), '\0') +
                           Trailer(pairs, static_cast<int64_t>(pairs.size())));
        bool resumed = false;
        ASSERT_TRUE(downloader.PrepareTempFile(&resumed));
        EXPECT_TRUE(resumed);
        Ranges started;
        int64_t missing = 0;
        for (const auto& connection : downloader.m_connections) {
            EXPECT_EQ(started.count(connection->GetFirst()), 0u);
            started[connection->GetFirst()] = connection->GetLast();
            missing += connection->GetLast() - connection->GetFirst() + 1;
        }
        EXPECT_EQ(started, c.started) << c.connections << " connections";
        EXPECT_EQ(downloader.m_resumedBytes.load(), total - missing);
        downloader.Cancel();
        EXPECT_TRUE(WaitConnectionsEnded(downloader));
        downloader.CloseTempFile();
    }
}

TEST(ResumeTest, FailedConnectionsAndPendingSegmentsStayOnRecord)
{
    const int64_t total = 8 * kMiB;
    // The server pauses the body at 512 KiB until the pause is lifted: the
    // running connection has saved part of its range, and not all of it,
    // when the download is cancelled, however busy the machine.
    const std::string pause = UniqueToken("tf-pending");
    ASSERT_TRUE(LocalServer::Get().PauseAt(pause, kMiB / 2));
    FileFixture fixture(PatternUrl(",pause=" + pause, total), total);
    FileDownloader& downloader = fixture.downloader;
    downloader.m_connectionCount = 1;
    downloader.m_bufferSize = 262144;
    bool resumed = true;
    ASSERT_TRUE(downloader.PrepareTempFile(&resumed));

    // Finished parts, written as their connections would have.
    for (const auto& done : std::vector<std::pair<int64_t, int64_t>>{
             {2 * kMiB, 3000000 - 1}, {4 * kMiB, 5000000 - 1}, {6000001, 7000000 - 1}}) {
        const std::string bytes = Pattern(done.first, done.second - done.first + 1);
        ASSERT_TRUE(downloader.WriteAt(done.first, static_cast<int64_t>(bytes.size()), bytes.data(), false));
    }
    // A running connection, a failed one (the server answered 404) and two pending segments.
    ASSERT_TRUE(downloader.StartRange(0, 2 * kMiB - 1, downloader.m_bufferSize, downloader.m_tempPath, ""));
    std::unique_ptr<ns_FYR::CRangeConnection> failed(new ns_FYR::CRangeConnection);
    const std::wstring missing = LocalServer::Get().Url("http", "/x/" + UniqueToken("id=tf") + ",status=404/bytes/1");
    ASSERT_TRUE(failed->Init(std::string(missing.begin(), missing.end()), 3000000, 4 * kMiB - 1, "",
                             downloader.m_tempPath));
    failed->SetTotalSize(total);
    failed->SetOwner(&downloader);
    ASSERT_TRUE(failed->Start());
    ASSERT_TRUE(WaitUntil([&] { return failed->HasEnded(); }, 120000)) << "the failing connection did not end";
    ASSERT_EQ(failed->GetState(), ns_FYR::RANGE_FAILED);
    {
        std::lock_guard<std::mutex> lock(downloader.m_connectionMutex);
        downloader.m_connections.push_back(std::move(failed));
        downloader.m_pending.assign({{5000000, 6000000}, {7000000, total - 1}});
    }
    ASSERT_TRUE(WaitUntil([&] { return downloader.m_connections[0]->GetSaved() > 0; }, 120000))
        << "the running connection saved nothing";
    ASSERT_TRUE(downloader.Cancel());
    ASSERT_TRUE(LocalServer::Get().LiftPause(pause));
    ASSERT_TRUE(WaitConnectionsEnded(downloader));
    ASSERT_LT(downloader.m_connections[0]->GetSaved(), 2 * kMiB);
    ASSERT_TRUE(downloader.WriteResumeTrailer());
    downloader.CloseTempFile();

    Ranges recorded;
    ASSERT_TRUE(downloader.ReadResumeTrailer(downloader.m_tempPath, total, &recorded));
    const Ranges expected = {{downloader.m_connections[0]->GetSaved(), 2 * kMiB - 1},
                             {3000000, 4 * kMiB - 1},
                             {5000000, 6000000},
                             {7000000, total - 1}};
    EXPECT_EQ(recorded, expected);
    EXPECT_TRUE(ResumeToTheEnd(fixture, total, recorded));
}

// Every 30 MiB the progress report has the trailer written beside the
// download thread; the downloader does not go before that writer.
TEST(ReportProgressTest, WritesTheTrailerEvery30MiBAndWaitsForTheWriter)
{
    const int64_t total = 64 * kMiB;
    FileFixture fixture(PatternUrl("", total), total);
    const std::wstring path = fixture.downloader.m_tempPath;
    {
        RecordingObserver observer;
        FileDownloader downloader(&observer);
        fixture.Configure(downloader, PatternUrl("", total), total);
        ASSERT_TRUE(downloader.CreateTempFile(path, total));
        ASSERT_TRUE(downloader.OpenTempFile(path));
        downloader.m_pending.assign({{40 * kMiB, total - 1}});

        downloader.m_resumedBytes = 30 * kMiB - 1;
        downloader.ReportProgress();
        downloader.WaitForTrailerWriter();
        EXPECT_EQ(FileSize(path), total);
        EXPECT_EQ(observer.OfType(ns_FYR::TASK_EVT_PROGRESS).size(), 1u);

        downloader.m_resumedBytes = 30 * kMiB;
        downloader.ReportProgress();
        EXPECT_EQ(downloader.m_lastTrailerWrite, 30 * kMiB);
        // Destroyed at once: the writer must finish first, and the file be closed.
    }
    EXPECT_EQ(FileSize(path), total + 24);
    RecordingObserver observer;
    FileDownloader reader(&observer);
    Ranges recorded;
    ASSERT_TRUE(reader.ReadResumeTrailer(path, total, &recorded));
    EXPECT_EQ(recorded, (Ranges{{40 * kMiB, total - 1}}));
    EXPECT_TRUE(DeleteFileW(path.c_str()));
}

namespace {

const int64_t kKillTotal = 4 * kMiB;
const int64_t kKillChunk = 4096;
const wchar_t kKillFileVariable[] = L"IXO_TRAILER_KILL_FILE";

// Never zero, so that a byte written differs from one never written.
char KillPattern(int64_t offset) { return static_cast<char>(offset % 251 + 1); }

// This test program started again for the tests the filter names, with the
// variables set for it alone; its own output goes nowhere. Killed, if still
// running, when the object goes.
class ChildProcess {
public:
    ChildProcess(const std::wstring& filter, const std::vector<std::pair<std::wstring, std::wstring>>& variables)
    {
        wchar_t exe[MAX_PATH] = {0};
        if (GetModuleFileNameW(nullptr, exe, MAX_PATH) == 0) {
            return;
        }
        std::wstring command = L"\"" + std::wstring(exe) + L"\" --gtest_filter=" + filter;
        for (const auto& variable : variables) {
            SetEnvironmentVariableW(variable.first.c_str(), variable.second.c_str());
        }
        SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
        HANDLE nul = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                                 nullptr);
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = nul;
        startup.hStdError = nul;
        std::vector<wchar_t> line(command.begin(), command.end());
        line.push_back(L'\0');
        PROCESS_INFORMATION process = {};
        if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
            CloseHandle(process.hThread);
            m_process = process.hProcess;
        }
        if (nul != INVALID_HANDLE_VALUE) {
            CloseHandle(nul);
        }
        for (const auto& variable : variables) {
            SetEnvironmentVariableW(variable.first.c_str(), nullptr);
        }
    }
    ~ChildProcess()
    {
        if (m_process != nullptr) {
            Kill();
            CloseHandle(m_process);
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return m_process != nullptr; }

    // Ends the child without warning and waits for its end: nothing of it
    // writes to a file read after this.
    ::testing::AssertionResult Kill()
    {
        TerminateProcess(m_process, 9);
        if (WaitForSingleObject(m_process, 60000) != WAIT_OBJECT_0) {
            return ::testing::AssertionFailure() << "the killed child did not end within 60 s";
        }
        return ::testing::AssertionSuccess();
    }

private:
    HANDLE m_process = nullptr;
};

} // namespace

// Run only as the child of the test below: fills a file chunk by chunk in
// random order, writing the trailer after each chunk, then waits to be
// killed. The ranges grow more and fewer as chunks land inside them and close
// them: the rewrites lengthen the trailer and shrink its list by turns.
TEST(TrailerKillChild, WritesTrailersUntilKilled)
{
    wchar_t path[MAX_PATH] = {0};
    if (GetEnvironmentVariableW(kKillFileVariable, path, MAX_PATH) == 0) {
        GTEST_SKIP() << "runs only as the child of the kill test";
    }
    RecordingObserver observer;
    FileDownloader downloader(&observer);
    downloader.m_totalSize = kKillTotal;
    downloader.m_tempPath = path;
    std::mt19937 random(GetCurrentProcessId());
    ASSERT_TRUE(downloader.CreateTempFile(path, kKillTotal));
    ASSERT_TRUE(downloader.OpenTempFile(path));
    std::vector<int64_t> chunks;
    for (int64_t at = 0; at < kKillTotal; at += kKillChunk) {
        chunks.push_back(at);
    }
    std::shuffle(chunks.begin(), chunks.end(), random);
    std::map<int64_t, int64_t> missing;
    for (int64_t at : chunks) {
        missing[at] = at + kKillChunk - 1;
    }
    for (int64_t at : chunks) {
        std::string bytes(static_cast<size_t>(kKillChunk), '\0');
        for (int64_t i = 0; i < kKillChunk; ++i) {
            bytes[static_cast<size_t>(i)] = KillPattern(at + i);
        }
        ASSERT_TRUE(downloader.WriteAt(at, kKillChunk, bytes.data(), false));
        missing.erase(at);
        downloader.m_pending.assign(missing.begin(), missing.end());
        downloader.WriteResumeTrailer();
        // A pause now and then, so that some kills find a finished trailer.
        Sleep(random() % 4);
    }
    downloader.CloseTempFile();
    Sleep(INFINITE);
}

// Killed at random moments, most of them inside a trailer write: once the
// first trailer is in the file, every kill leaves one, and every byte it does
// not name is really in the file.
TEST(TrailerKillTest, AKilledWriterAlwaysLeavesATrailerThatSkipsNoMissingByte)
{
    ScratchDir dir;
    const std::wstring path = dir.File(L"killed.~P2S");
    std::mt19937 random(12345);
    for (int trial = 0; trial < 8; ++trial) {
        DeleteFileW(path.c_str());
        ChildProcess child(L"TrailerKillChild.*", {{kKillFileVariable, path}});
        ASSERT_TRUE(child.Started());
        ASSERT_TRUE(WaitUntil([&] { return FileSize(path) > kKillTotal; }, 120000))
            << "trial " << trial << ": the child wrote no trailer";
        // The kill's moment, at random: not a wait for anything.
        Sleep(std::uniform_int_distribution<int>(0, 400)(random));
        ASSERT_TRUE(child.Kill()) << "trial " << trial;

        const std::string data = ReadFileBytes(path);
        RecordingObserver observer;
        FileDownloader reader(&observer);
        Ranges missing;
        ASSERT_TRUE(reader.ReadResumeTrailer(path, kKillTotal, &missing))
            << "trial " << trial << ": no trailer left, " << data.size() << " bytes";
        int64_t next = 0;
        auto held = [&](int64_t from, int64_t to) {
            for (int64_t i = from; i < to; ++i) {
                if (data[static_cast<size_t>(i)] != KillPattern(i)) {
                    return false;
                }
            }
            return true;
        };
        for (const auto& range : missing) {
            ASSERT_TRUE(held(next, range.first)) << "trial " << trial << ": bytes before " << range.first;
            next = range.second + 1;
        }
        ASSERT_TRUE(held(next, kKillTotal)) << "trial " << trial;
    }
}

namespace {

const wchar_t kHoldFileVariable[] = L"IXO_TRAILER_HOLD_FILE";
const wchar_t kHoldAtVariable[] = L"IXO_TRAILER_HOLD_AT";
const wchar_t kHoldShapeVariable[] = L"IXO_TRAILER_HOLD_SHAPE";
const int64_t kHoldTotal = 4 * kMiB;

// The held child's two trailers: the first, written whole, and the one its
// held rewrite puts in its place. Growing: the bytes that arrive in between
// cut one range in two. Shrinking (the usual case): they close a gap and end
// a range, and the new list, shorter, is written as three pieces.
struct HoldShape {
    const wchar_t* name;
    Ranges first;
    Ranges second;
};
const HoldShape kHoldShapes[] = {
    {L"grow",
     {{kMiB, 2 * kMiB - 1}, {3 * kMiB, kHoldTotal - 1}},
     {{kMiB + kMiB / 2, 2 * kMiB - 1}, {3 * kMiB, 3 * kMiB + kMiB / 4 - 1}, {3 * kMiB + kMiB / 2, kHoldTotal - 1}}},
    {L"shrink",
     {{kMiB, 2 * kMiB - 1}, {2 * kMiB + kMiB / 2, 3 * kMiB - 1}, {3 * kMiB + kMiB / 2, kHoldTotal - 1}},
     {{kMiB + kMiB / 2, 2 * kMiB - 1}, {3 * kMiB + kMiB / 2, kHoldTotal - 1}}},
};

// The moments of a rewrite at which the held child stops: at its first
// flush (the bytes the new trailer leaves out; the long step), in the write
// of the new trailer before its bytes go, right after they went (where a
// rewrite that cut the file would cut it), and at the flush of the new
// trailer.
enum class HoldAt { kFirstFlush, kBeforeWrite, kAfterWrite, kSecondFlush };

// Once told to, holds the rewrite at the moment named: says so in a file
// beside the temporary file and never goes on.
class HeldDownloader : public FileDownloader {
public:
    explicit HeldDownloader(ns_FYR::IObserver* observer) : FileDownloader(observer) {}

    std::wstring heldMarker;

    void Hold(HoldAt at)
    {
        m_flushes = 0;
        m_holdAt = at;
        m_holding = true;
    }

protected:
    bool FlushTempFile(HANDLE file) override
    {
        const int flush = ++m_flushes;
        if ((flush == 1 && Holds(HoldAt::kFirstFlush)) || (flush == 2 && Holds(HoldAt::kSecondFlush))) {
            Stop();
        }
        return FileDownloader::FlushTempFile(file);
    }

    bool WriteTrailerBlock(HANDLE file, const void* data, DWORD length) override
    {
        if (Holds(HoldAt::kBeforeWrite)) {
            Stop();
        }
        const bool written = FileDownloader::WriteTrailerBlock(file, data, length);
        if (Holds(HoldAt::kAfterWrite)) {
            Stop();
        }
        return written;
    }

private:
    bool Holds(HoldAt at) const { return m_holding.load() && m_holdAt.load() == at; }

    void Stop()
    {
        WriteFileBytes(heldMarker, "held");
        Sleep(INFINITE);
    }

    std::atomic<int> m_flushes{0};
    std::atomic<HoldAt> m_holdAt{HoldAt::kFirstFlush};
    std::atomic<bool> m_holding{false};
};

// Writes the pattern into every byte that `before` names missing and `after`
// (a part of it) no longer does.
bool FillArrived(FileDownloader& downloader, const Ranges& before, const Ranges& after)
{
    auto write = [&](int64_t first, int64_t end) {
        const std::string bytes = Pattern(first, end - first);
        return downloader.WriteAt(first, end - first, bytes.data(), false);
    };
    for (const auto& range : before) {
        int64_t from = range.first;
        for (const auto& still : after) {
            if (still.second < from || still.first > range.second) {
                continue;
            }
            if (still.first > from && !write(from, still.first)) {
                return false;
            }
            from = still.second + 1;
        }
        if (from <= range.second && !write(from, range.second + 1)) {
            return false;
        }
    }
    return true;
}

} // namespace

// Run only as the child of the test below: writes bytes and a first trailer,
// more bytes, then starts the periodic rewrite and holds it at the moment the
// parent names, until it is killed.
TEST(TrailerHoldChild, HoldsATrailerRewriteUntilKilled)
{
    wchar_t path[MAX_PATH] = {0};
    wchar_t holdAt[16] = {0};
    wchar_t shapeName[16] = {0};
    if (GetEnvironmentVariableW(kHoldFileVariable, path, MAX_PATH) == 0 ||
        GetEnvironmentVariableW(kHoldAtVariable, holdAt, 16) == 0 ||
        GetEnvironmentVariableW(kHoldShapeVariable, shapeName, 16) == 0) {
        GTEST_SKIP() << "runs only as the child of the held rewrite's kill test";
    }
    const HoldShape* shape = nullptr;
    for (const HoldShape& candidate : kHoldShapes) {
        if (wcscmp(candidate.name, shapeName) == 0) {
            shape = &candidate;
        }
    }
    ASSERT_NE(shape, nullptr);
    RecordingObserver observer;
    HeldDownloader downloader(&observer);
    downloader.m_totalSize = kHoldTotal;
    downloader.m_tempPath = path;
    downloader.heldMarker = std::wstring(path) + L".held";
    ASSERT_TRUE(downloader.CreateTempFile(path, kHoldTotal));
    ASSERT_TRUE(downloader.OpenTempFile(path));
    ASSERT_TRUE(FillArrived(downloader, Ranges{{0, kHoldTotal - 1}}, shape->first));
    downloader.m_pending.assign(shape->first.begin(), shape->first.end());
    ASSERT_TRUE(downloader.WriteResumeTrailer());

    ASSERT_TRUE(FillArrived(downloader, shape->first, shape->second));
    downloader.m_pending.assign(shape->second.begin(), shape->second.end());
    downloader.Hold(static_cast<HoldAt>(_wtoi(holdAt)));
    downloader.m_resumedBytes = CMultiDownloader::kTrailerInterval;
    downloader.ReportProgress();
    downloader.WaitForTrailerWriter(); // held: the parent kills the process here
}

// A process killed while its periodic trailer rewrite is held inside it, at
// every moment of the rewrite, whether the new list is longer or shorter: the
// file keeps a whole, true trailer, the old one or the new one, and the next
// run resumes the saved bytes from it to a byte-exact file.
TEST(TrailerKillTest, AKillInsideATrailerRewriteKeepsTheSavedBytes)
{
    const struct Moment {
        const char* name;
        HoldAt at;
        bool newKept; // the new trailer is the one left
    } moments[] = {
        {"held while the bytes below the new trailer are flushed", HoldAt::kFirstFlush, false},
        {"held before the new trailer is written", HoldAt::kBeforeWrite, false},
        {"held right after the new trailer is written", HoldAt::kAfterWrite, true},
        {"held while the new trailer is flushed", HoldAt::kSecondFlush, true},
    };
    for (const HoldShape& shape : kHoldShapes) {
        for (const Moment& moment : moments) {
            const std::string name = std::string(shape.name, shape.name + wcslen(shape.name)) + ", " + moment.name;
            FileFixture fixture(PatternUrl("", kHoldTotal), kHoldTotal);
            const std::wstring path = fixture.downloader.m_tempPath;
            const std::wstring held = path + L".held";
            ChildProcess child(L"TrailerHoldChild.*",
                               {{kHoldFileVariable, path},
                                {kHoldAtVariable, std::to_wstring(static_cast<int>(moment.at))},
                                {kHoldShapeVariable, shape.name}});
            ASSERT_TRUE(child.Started()) << name;
            ASSERT_TRUE(
                WaitUntil([&] { return GetFileAttributesW(held.c_str()) != INVALID_FILE_ATTRIBUTES; }, 120000))
                << name << ": the child's rewrite never reached the moment it holds";
            ASSERT_TRUE(child.Kill()) << name;

            const Ranges& expected = moment.newKept ? shape.second : shape.first;
            Ranges kept;
            ASSERT_TRUE(fixture.downloader.ReadResumeTrailer(path, kHoldTotal, &kept)) << name << ": no trailer left";
            EXPECT_EQ(kept, expected) << name;
            // Nothing cut while the download runs: the file is as long as the
            // longer of the two trailers needs.
            const size_t pairs =
                moment.newKept ? std::max(shape.first.size(), shape.second.size()) : shape.first.size();
            EXPECT_EQ(FileSize(path), kHoldTotal + 16 * static_cast<int64_t>(pairs) + 8) << name;
            EXPECT_TRUE(HeldBytesMatch(ReadFileBytes(path), kHoldTotal, kept)) << name;
            EXPECT_TRUE(ResumeToTheEnd(fixture, kHoldTotal, kept)) << name;
        }
    }
}
