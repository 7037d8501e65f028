// The download thread end to end against the local test server: the events of
// a clean run, the early endings, the attempts with their waits, cancel and
// resume, and the server faults, each ending with the exact file or with a
// failure, never with a success for a wrong file.
#include "download/multi_downloader.h"
#include "foundation/hash/md5.h"
#include "foundation/system/download_error_code.h"
#include "tests/download/downloader_probe.h"
#include "tests/support/local_server.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using dlprobe::CapturedLog;
using dlprobe::FakeMachine;
using dlprobe::RecordedWaits;
using testsupport::LocalServer;
using testsupport::ScratchDir;

// The pattern the test server's /bytes/N serves: byte i is i % 251.
std::string Pattern(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(i % 251);
    }
    return bytes;
}

std::string Md5Of(const std::string& bytes)
{
    return GetBufferMd5(bytes.data(), bytes.size());
}

std::string HttpUrl(const std::string& path)
{
    return "http://127.0.0.1:" + std::to_string(LocalServer::Get().Port("http")) + path;
}

std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// One event with the integer that its pointer payload pointed to (finished,
// retry, size-query failure, DNS flush), and the payload itself.
struct Seen {
    int type;
    int number;
    int value1;
    int value2;
    void* payload;
};

class ThreadObserver : public ns_FYR::IObserver {
public:
    // When set, the download is cancelled from inside the event of that type.
    ns_FYR::CMultiDownloader* cancelTarget = nullptr;
    int cancelOnType = -1;

    void Update(ns_FYR::TaskEvent* event, int) override
    {
        Seen seen{event->type, 0, event->value1, event->value2, event->payload};
        if (cancelTarget != nullptr && event->type == cancelOnType) {
            cancelTarget->Cancel();
        }
        switch (event->type) {
        case ns_FYR::TASK_EVT_FINISHED:
        case ns_FYR::TASK_EVT_RETRY:
        case ns_FYR::TASK_EVT_GET_PKG_INFO_FAILED:
        case ns_FYR::TASK_EVT_CLEAR_DNS_CACHE:
            seen.number = *static_cast<int*>(event->payload);
            break;
        case ns_FYR::TASK_EVT_PROGRESS:
            delete static_cast<ns_FYR::ProgressInfo*>(event->payload);
            break;
        default:
            break;
        }
        delete event;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back(seen);
    }

    std::vector<Seen> Events()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    std::vector<Seen> OfType(int type)
    {
        std::vector<Seen> found;
        for (const auto& event : Events()) {
            if (event.type == type) {
                found.push_back(event);
            }
        }
        return found;
    }
    // Event types without the progress reports.
    std::vector<int> Types()
    {
        std::vector<int> types;
        for (const auto& event : Events()) {
            if (event.type != ns_FYR::TASK_EVT_PROGRESS) {
                types.push_back(event.type);
            }
        }
        return types;
    }
    bool WaitForFinished(int seconds)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (!OfType(ns_FYR::TASK_EVT_FINISHED).empty()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

private:
    std::mutex m_mutex;
    std::vector<Seen> m_events;
};

class ThreadProbe : public dlprobe::ProbeDownloader {
public:
    explicit ThreadProbe(ns_FYR::IObserver* observer) : ProbeDownloader(observer) {}
    using CMultiDownloader::m_attempt;
    using CMultiDownloader::m_targetPath;
};

// Every wait of the engine is recorded instead of slept, and the wait of the
// given length cancels the download while it lasts, as a remove arriving then
// would.
class CancellingWaits {
public:
    CancellingWaits(ns_FYR::CMultiDownloader* target, uint32_t cancelAt)
    {
        State& state = Get();
        std::lock_guard<std::mutex> lock(state.mutex);
        state.waits.clear();
        state.target = target;
        state.cancelAt = cancelAt;
        ns_FYR::SetEngineSleepHandler(&Record);
    }
    ~CancellingWaits() { ns_FYR::SetEngineSleepHandler(nullptr); }
    CancellingWaits(const CancellingWaits&) = delete;
    CancellingWaits& operator=(const CancellingWaits&) = delete;

    std::vector<uint32_t> Waits()
    {
        std::lock_guard<std::mutex> lock(Get().mutex);
        return Get().waits;
    }

private:
    struct State {
        std::mutex mutex;
        std::vector<uint32_t> waits;
        ns_FYR::CMultiDownloader* target = nullptr;
        uint32_t cancelAt = 0;
    };
    static State& Get()
    {
        static State state;
        return state;
    }
    static void Record(uint32_t milliseconds)
    {
        ns_FYR::CMultiDownloader* cancel = nullptr;
        {
            std::lock_guard<std::mutex> lock(Get().mutex);
            Get().waits.push_back(milliseconds);
            if (milliseconds == Get().cancelAt) {
                cancel = Get().target;
            }
        }
        if (cancel != nullptr) {
            cancel->Cancel();
        }
    }
};

// One download of a URL into a scratch folder, run to its end.
struct DownloadRun {
    ScratchDir dir;
    CapturedLog log{dir};
    ThreadObserver events;
    ThreadProbe downloader{&events};

    int Download(const std::string& url, const std::string& md5 = "", int seconds = 120)
    {
        if (!md5.empty()) {
            downloader.SetServerMd5(md5);
        }
        EXPECT_TRUE(downloader.StartDownload(1, url, Narrow(dir.Path())));
        EXPECT_TRUE(events.WaitForFinished(seconds)) << url;
        const auto finished = events.OfType(ns_FYR::TASK_EVT_FINISHED);
        EXPECT_EQ(finished.size(), 1u);
        return finished.empty() ? -1 : finished.back().number;
    }
    bool Exists(const std::wstring& name) const
    {
        return GetFileAttributesW(dir.File(name).c_str()) != INVALID_FILE_ATTRIBUTES;
    }
};

// The whole order of a clean first attempt, with an expected MD5, and the
// file it leaves: exact, named, visible, without its temporary twin.
TEST(DownloadThreadTest, ACleanFirstAttemptSendsEveryEventInOrderAndLeavesTheExactFile)
{
    RecordedWaits waits;
    const size_t size = 3 * 1048576 + 17;
    const std::string expected = Pattern(size);
    DownloadRun run;
    ASSERT_EQ(run.Download(HttpUrl("/bytes/3145745"), Md5Of(expected)), 0) << run.log.Text();

    const std::vector<int> types = run.events.Types();
    using namespace ns_FYR;
    std::vector<int> head = {TASK_EVT_PREPARE_DOWNLOAD, TASK_EVT_STARTED};
    size_t at = 2;
    if (types.size() > 2 && types[2] == TASK_EVT_QUERY_DNS) {
        head.push_back(TASK_EVT_QUERY_DNS);
        ++at;
    }
    head.insert(head.end(), {TASK_EVT_FILE_NAME, TASK_EVT_FILE_SIZE, TASK_EVT_THREAD_BUFFER});
    ASSERT_GE(types.size(), head.size() + 6);
    EXPECT_EQ(std::vector<int>(types.begin(), types.begin() + head.size()), head);
    at = head.size();
    // Connection pairs, the retry event, more pairs, then the checks.
    int pairsBefore = 0;
    while (at + 1 < types.size() && types[at] == TASK_EVT_RANGE_IP && types[at + 1] == TASK_EVT_SEGMENT_STARTED) {
        at += 2;
        ++pairsBefore;
    }
    EXPECT_EQ(pairsBefore, 24);
    ASSERT_LT(at, types.size());
    EXPECT_EQ(types[at++], TASK_EVT_RETRY);
    while (at + 1 < types.size() && types[at] == TASK_EVT_RANGE_IP && types[at + 1] == TASK_EVT_SEGMENT_STARTED) {
        at += 2;
    }
    EXPECT_EQ(std::vector<int>(types.begin() + at, types.end()),
              (std::vector<int>{TASK_EVT_FILE_MD5, TASK_EVT_MATCH_MD5, TASK_EVT_DOWNLOAD_END, TASK_EVT_FINISHED}));
    const auto end = run.events.OfType(TASK_EVT_DOWNLOAD_END);
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(end[0].value1, 0);
    EXPECT_EQ(end[0].value2, 0);
    EXPECT_EQ(run.events.OfType(TASK_EVT_RETRY)[0].number, 0);
    EXPECT_EQ(ns_FYR::FileSizeFromEvent(ns_FYR::TaskEvent{-1, 1, TASK_EVT_FILE_SIZE,
                                                          ns_FYR::FileSizePayload(static_cast<int64_t>(size)),
                                                          ns_FYR::FileSizeHigh(static_cast<int64_t>(size)), 0}),
              static_cast<int64_t>(size));

    EXPECT_TRUE(testsupport::ReadFileBytes(run.dir.File(L"3145745")) == expected);
    EXPECT_FALSE(run.Exists(L"3145745.~P2S"));
    EXPECT_EQ(GetFileAttributesW(run.dir.File(L"3145745").c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_EQ(run.downloader.GetFileName(), "3145745");
    EXPECT_EQ(run.log.Count("[INFO] multi, download success."), 1u);
    EXPECT_TRUE(waits.Get().empty());
}

// Without a size nothing is attempted; a complete target with a matching MD5
// is not fetched again, one without an expected MD5 is.
TEST(DownloadThreadTest, EndsEarlyWithoutASizeOrWithACompleteTargetButNotWithoutAnMd5)
{
    RecordedWaits waits;
    {
        DownloadRun run;
        EXPECT_EQ(run.Download(HttpUrl("/x/status=404/bytes/1000")), DOWNLOAD_SITE_INFO_FAILED);
        const auto failed = run.events.OfType(ns_FYR::TASK_EVT_GET_PKG_INFO_FAILED);
        ASSERT_EQ(failed.size(), 1u);
        EXPECT_EQ(failed[0].number, 2);
        EXPECT_TRUE(run.events.OfType(ns_FYR::TASK_EVT_RETRY).empty());
        EXPECT_TRUE(run.events.OfType(ns_FYR::TASK_EVT_FILE_SIZE).empty());
        EXPECT_EQ(run.events.Types().back(), ns_FYR::TASK_EVT_FINISHED);
        EXPECT_EQ(run.log.Count("[ERROR] multi, get file size from server failed!"), 1u);
        EXPECT_FALSE(run.Exists(L"1000.~P2S"));
    }
    const std::string bytes = Pattern(5000);
    struct Case {
        const char* md5;
        int status;
        bool downloaded;
    } cases[] = {
        {"", DOWNLOAD_OK, true},
        {nullptr, DOWNLOAD_ALREADY_DONE, false}, // the file's own MD5
    };
    for (const Case& c : cases) {
        DownloadRun run;
        ASSERT_TRUE(testsupport::WriteFileBytes(run.dir.File(L"5000"), bytes));
        const std::string md5 = c.md5 != nullptr ? c.md5 : Md5Of(bytes);
        EXPECT_EQ(run.Download(HttpUrl("/bytes/5000"), md5), c.status) << run.log.Text();
        EXPECT_EQ(run.events.OfType(ns_FYR::TASK_EVT_RETRY).size(), c.downloaded ? 1u : 0u);
        EXPECT_EQ(run.log.Count("[INFO] multi, is already downloaded."), c.downloaded ? 0u : 1u);
        EXPECT_FALSE(run.Exists(L"5000.~P2S"));
        EXPECT_TRUE(testsupport::ReadFileBytes(run.dir.File(L"5000")) == bytes);
    }
}

// The package's name is the URL's tail; one that would put the file, or its
// rename target, outside the save folder ends the download before anything
// is written or named.
TEST(DownloadThreadTest, RefusesAFileNameThatLeavesTheSaveFolder)
{
    const char* const tails[] = {"..\\..\\ixo-escape.bin", "ixo..escape.bin", "C:ixo-escape.bin",
                                 "ixo-escape.bin:stream", ""};
    for (const char* tail : tails) {
        SCOPED_TRACE(tail);
        DownloadRun run;
        EXPECT_EQ(run.Download(HttpUrl("/bytes/1000/") + tail), DOWNLOAD_URL_ERROR) << run.log.Text();
        EXPECT_TRUE(run.events.OfType(ns_FYR::TASK_EVT_FILE_NAME).empty());
        EXPECT_TRUE(run.events.OfType(ns_FYR::TASK_EVT_RETRY).empty());
        EXPECT_EQ(run.events.Types().back(), ns_FYR::TASK_EVT_FINISHED);
        EXPECT_EQ(run.log.Count("[ERROR] multi, refuse file name=[" + std::string(tail) + "] of url."), 1u);
        const std::wstring parent = run.dir.Path().substr(0, run.dir.Path().rfind(L'\\', run.dir.Path().size() - 2) + 1);
        EXPECT_EQ(GetFileAttributesW((parent + L"ixo-escape.bin").c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ(GetFileAttributesW((parent + L"ixo-escape.bin.~P2S").c_str()), INVALID_FILE_ATTRIBUTES);
        WIN32_FIND_DATAW found;
        HANDLE find = FindFirstFileW((run.dir.Path() + L"*").c_str(), &found);
        int entries = 0;
        if (find != INVALID_HANDLE_VALUE) {
            do {
                if (wcscmp(found.cFileName, L".") != 0 && wcscmp(found.cFileName, L"..") != 0 &&
                    wcscmp(found.cFileName, L"run.log") != 0)
                    ++entries;
            } while (FindNextFileW(find, &found));
            FindClose(find);
        }
        EXPECT_EQ(entries, 0) << "nothing is written into the save folder";
    }
}

// A task without a save folder, or with a relative one, would write the
// package into whatever folder or drive the process happens to be on; a
// share, a "\\?\" path or a ".." level names a folder other than the one
// whose road was judged: each ends at once with the save-path error, and
// nothing is written there. ("<cwd>" stands for the current folder, without
// its closing backslash.)
TEST(DownloadThreadTest, RefusesASaveFolderThatIsNotAWholePath)
{
    const char* const folders[] = {"",
                                   "ixo-relative",
                                   "ixo-relative\\inner",
                                   "C:ixo-relative",
                                   "\\ixo-rooted",
                                   "\\\\?\\<cwd>",
                                   "\\\\.\\<cwd>",
                                   "\\\\127.0.0.1\\C$\\ixo-share",
                                   "<cwd>\\ixo-inner\\..",
                                   "<cwd>\\\\ixo-empty-level",
                                   "<cwd>/ixo-slash"};
    for (const char* pattern : folders) {
        SCOPED_TRACE(pattern);
        ScratchDir cwd;
        std::string folder = pattern;
        const size_t mark = folder.find("<cwd>");
        if (mark != std::string::npos) {
            const std::wstring here = cwd.Path().substr(0, cwd.Path().size() - 1);
            folder.replace(mark, 5, Narrow(here));
        }
        ASSERT_TRUE(CreateDirectoryW(cwd.File(L"ixo-inner").c_str(), nullptr));
        wchar_t before[MAX_PATH];
        ASSERT_NE(GetCurrentDirectoryW(MAX_PATH, before), 0u);
        ASSERT_TRUE(SetCurrentDirectoryW(cwd.Path().c_str()));
        {
            CapturedLog log{cwd};
            ThreadObserver events;
            ThreadProbe downloader{&events};
            EXPECT_TRUE(downloader.StartDownload(1, HttpUrl("/bytes/1000"), folder.c_str()));
            EXPECT_TRUE(events.WaitForFinished(120));
            const auto finished = events.OfType(ns_FYR::TASK_EVT_FINISHED);
            ASSERT_EQ(finished.size(), 1u) << log.Text();
            EXPECT_EQ(finished.back().number, DOWNLOAD_SAVE_PATH_ERROR) << log.Text();
            EXPECT_TRUE(events.OfType(ns_FYR::TASK_EVT_FILE_NAME).empty());
            EXPECT_EQ(log.Count("[ERROR] multi, refuse save folder=[" + folder + "\\]."), 1u)
                << log.Text();
        }
        SetCurrentDirectoryW(before);
        for (const wchar_t* stray : {L"\\1000", L"\\1000.~P2S", L"\\ixo-rooted"}) {
            EXPECT_EQ(GetFileAttributesW(stray), INVALID_FILE_ATTRIBUTES) << "on the current drive";
        }
        EXPECT_EQ(GetFileAttributesW(cwd.File(L"ixo-relative").c_str()), INVALID_FILE_ATTRIBUTES);
        for (const wchar_t* stray : {L"1000", L"1000.~P2S", L"ixo-empty-level\\1000.~P2S", L"ixo-slash\\1000.~P2S"}) {
            EXPECT_EQ(GetFileAttributesW(cwd.File(stray).c_str()), INVALID_FILE_ATTRIBUTES) << "in the folder";
        }
    }
}

// A server that ignores Range: the first attempt ends as for 416 (status 3,
// nothing written at a wrong offset), the next fetches the whole file over one
// connection, and the result is exact although no MD5 guards it.
TEST(DownloadThreadTest, ARefusedRangeEndsTheAttemptAndTheNextFetchesTheFileWhole)
{
    RecordedWaits waits;
    DownloadRun run;
    const std::string expected = Pattern(3145745);
    ASSERT_EQ(run.Download(HttpUrl("/x/norange/bytes/3145745")), 0) << run.log.Text();
    EXPECT_TRUE(testsupport::ReadFileBytes(run.dir.File(L"3145745")) == expected);
    const auto ends = run.events.OfType(ns_FYR::TASK_EVT_DOWNLOAD_END);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0].value2, DOWNLOAD_RECEIVE_FAILED);
    EXPECT_EQ(ends[1].value1, 1);
    EXPECT_EQ(ends[1].value2, 0);
    EXPECT_EQ(run.log.Count("[WARN] not support range download."), 1u);
    // After the failed attempt 0, one second; before attempt 1, two.
    EXPECT_EQ(waits.Get(), (std::vector<uint32_t>{1000, 2000}));
}

// Ten attempts whose bytes never match the expected MD5: each mismatch steps
// the connections down (24, 12, 8, 4, then no ranges), the waits follow the
// rule, the host is re-examined before the sixth attempt only, and the end is
// status 11 with neither the file nor its temporary twin left.
TEST(DownloadThreadTest, Md5MismatchesStepTheConnectionsDownAndTheAttemptsWaitByTheRule)
{
    RecordedWaits waits;
    // A name only the resolver knows, so that the host is in the cache and
    // the sixth attempt has something to flush.
    const LocalServer& server = LocalServer::Get();
    const std::string host = "flush-" + testsupport::UniqueToken("dl") + ".ixo-cdn.test";
    ASSERT_TRUE(server.Control("/_ctl/doh?name=" + host + "&doh1=list:127.0.0.1&doh2=list:127.0.0.1"));
    DownloadRun run;
    ns_FYR::DownloadConfig config;
    config.custom = true;
    config.segments = 24;
    config.concurrent = 24;
    config.maxConcurrent = 24;
    config.bufferSize = 1048576;
    run.downloader.SetDownloadConfig(config);
    const std::string url = "http://" + host + ":" + std::to_string(server.Port("http")) + "/bytes/300000";
    EXPECT_EQ(run.Download(url, "0123456789ABCDEF0123456789ABCDEF"), DOWNLOAD_MD5_MISMATCH);

    std::vector<int> counts;
    for (const auto& event : run.events.OfType(ns_FYR::TASK_EVT_THREAD_BUFFER)) {
        counts.push_back(event.value1);
    }
    EXPECT_EQ(counts, (std::vector<int>{24, 12, 8, 4, 4, 4, 4, 4, 4, 4}));
    // Without ranges on attempts 4 and 6 to 9; attempt 5 turns ranges on again.
    EXPECT_EQ(run.log.Count("[WARN] not support range download."), 5u);

    std::vector<uint32_t> expected;
    for (uint32_t attempt = 0; attempt < 10; ++attempt) {
        if (attempt > 0) {
            expected.push_back(std::min(2 * attempt, 10u) * 1000);
        }
        expected.insert(expected.end(), {300, 600, 900, 1200, 1000}); // the MD5 re-checks
        expected.push_back(std::min(2 * attempt + 1, 12u) * 1000);
    }
    EXPECT_EQ(waits.Get(), expected);

    // One flush, between the retry events of attempts 4 and 5, carrying the
    // status of attempt 4; the host is examined again after it.
    std::vector<std::string> marks;
    for (const auto& event : run.events.Events()) {
        if (event.type == ns_FYR::TASK_EVT_RETRY) {
            marks.push_back("retry " + std::to_string(event.number));
        } else if (event.type == ns_FYR::TASK_EVT_CLEAR_DNS_CACHE) {
            marks.push_back("flush " + std::to_string(event.number));
        } else if (event.type == ns_FYR::TASK_EVT_QUERY_DNS) {
            marks.push_back("dns");
        }
    }
    EXPECT_EQ(marks, (std::vector<std::string>{"dns", "retry 0", "retry 1", "retry 2", "retry 3", "retry 4",
                                               "flush 11", "dns", "retry 5", "retry 6", "retry 7", "retry 8",
                                               "retry 9"}));
    EXPECT_EQ(run.log.Count("[INFO] multi, retry=5, waiting 10 seconds before next attempt"), 1u);
    EXPECT_FALSE(run.Exists(L"300000"));
    EXPECT_FALSE(run.Exists(L"300000.~P2S"));
}

// A cancel keeps the temporary file with its trailer and sends no further
// attempt; a later run resumes from it and completes the exact file.
TEST(DownloadThreadTest, ACancelKeepsTheTemporaryFileAndALaterRunResumesIt)
{
    RecordedWaits waits;
    const int64_t size = 4 * 1048576;
    const std::string expected = Pattern(static_cast<size_t>(size));
    ScratchDir dir;
    CapturedLog log(dir);
    ns_FYR::DownloadConfig config;
    config.custom = true;
    config.segments = 4;
    config.concurrent = 4;
    config.maxConcurrent = 4;
    config.bufferSize = 524288;
    {
        ThreadObserver events;
        ThreadProbe downloader(&events);
        downloader.SetDownloadConfig(config);
        // The server pauses every body at 2 MiB of the file until the pause
        // is lifted: the cancel comes before the download can end, however
        // busy the machine.
        const std::string pause = testsupport::UniqueToken("dt-cancel");
        ASSERT_TRUE(LocalServer::Get().PauseAt(pause, 2 * 1048576));
        ASSERT_TRUE(downloader.StartDownload(1, HttpUrl("/x/id=" + pause + ",pause=" + pause + "/bytes/4194304"),
                                             Narrow(dir.Path())));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (downloader.GetDownloadedBytes() < 1048576 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_GE(downloader.GetDownloadedBytes(), 1048576) << "1 MiB did not arrive within 60 s";
        downloader.Cancel();
        ASSERT_TRUE(LocalServer::Get().LiftPause(pause));
        ASSERT_TRUE(events.WaitForFinished(60)) << "the cancelled download did not end within 60 s";
        EXPECT_EQ(events.OfType(ns_FYR::TASK_EVT_FINISHED)[0].number, DOWNLOAD_CANCELED);
        EXPECT_EQ(events.OfType(ns_FYR::TASK_EVT_RETRY).size(), 1u);
        EXPECT_EQ(events.OfType(ns_FYR::TASK_EVT_DOWNLOAD_END)[0].value2, DOWNLOAD_CANCELED);
    }
    const std::wstring temp = dir.File(L"4194304.~P2S");
    const std::string partial = testsupport::ReadFileBytes(temp);
    ASSERT_GT(static_cast<int64_t>(partial.size()), size) << "no trailer behind the data";
    EXPECT_FALSE(GetFileAttributesW(dir.File(L"4194304").c_str()) != INVALID_FILE_ATTRIBUTES);

    ThreadObserver events;
    {
        ThreadProbe downloader(&events);
        downloader.SetDownloadConfig(config);
        ASSERT_TRUE(downloader.StartDownload(2, HttpUrl("/x/id=resume2/bytes/4194304"), Narrow(dir.Path())));
        ASSERT_TRUE(events.WaitForFinished(60));
        EXPECT_EQ(downloader.GetStatus(), 0);
    }
    EXPECT_EQ(log.Count("[INFO] multi, resume download."), 1u);
    EXPECT_TRUE(testsupport::ReadFileBytes(dir.File(L"4194304")) == expected);
    EXPECT_EQ(GetFileAttributesW(temp.c_str()), INVALID_FILE_ATTRIBUTES);
}

// Server faults that a download survives: each ends with the exact file, with
// or without an expected MD5.
TEST(DownloadThreadFaultTest, RecoverableFaultsEndWithTheExactFile)
{
    RecordedWaits waits;
    const LocalServer& server = LocalServer::Get();
    const std::string dohHost = "pkg-" + testsupport::UniqueToken("dl") + ".ixo-cdn.test";
    ASSERT_TRUE(server.Control("/_ctl/doh?name=" + dohHost + "&doh1=list:127.0.0.1&doh2=list:127.0.0.1"));
    struct Case {
        std::string url;
        bool withMd5;
    } cases[] = {
        {HttpUrl("/x/id=cut1,cut=200000/bytes/3145745"), false},       // every connection dropped mid-range
        {HttpUrl("/x/id=reset1,reset=150000/bytes/3145745"), true},     // every connection reset mid-range
        {HttpUrl("/x/id=fail1,failfirst=6/bytes/3145745"), false},      // 500s for the first requests
        {"http://" + dohHost + ":" + std::to_string(server.Port("http")) + "/bytes/3145745", false},
    };
    const std::string expected = Pattern(3145745);
    for (const Case& c : cases) {
        DownloadRun run;
        EXPECT_EQ(run.Download(c.url, c.withMd5 ? Md5Of(expected) : ""), 0) << c.url << "\n" << run.log.Text();
        EXPECT_TRUE(testsupport::ReadFileBytes(run.dir.File(L"3145745")) == expected) << c.url;
        EXPECT_FALSE(run.Exists(L"3145745.~P2S")) << c.url;
    }
}

// Faults no attempt can overcome: two attempts each (the second without
// ranges where the first turned them off) end with the failure status, no
// target file and no temporary file.
TEST(DownloadThreadFaultTest, FaultsThatCannotBeOvercomeNeverPassForSuccess)
{
    RecordedWaits waits;
    FakeMachine machine;
    struct Case {
        const char* path;
        int64_t size;    // what the size query reports
        int firstStatus; // -1: any failure
        int attempts;
    } cases[] = {
        {"/dl/total/4000000/3145745", 3145745, DOWNLOAD_OTHER_TRANSFER_ERROR, 2}, // the file changed size
        {"/dl/lenlie/8000000/3145745", 8000000, -1, 2}, // a lying Content-Length: 416s and other totals
        // A stall after the first data: no byte for 30 s, far past the 10 s
        // after which a connection counts as stalled, however late its check runs.
        {"/dl/hang/100000/30/3145745", 3145745, DOWNLOAD_STALLED, 1},
    };
    for (const Case& c : cases) {
        DownloadRun run;
        ns_FYR::DownloadConfig config;
        config.custom = true;
        config.segments = 4;
        config.concurrent = 4;
        config.maxConcurrent = 4;
        config.bufferSize = 1048576;
        run.downloader.SetDownloadConfig(config);
        run.downloader.m_url = HttpUrl(c.path);
        EXPECT_EQ(run.downloader.QueryFileSize(run.downloader.m_url), c.size) << c.path;
        run.downloader.m_totalSize = c.size;
        run.downloader.m_targetPath = run.dir.File(L"pkg.bin");
        run.downloader.m_tempPath = run.dir.File(L"pkg.bin.~P2S");
        for (int attempt = 0; attempt < c.attempts; ++attempt) {
            run.downloader.m_attempt = attempt;
            EXPECT_TRUE(run.downloader.RunAttempt()) << c.path << " attempt " << attempt;
            if (attempt == 0 && c.firstStatus >= 0) {
                EXPECT_EQ(run.downloader.GetStatus(), c.firstStatus) << c.path << "\n" << run.log.Text();
            } else {
                EXPECT_NE(run.downloader.GetStatus(), 0) << c.path;
            }
        }
        EXPECT_TRUE(run.events.OfType(ns_FYR::TASK_EVT_MATCH_MD5).empty());
        EXPECT_EQ(run.log.Count("[INFO] multi, download success."), 0u) << c.path;
        EXPECT_FALSE(run.Exists(L"pkg.bin")) << c.path;
        EXPECT_FALSE(run.Exists(L"pkg.bin.~P2S")) << c.path;
    }
}

// A connection whose set-up failed never runs: the watching loop takes it as
// failed and restarts its range (ranged mode), or ends without it.
TEST(DownloadThreadTest, AConnectionWhoseSetUpFailedNeitherHoldsTheLoopNorLosesItsRange)
{
    FakeMachine machine;
    for (const bool ranged : {false, true}) {
        DownloadRun run;
        const std::string expected = Pattern(200000);
        run.downloader.m_url = HttpUrl("/bytes/200000");
        run.downloader.m_totalSize = 200000;
        run.downloader.m_tempPath = run.dir.File(L"pkg.~P2S");
        run.downloader.m_rangedMode = ranged;
        run.downloader.m_connectionCount = 2;
        ASSERT_TRUE(run.downloader.CreateTempFile(run.downloader.m_tempPath, 200000));
        ASSERT_TRUE(run.downloader.OpenTempFile(run.downloader.m_tempPath));
        run.downloader.AddIdleConnection(0, 199999, 0);
        run.downloader.WatchConnections();
        run.downloader.CloseTempFile();
        if (ranged) {
            EXPECT_EQ(run.downloader.GetStatus(), 0) << run.log.Text();
            EXPECT_TRUE(run.downloader.CollectMissingRanges().empty());
            EXPECT_TRUE(testsupport::ReadFileBytes(run.downloader.m_tempPath) == expected);
        } else {
            EXPECT_EQ(run.downloader.GetStatus(), DOWNLOAD_OTHER_TRANSFER_ERROR);
            EXPECT_EQ(run.downloader.CollectMissingRanges().size(), 1u);
        }
        EXPECT_EQ(run.log.Count("[ERROR] multi, connection set-up failed, range(0~199999)."), 1u);
    }
}

// The size event as the download thread sends it, for a package of 5 GiB:
// the low 32 bits in the payload's place, the high ones in value1. The size
// comes from a server that announces it (the body behind it is small); the
// download is cancelled from inside that event, before any attempt.
TEST(DownloadThreadTest, TheSizeEventCarriesAFiveGiBSizeWhole)
{
    RecordedWaits waits;
    const int64_t fiveGiB = 5LL << 30;
    DownloadRun run;
    run.events.cancelTarget = &run.downloader;
    run.events.cancelOnType = ns_FYR::TASK_EVT_FILE_SIZE;
    EXPECT_EQ(run.Download(HttpUrl("/dl/lenlie/5368709120/1000")), DOWNLOAD_CANCELED) << run.log.Text();

    const auto sizes = run.events.OfType(ns_FYR::TASK_EVT_FILE_SIZE);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(reinterpret_cast<intptr_t>(sizes[0].payload), static_cast<intptr_t>(0x40000000));
    EXPECT_EQ(sizes[0].value1, 1);
    const ns_FYR::TaskEvent event{-1, 1, ns_FYR::TASK_EVT_FILE_SIZE, sizes[0].payload, sizes[0].value1,
                                  sizes[0].value2};
    EXPECT_EQ(ns_FYR::FileSizeFromEvent(event), fiveGiB);
    EXPECT_EQ(run.downloader.GetTotalSize(), fiveGiB);

    // The cancel came while no connection existed and was kept: no attempt.
    EXPECT_TRUE(run.events.OfType(ns_FYR::TASK_EVT_RETRY).empty());
    EXPECT_TRUE(run.events.OfType(ns_FYR::TASK_EVT_THREAD_BUFFER).empty());
    EXPECT_FALSE(run.Exists(L"1000.~P2S"));
    EXPECT_TRUE(waits.Get().empty());
}

// A cancel reaches a size query that gets no answer: the query gives up at
// once instead of sitting out its ten tries of up to 10 s each.
TEST(DownloadThreadTest, ACancelEndsASizeQueryThatGetsNoAnswer)
{
    dlprobe::SilentServer server;
    ScratchDir dir;
    CapturedLog log(dir);
    ThreadObserver events;
    ThreadProbe downloader(&events);
    std::atomic<bool> connected{false};
    std::thread canceller([&] {
        // The cancel comes once the query's request is under way.
        connected = server.WaitForConnection(60000);
        downloader.Cancel();
    });
    EXPECT_EQ(downloader.QueryFileSize(server.Url()), 0);
    canceller.join();
    EXPECT_TRUE(connected) << "the size query did not connect to the silent address within 60 s";
    EXPECT_LE(log.Count("[ERROR] multi, curl_easy_perform failed!"), 1u) << log.Text();
}

// A cancel that arrives while the download has no connection (the waits
// around an attempt, the MD5 re-checks, the rename tries) is kept: the wait
// ends, no further attempt starts, and the download ends cancelled with its
// temporary file, if one is left, as it was.
TEST(DownloadThreadTest, ACancelWithoutConnectionsEndsTheDownloadCancelled)
{
    struct Case {
        const char* label;
        const char* path;
        const char* md5;
        bool holdTarget;           // the target is open without delete sharing: the rename fails
        uint32_t cancelAt;         // the wait that the cancel arrives in
        std::vector<uint32_t> waits;
        int endStatus;             // status of attempt 0's end event
        bool tempLeft;
    };
    const Case cases[] = {
        // Ranges are refused: attempt 0 fails and its temporary file is
        // deleted before the waits.
        {"after a failed attempt", "/x/norange/bytes/3145745", "", false, 1000, {1000}, DOWNLOAD_RECEIVE_FAILED,
         false},
        {"before the next attempt", "/x/norange/bytes/3145745", "", false, 2000, {1000, 2000},
         DOWNLOAD_RECEIVE_FAILED, false},
        {"in the MD5 re-checks", "/bytes/300000", "0123456789ABCDEF0123456789ABCDEF", false, 300, {300},
         DOWNLOAD_CANCELED, true},
        {"in the rename tries", "/bytes/300000", "", true, 1000, {1000}, DOWNLOAD_CANCELED, true},
    };
    FakeMachine machine;
    ns_FYR::DownloadConfig config;
    config.custom = true;
    config.segments = 2;
    config.concurrent = 2;
    config.maxConcurrent = 2;
    config.bufferSize = 1048576;
    for (const Case& c : cases) {
        DownloadRun run;
        run.downloader.SetDownloadConfig(config);
        CancellingWaits waits(&run.downloader, c.cancelAt);
        const std::string name = c.path + std::string(c.path).rfind('/') + 1;
        const std::wstring target = run.dir.File(std::wstring(name.begin(), name.end()));
        HANDLE held = INVALID_HANDLE_VALUE;
        if (c.holdTarget) {
            held = CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
            ASSERT_NE(held, INVALID_HANDLE_VALUE);
        }
        EXPECT_EQ(run.Download(HttpUrl(c.path), c.md5), DOWNLOAD_CANCELED) << c.label << "\n" << run.log.Text();
        if (held != INVALID_HANDLE_VALUE) {
            CloseHandle(held);
        }
        EXPECT_EQ(waits.Waits(), c.waits) << c.label;
        EXPECT_EQ(run.events.OfType(ns_FYR::TASK_EVT_RETRY).size(), 1u) << c.label;
        const auto ends = run.events.OfType(ns_FYR::TASK_EVT_DOWNLOAD_END);
        ASSERT_EQ(ends.size(), 1u) << c.label;
        EXPECT_EQ(ends[0].value2, c.endStatus) << c.label;
        // A cut-short check or rename is no verdict on the file.
        EXPECT_TRUE(run.events.OfType(ns_FYR::TASK_EVT_PKG_OPT_FAILED).empty()) << c.label;
        EXPECT_EQ(run.log.Count("[ERROR] multi, check md5 failed after all retries!"), 0u) << c.label;
        EXPECT_EQ(run.Exists(std::wstring(name.begin(), name.end()) + L".~P2S"), c.tempLeft) << c.label;
        if (c.tempLeft) {
            EXPECT_EQ(run.log.Count("[INFO] multi, checks stopped by cancel."), 1u) << c.label;
        }
    }
}

} // namespace
