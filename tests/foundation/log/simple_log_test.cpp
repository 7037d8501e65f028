/*
 * Runs simpleLog against real files in scratch folders and checks the line format, the rotation at
 * start and the sharing of the open log. A GlobalLogger puts its logger into g_simpleLog; the
 * static simpleLog::Log() then starts it, which rotates older files and opens the log, and Write
 * appends lines. That order matters, because a line written before the start is dropped. Rotation
 * tests set file times by hand before the start and compare the folder's file names afterwards.
 */
#include "foundation/log/simple_log.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <ctime>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "foundation/system/text_convert.h"
#include "tests/support/test_paths.h"
#include "tests/support/unix_links.h"

namespace {

using testsupport::ReadFileBytes;
using testsupport::ScratchDir;
using testsupport::WriteFileBytes;

std::string Narrow(const std::wstring& path) { return UnicodeToAnsi(path); }

// Builds the dated part an archive name gets, from the local date: 2 March 2024 gives
// "_2024-03-02". tm_year counts from 1900 and tm_mon from 0, hence the two additions.
std::string TodaySuffix() {
    time_t now = time(nullptr);
    tm t = {};
    localtime_s(&t, &now);
    char text[32];
    snprintf(text, sizeof text, "_%4d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    return text;
}

// Moves a file's last-write time back by whole days, since files made within one test would
// otherwise be nearly the same age. A failed ASSERT leaves this helper, not the calling test,
// which goes on with the failure recorded.
void SetModifiedTime(const std::wstring& path, int daysAgo) {
    HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER t;
    t.LowPart = now.dwLowDateTime;
    t.HighPart = now.dwHighDateTime;
    // FILETIME counts units of 100 ns, so one day is 864,000,000,000 of them. That exceeds 32
    // bits, so the cast comes before the multiplication; the joined 64-bit value lets the
    // subtraction borrow across the two halves.
    t.QuadPart -= static_cast<ULONGLONG>(daysAgo) * 24 * 3600 * 10000000ULL;
    FILETIME when;
    when.dwLowDateTime = t.LowPart;
    when.dwHighDateTime = t.HighPart;
    EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &when));
    CloseHandle(file);
}

std::vector<std::wstring> FilesIn(const std::wstring& folder) { return testsupport::FileNamesIn(folder); }

// Installs a logger as the process's global one for the test's duration.
class GlobalLogger {
public:
    // m_previous takes the old pointer before the body overwrites it, so loggers can be nested as
    // long as they end in reverse order.
    explicit GlobalLogger(const std::string& path) : m_log(path), m_previous(g_simpleLog) { g_simpleLog = &m_log; }
    // The body runs before m_log is destroyed, so g_simpleLog isn't left pointing at a dead
    // logger.
    ~GlobalLogger() { g_simpleLog = m_previous; }
    simpleLog& Log() { return m_log; }

private:
    simpleLog m_log;
    simpleLog* m_previous;
};

TEST(SimpleLog, TimeStampHasNoLeadingZeroOnTheHour) {
    tm t = {};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 2;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 3;
    // The hour is not padded: 9 stays "9", while minute 5 becomes "05". Month 2 is March, as
    // tm_mon starts at 0.
    EXPECT_EQ(simpleLog::FormatTimeStamp(t), "[2024-03-02 9:05:03]");
    t.tm_hour = 23;
    EXPECT_EQ(simpleLog::FormatTimeStamp(t), "[2024-03-02 23:05:03]");
}

TEST(SimpleLog, LineHasStampThreadIdAndMessage) {
    ScratchDir dir;
    GlobalLogger logger(Narrow(dir.File(L"a.log")));
    simpleLog::Log();
    g_simpleLog->Write(LOG_INFO, "[INFO] value=[%d] name=[%s]", 42, "x");
    // Read while the logger is still alive, so the line must have reached the file when Write
    // returns, and the log must admit other readers.
    std::string text = ReadFileBytes(dir.File(L"a.log"));
    std::regex line(R"(\[\d{4}-\d\d-\d\d \d{1,2}:\d\d:\d\d\] (\d+) - \[INFO\] value=\[42\] name=\[x\]\r\n)");  // text mode: CR LF
    std::smatch match;
    ASSERT_TRUE(std::regex_match(text, match, line)) << text;
    EXPECT_EQ(match[1].str(), std::to_string(GetCurrentThreadId()));
}

TEST(SimpleLog, LineWrittenBeforeStartIsDropped) {
    ScratchDir dir;
    GlobalLogger logger(Narrow(dir.File(L"a.log")));
    g_simpleLog->Write(LOG_ERROR, "[ERROR] too early");
    EXPECT_TRUE(FilesIn(dir.Path()).empty());
}

TEST(SimpleLog, StartKeepsFiveNewestAndArchivesThePreviousLog) {
    ScratchDir dir;
    const std::vector<std::wstring> earlier = {L"a_2020-01-01.log", L"a_2020-01-02.log", L"a_2020-01-03.log",
                                               L"a_2020-01-04.log", L"a_2020-01-05.log", L"a_2020-01-06.log"};
    for (size_t i = 0; i < earlier.size(); ++i) {
        ASSERT_TRUE(WriteFileBytes(dir.File(earlier[i]), "old"));
        SetModifiedTime(dir.File(earlier[i]), 10 - static_cast<int>(i));  // 01 oldest
    }
    ASSERT_TRUE(WriteFileBytes(dir.File(L"a.log"), "previous run"));
    ASSERT_TRUE(WriteFileBytes(dir.File(L"other.txt"), "not ours"));
    // Older than every archive, each sharing only the name or only the
    // extension: an installer's log, another log, another file of the name.
    for (const wchar_t* foreign : {L"IXO-1234.log", L"other.log", L"a_2020-01-01.txt"}) {
        ASSERT_TRUE(WriteFileBytes(dir.File(foreign), "not ours"));
        SetModifiedTime(dir.File(foreign), 30);
    }

    GlobalLogger logger(Narrow(dir.File(L"a.log")));
    simpleLog::Log();

    // Seven files compete: six dated ones and the previous a.log, renamed with today's date. The
    // five newest stay, which are that archive and 03 to 06, so 01 and 02 go.
    std::wstring archived = L"a" + Utf8ToWide(TodaySuffix()) + L".log";
    // The run's own log is held from the start.
    std::vector<std::wstring> expected = {L"a_2020-01-03.log", L"a_2020-01-04.log", L"a_2020-01-05.log",
                                          L"a_2020-01-06.log", archived,           L"a.log",
                                          L"other.txt",        L"IXO-1234.log",    L"other.log",
                                          L"a_2020-01-01.txt"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FilesIn(dir.Path()), expected);
    EXPECT_EQ(ReadFileBytes(dir.File(archived)), "previous run");
}

TEST(SimpleLog, NameThatOnlyContainsBaseAndExtensionCountsAmongTheFive) {
    ScratchDir dir;
    for (int i = 1; i <= 5; ++i) {
        std::wstring name = L"a_2020-01-0" + std::to_wstring(i) + L".log";
        ASSERT_TRUE(WriteFileBytes(dir.File(name), "old"));
        SetModifiedTime(dir.File(name), 10 - i);
    }
    ASSERT_TRUE(WriteFileBytes(dir.File(L"a.log.bak"), "backup"));  // the oldest of all
    SetModifiedTime(dir.File(L"a.log.bak"), 20);
    ASSERT_TRUE(WriteFileBytes(dir.File(L"a.log"), "previous run"));

    GlobalLogger logger(Narrow(dir.File(L"a.log")));
    simpleLog::Log();

    std::vector<std::wstring> files = FilesIn(dir.Path());
    // a.log.bak counts because its name contains both the base and ".log". With 01 to 05 and the
    // archived a.log there are seven candidates; the two oldest, a.log.bak at 20 days and 01 at 9,
    // go.
    EXPECT_EQ(files.size(), 6u) << "the five kept and the run's own log";
    EXPECT_EQ(std::count(files.begin(), files.end(), L"a.log.bak"), 0);
}

TEST(SimpleLog, TakenDatedNamesGetACounter) {
    ScratchDir dir;
    std::string base = Narrow(dir.File(L"a"));
    std::string today = TodaySuffix();
    // The test creates each returned name itself, so the next call finds it taken and moves on to
    // _1, then _2.
    EXPECT_EQ(simpleLog::GetArchiveFileName(base + ".log"), base + today + ".log");
    ASSERT_TRUE(WriteFileBytes(dir.File(L"a" + Utf8ToWide(today) + L".log"), "x"));
    EXPECT_EQ(simpleLog::GetArchiveFileName(base + ".log"), base + today + "_1.log");
    ASSERT_TRUE(WriteFileBytes(dir.File(L"a" + Utf8ToWide(today) + L"_1.log"), "x"));
    EXPECT_EQ(simpleLog::GetArchiveFileName(base + ".log"), base + today + "_2.log");
}

TEST(SimpleLog, EmptyPathWritesNothingAndRotatesNothing) {
    ScratchDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.File(L"keep.txt"), "x"));
    wchar_t previous[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, previous);
    // The scratch folder becomes the current one, so a file wrongly made from an empty or relative
    // path would show up in the listing.
    SetCurrentDirectoryW(dir.Path().c_str());
    {
        GlobalLogger logger("");
        simpleLog::Log();
        g_simpleLog->Write(LOG_INFO, "[INFO] nowhere");
    }
    // Windows can't remove a folder that is a process's current one, so the old folder comes back
    // before dir goes out of scope.
    SetCurrentDirectoryW(previous);
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::wstring>{L"keep.txt"});
}

TEST(SimpleLog, LinesFromManyThreadsNeverInterleave) {
    ScratchDir dir;
    GlobalLogger logger(Narrow(dir.File(L"a.log")));
    simpleLog::Log();

    const int threads = 8, lines = 150;
    const std::string payload(300, 'p');
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < lines; ++i) g_simpleLog->Write(LOG_INFO, "[INFO] t=%d i=%d %s end", t, i, payload.c_str());
        });
    for (auto& w : workers) w.join();

    std::istringstream text(ReadFileBytes(dir.File(L"a.log")));
    std::regex shape(R"(\[[^\]]+\] \d+ - \[INFO\] t=(\d) i=(\d+) p{300} end)");
    std::vector<int> seen(threads, 0);
    std::string line;
    int count = 0;
    while (std::getline(text, line)) {
        // The bytes are read untranslated, so getline leaves the CR of a CR LF behind.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, shape)) << line.substr(0, 80);
        int t = std::stoi(match[1].str());
        // seen[t] is the next i expected from thread t, so a lost, repeated or reordered line
        // fails here: after i=0 and i=1 it must be 2.
        EXPECT_EQ(std::stoi(match[2].str()), seen[t]++) << "lines of one thread stay in order";
        ++count;
    }
    EXPECT_EQ(count, threads * lines);
}


// What another program may put in the log's folder before a start: a link at
// the log's own name or at a dated log's, or a second name of a file of
// somebody else's. The rotation and the lines never rename, delete or change
// what lies behind it, and never count it among the five.
TEST(SimpleLog, RotationAndLinesNeverGoThroughALinkOrASecondName) {
    enum class Plant { LinkAtLog, HardLinkAtLog, LinkAtDatedLog, HardLinkAtDatedLog };
    for (Plant plant : {Plant::LinkAtLog, Plant::HardLinkAtLog, Plant::LinkAtDatedLog, Plant::HardLinkAtDatedLog}) {
        SCOPED_TRACE(static_cast<int>(plant));
        ScratchDir dir;
        // Both folders lie in one scratch folder and so on one volume, which a hard link needs.
        const std::wstring own = dir.File(L"own\\");
        const std::wstring foreign = dir.File(L"foreign\\");
        ASSERT_TRUE(CreateDirectoryW(own.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW(foreign.c_str(), nullptr));
        const std::wstring secret = foreign + L"secret.log";
        ASSERT_TRUE(WriteFileBytes(secret, "secret"));
        SetModifiedTime(secret, 30);  // older than every log: the first to go if it counted
        const bool atLog = plant == Plant::LinkAtLog || plant == Plant::HardLinkAtLog;
        // Six dated logs, and the previous run's log unless the plant took
        // its name: the oldest beyond five go.
        std::vector<std::wstring> expected;
        for (int i = 1; i <= 6; ++i) {
            const std::wstring name = L"a_2020-01-0" + std::to_wstring(i) + L".log";
            ASSERT_TRUE(WriteFileBytes(own + name, "old"));
            SetModifiedTime(own + name, 10 - i);
            // With the plant at a.log nothing is archived, so six dated logs compete and 01 goes.
            // Otherwise the archived a.log makes seven, and 01 and 02 go.
            if (i > (atLog ? 1 : 2)) expected.push_back(name);
        }
        const std::wstring planted = own + (atLog ? L"a.log" : L"a_2019-12-31.log");
        if (plant == Plant::LinkAtLog || plant == Plant::LinkAtDatedLog)
            ASSERT_TRUE(testsupport::MakeUnixLink(secret, planted));
        else
            ASSERT_TRUE(CreateHardLinkW(planted.c_str(), secret.c_str(), nullptr));
        if (!atLog) {
            ASSERT_TRUE(WriteFileBytes(own + L"a.log", "previous run"));
            expected.push_back(L"a" + Utf8ToWide(TodaySuffix()) + L".log");
            expected.push_back(L"a.log");
        }
        expected.push_back(planted.substr(own.size()));

        {
            GlobalLogger logger(Narrow(own + L"a.log"));
            simpleLog::Log();
            g_simpleLog->Write(LOG_INFO, "[INFO] a line");
        }

        EXPECT_EQ(ReadFileBytes(secret), "secret");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(FilesIn(own), expected);
        EXPECT_EQ(FilesIn(foreign), std::vector<std::wstring>{L"secret.log"});
        // With a plant at a.log the listing above shows no other new log, so there is no line to
        // look for.
        if (!atLog) {
            EXPECT_NE(ReadFileBytes(own + L"a.log").find("[INFO] a line"), std::string::npos);
        }
    }
}

TEST(SimpleLog, TheLogIsHeldSoThatNobodyCanSwapIt) {
    ScratchDir dir;
    GlobalLogger logger(Narrow(dir.File(L"a.log")));
    simpleLog::Log();
    g_simpleLog->Write(LOG_INFO, "[INFO] first");
    // Windows refuses both calls while a handle is open that doesn't share delete access.
    EXPECT_FALSE(MoveFileExW(dir.File(L"a.log").c_str(), dir.File(L"b.log").c_str(), 0));
    EXPECT_FALSE(DeleteFileW(dir.File(L"a.log").c_str()));
    // Another instance of the program appends to it meanwhile.
    {
        // This replaces g_simpleLog for the block, and its start meets an a.log that the first
        // logger holds. The file must stay in place with its first line, and the outer logger is
        // in use again after the block.
        GlobalLogger second(Narrow(dir.File(L"a.log")));
        simpleLog::Log();
        g_simpleLog->Write(LOG_INFO, "[INFO] from the second instance");
    }
    g_simpleLog->Write(LOG_INFO, "[INFO] second");
    const std::string text = ReadFileBytes(dir.File(L"a.log"));
    const size_t first = text.find("[INFO] first");
    const size_t other = text.find("[INFO] from the second instance");
    const size_t second = text.find("[INFO] second");
    // npos is the largest size_t, so the ordered chain with a found last entry proves that the
    // other two were found as well.
    EXPECT_TRUE(first < other && other < second && second != std::string::npos) << text;
}

}  // namespace
