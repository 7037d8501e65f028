#include "uiframework/core/base/framework_log.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "foundation/system/plain_file.h"
#include "tests/support/test_paths.h"
#include "tests/support/unix_links.h"
#include "uiframework/core/base/framework_log_seams.h"
#include "uiframework/core/base/text_conversion.h"

using SkinUI::FrameworkLog;

namespace {

SYSTEMTIME g_now;

void FixedClock(SYSTEMTIME* now) {
    *now = g_now;
}

void SetClock(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
    g_now = SYSTEMTIME();
    g_now.wYear = year;
    g_now.wMonth = month;
    g_now.wDay = day;
    g_now.wHour = hour;
    g_now.wMinute = minute;
    g_now.wSecond = second;
}

std::wstring g_tempFolder;

const SkinUI::FrameworkLogFiles kPlainFiles = {&OpenPlainFile, &RenamePlainFile};

std::wstring FixedTempFolder() {
    return g_tempFolder;
}

// What the backup passes saw. Later passes run on a thread of their own, so
// the record is kept under a lock, and each pass releases the semaphore that
// the test waits on. Both live as long as the process: the passes go on until
// it ends and would come again five minutes later.
struct PassRecord {
    std::string fileName;
    int backupFlag;
    DWORD thread;
};
std::mutex g_passLock;
std::vector<PassRecord> g_passRecords;

HANDLE PassSignal() {
    static HANDLE signal = CreateSemaphoreW(nullptr, 0, 1000, nullptr);
    return signal;
}

bool RecordingPass(const std::string& fileName, int backupFlag) {
    {
        std::lock_guard<std::mutex> lock(g_passLock);
        g_passRecords.push_back(PassRecord{fileName, backupFlag, GetCurrentThreadId()});
    }
    ReleaseSemaphore(PassSignal(), 1, nullptr);
    return false;
}

// The backup pass while a test runs. Each Start leaves a schedule behind
// whose first pass may come at any moment, also after the test has set the
// clock to the backup hour; a real pass then would archive the test's file
// between the test's own steps.
bool QuietPass(const std::string&, int) {
    return false;
}

// A fixed clock (8 December 2026, 9:05:03), quiet backup threads, a scratch
// folder for the log, whose files are reached as the program reaches them.
class FrameworkLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        SkinUI::SetFrameworkLogPlace(L"", kPlainFiles);
        SetClock(2026, 12, 8, 9, 5, 3);
        SkinUI::GetFrameworkLogSeams().localTime = &FixedClock;
        SkinUI::GetFrameworkLogSeams().backupPass = &QuietPass;
        m_file = SkinUI::WideToAnsi(m_dir.File(L"vqskinui.log").c_str());
    }
    void TearDown() override {
        SkinUI::g_frameworkLog = nullptr;
        SkinUI::ResetFrameworkLogSeams();
        SkinUI::SetFrameworkLogPlace(L"", kPlainFiles);
    }
    std::string Read(const std::string& name) {
        std::wstring wide(name.begin(), name.end());
        return testsupport::ReadFileBytes(wide);
    }
    bool Exists(const std::string& name) { return FrameworkLog::FileExists(name); }
    void Put(const std::string& name, const std::string& text) {
        ASSERT_TRUE(testsupport::WriteFileBytes(std::wstring(name.begin(), name.end()), text));
    }

    testsupport::ScratchDir m_dir;
    std::string m_file;
};

// One of several threads that log at once.
struct Writer {
    FrameworkLog* log;
    int id;
    int lines;
};

DWORD WINAPI WriteLines(void* param) {
    const Writer* writer = static_cast<const Writer*>(param);
    for (int line = 0; line < writer->lines; ++line)
        FrameworkLog::Write(writer->log, 3, "[INFO] writer %d line %d %s", writer->id, line,
                            "and enough text that a line takes more than one write of the runtime");
    return 0;
}

}  // namespace

TEST_F(FrameworkLogTest, TimeStampsDatesAndTheLogFileName) {
    EXPECT_EQ("[2026-12-08 9:05:03]", FrameworkLog::GetTimeStamp());
    EXPECT_EQ("2026-12-08", FrameworkLog::GetDateString());
    SetClock(2027, 1, 31, 23, 59, 0);
    EXPECT_EQ("[2027-01-31 23:59:00]", FrameworkLog::GetTimeStamp());

    struct Case {
        const wchar_t* folder;
        const wchar_t* file;
    } cases[] = {
        {L"C:\\users\\me\\Temp", L"C:\\users\\me\\Temp\\vqskinui.log"},
        {L"C:\\users\\me\\Temp\\", L"C:\\users\\me\\Temp\\vqskinui.log"},
        {L"", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.file, FrameworkLog::BuildLogFileName(c.folder)) << c.folder;
}

TEST_F(FrameworkLogTest, ArchiveNamesTakeTheFirstFreeSuffix) {
    EXPECT_EQ(m_file + ".2026-12-08", FrameworkLog::GetArchiveFileName(m_file));
    Put(m_file + ".2026-12-08", "old");
    EXPECT_EQ(m_file + ".2026-12-08.1", FrameworkLog::GetArchiveFileName(m_file));
    Put(m_file + ".2026-12-08.1", "old");
    EXPECT_EQ(m_file + ".2026-12-08.2", FrameworkLog::GetArchiveFileName(m_file));
}

TEST_F(FrameworkLogTest, EachWriteAppendsOneLine) {
    FrameworkLog log(m_file);
    FrameworkLog::Write(&log, 3, "[INFO] %d - not started", 1);  // no current file yet
    EXPECT_FALSE(Exists(m_file));
    log.Start();
    EXPECT_EQ(m_file, log.GetCurrentFileName());
    FrameworkLog::Write(&log, 3, "[INFO] %d - OnCreate %d", 268, 1);
    SetClock(2026, 12, 8, 10, 0, 0);
    FrameworkLog::Write(&log, 1, "[INFO] %d - CStdStringPtrMap::Find: %s, %s", 268, "btn_close", "btn_close");
    FrameworkLog::Write(nullptr, 3, "[INFO] dropped");
    // Line feeds inside a message are stored as the line's own end is; a
    // message longer than any fixed buffer comes out whole, and so does one
    // that only grows past it as its line feeds are doubled.
    const std::string longName(700, 'k');
    const std::string feeds(511, '\n');
    std::string doubled;
    for (size_t i = 0; i < feeds.size(); ++i) doubled += "\r\n";
    FrameworkLog::Write(&log, 3, "[INFO] two\nlines");
    FrameworkLog::Write(&log, 3, "[INFO] %d - CStdStringPtrMap::Find: %s, %s", 268, longName.c_str(), "x");
    FrameworkLog::Write(&log, 3, "%s", feeds.c_str());
    EXPECT_EQ(
        "[2026-12-08 9:05:03] [INFO] 268 - OnCreate 1\r\n"
        "[2026-12-08 10:00:00] [INFO] 268 - CStdStringPtrMap::Find: btn_close, btn_close\r\n"
        "[2026-12-08 10:00:00] [INFO] two\r\nlines\r\n"
        "[2026-12-08 10:00:00] [INFO] 268 - CStdStringPtrMap::Find: " + longName + ", x\r\n" +
        "[2026-12-08 10:00:00] " + doubled + "\r\n",
        Read(m_file));

    // A file that cannot be opened loses the line quietly.
    FrameworkLog nowhere(SkinUI::WideToAnsi(m_dir.File(L"missing\\vqskinui.log").c_str()));
    nowhere.Start();
    FrameworkLog::Write(&nowhere, 3, "[INFO] lost");
    FrameworkLog empty("");
    empty.Start();
    FrameworkLog::Write(&empty, 3, "[INFO] lost");
}

TEST_F(FrameworkLogTest, ANightlyPassArchivesANonEmptyFileAtTheBackupHour) {
    struct Case {
        WORD hour;
        int flag;
        const char* content;  // null: no file
        bool backupHour;
        bool archived;
    } cases[] = {
        {22, 1, "line\n", false, false},
        {0, 1, "line\n", false, false},
        {23, 0, "line\n", false, false},
        {23, 1, "", true, false},
        {23, 1, nullptr, true, false},
        {23, 1, "line\n", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hour * 10 + c.flag);
        testsupport::ScratchDir dir;
        std::string file = SkinUI::WideToAnsi(dir.File(L"vqskinui.log").c_str());
        if (c.content) Put(file, c.content);
        SetClock(2026, 12, 8, c.hour, 0, 0);
        EXPECT_EQ(c.backupHour, FrameworkLog::BackupPass(file, c.flag));
        EXPECT_EQ(c.archived, Exists(file + ".2026-12-08"));
        if (c.archived) {
            EXPECT_EQ(c.content, Read(file + ".2026-12-08"));
            EXPECT_TRUE(Exists(file));
            EXPECT_EQ("", Read(file));
        } else if (c.content) {
            EXPECT_EQ(c.content, Read(file));
        }
    }
}

TEST_F(FrameworkLogTest, TwoPassesInOneNightArchiveOnlyWhatCameBetween) {
    FrameworkLog log(m_file);
    log.Start();
    FrameworkLog::Write(&log, 3, "[INFO] first");
    SetClock(2026, 12, 8, 23, 0, 0);
    EXPECT_TRUE(FrameworkLog::BackupPass(m_file, 1));
    EXPECT_TRUE(FrameworkLog::BackupPass(m_file, 1));  // nothing written since: no archive
    EXPECT_FALSE(Exists(m_file + ".2026-12-08.1"));
    FrameworkLog::Write(&log, 3, "[INFO] second");
    EXPECT_TRUE(FrameworkLog::BackupPass(m_file, 1));
    EXPECT_EQ("[2026-12-08 9:05:03] [INFO] first\r\n", Read(m_file + ".2026-12-08"));
    EXPECT_EQ("[2026-12-08 23:00:00] [INFO] second\r\n", Read(m_file + ".2026-12-08.1"));
    EXPECT_EQ("", Read(m_file));
}

TEST_F(FrameworkLogTest, WritersOnSeveralThreadsAndNightlyMovesNeverSplitOrLoseALine) {
    // Several threads log at once while the nightly pass keeps moving the file
    // away: every line must come out whole, once, in the file or one archive.
    const int kWriters = 4;
    const int kLines = 250;
    SetClock(2026, 12, 8, 23, 0, 0);
    FrameworkLog log(m_file);
    log.Start();
    std::vector<Writer> writers;
    for (int id = 0; id < kWriters; ++id) writers.push_back(Writer{&log, id, kLines});
    std::vector<HANDLE> threads;
    for (Writer& writer : writers) {
        HANDLE thread = CreateThread(nullptr, 0, &WriteLines, &writer, 0, nullptr);
        ASSERT_NE(nullptr, thread);
        threads.push_back(thread);
    }
    while (WaitForMultipleObjects(static_cast<DWORD>(threads.size()), threads.data(), TRUE, 0) == WAIT_TIMEOUT)
        FrameworkLog::BackupPass(m_file, 1);
    for (HANDLE thread : threads) CloseHandle(thread);
    log.Close();

    // The archives take the suffixes in turn; closing made the last one.
    std::string all = Read(m_file + ".2026-12-08");
    for (int n = 1; Exists(m_file + ".2026-12-08." + std::to_string(n)); ++n)
        all += Read(m_file + ".2026-12-08." + std::to_string(n));
    std::vector<std::vector<int>> seen(kWriters, std::vector<int>(kLines, 0));
    size_t start = 0;
    int whole = 0;
    while (start < all.size()) {
        size_t end = all.find("\r\n", start);
        ASSERT_NE(std::string::npos, end) << "an unfinished line at the end";
        const std::string line = all.substr(start, end - start);
        start = end + 2;
        int id = -1, number = -1, used = 0;
        char tail[128] = {};
        ASSERT_EQ(3, sscanf(line.c_str(), "[2026-12-08 23:00:00] [INFO] writer %d line %d %127[^\n]%n", &id, &number,
                            tail, &used))
            << line;
        ASSERT_EQ(line.size(), static_cast<size_t>(used)) << line;
        ASSERT_STREQ("and enough text that a line takes more than one write of the runtime", tail) << line;
        ASSERT_TRUE(id >= 0 && id < kWriters && number >= 0 && number < kLines) << line;
        ++seen[id][number];
        ++whole;
    }
    EXPECT_EQ(kWriters * kLines, whole);
    for (int id = 0; id < kWriters; ++id)
        for (int number = 0; number < kLines; ++number) EXPECT_EQ(1, seen[id][number]) << id << "/" << number;
}

TEST_F(FrameworkLogTest, AFileThatCannotMoveKeepsItsLines) {
    Put(m_file, "kept\n");
    // Held open without delete sharing: the move fails.
    HANDLE holder = CreateFileA(m_file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, holder);
    SetClock(2026, 12, 8, 23, 0, 0);
    EXPECT_TRUE(FrameworkLog::BackupPass(m_file, 1));
    {
        FrameworkLog log(m_file);
        log.Start();
    }  // the closing move fails too
    CloseHandle(holder);
    EXPECT_FALSE(Exists(m_file + ".2026-12-08"));
    EXPECT_EQ("kept\n", Read(m_file));
}

TEST_F(FrameworkLogTest, ClosingArchivesTheRunAndClearsTheGlobalFirst) {
    for (int run = 0; run < 2; ++run) {
        FrameworkLog log(m_file);
        log.Start();
        SkinUI::g_frameworkLog = &log;
        FrameworkLog::Write(SkinUI::g_frameworkLog, 3, "[INFO] run %d", run);
        log.Close();
        EXPECT_EQ(nullptr, SkinUI::g_frameworkLog);
        FrameworkLog::Write(&log, 3, "[INFO] after close");  // dropped
    }
    EXPECT_EQ("[2026-12-08 9:05:03] [INFO] run 0\r\n", Read(m_file + ".2026-12-08"));
    EXPECT_EQ("[2026-12-08 9:05:03] [INFO] run 1\r\n", Read(m_file + ".2026-12-08.1"));
    EXPECT_TRUE(Exists(m_file));
    EXPECT_EQ("", Read(m_file));

    // Another logger's close leaves the global alone.
    FrameworkLog published(m_file);
    SkinUI::g_frameworkLog = &published;
    {
        FrameworkLog other(SkinUI::WideToAnsi(m_dir.File(L"other.log").c_str()));
    }
    EXPECT_EQ(&published, SkinUI::g_frameworkLog);
}

TEST_F(FrameworkLogTest, OpenPublishesOneLoggerAndStartsABackupScheduleEachTime) {
    // Without a trailing backslash: the name still gets one separator.
    g_tempFolder = m_dir.Path().substr(0, m_dir.Path().size() - 1);
    SkinUI::GetFrameworkLogSeams().tempFolder = &FixedTempFolder;
    ASSERT_NE(nullptr, PassSignal());
    {
        std::lock_guard<std::mutex> lock(g_passLock);
        g_passRecords.clear();
    }
    SkinUI::GetFrameworkLogSeams().backupPass = &RecordingPass;

    FrameworkLog::Open();
    FrameworkLog* first = SkinUI::g_frameworkLog;
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(m_file, first->GetCurrentFileName());
    FrameworkLog::Open();
    EXPECT_EQ(first, SkinUI::g_frameworkLog);
    EXPECT_EQ(2u, first->GetBackupCount());

    // Each schedule makes its first pass at once. A pass of a schedule that
    // an earlier test started (over that test's file) may come in too and is
    // left aside. The bound only turns a missing pass into a failure.
    std::vector<PassRecord> ours;
    while (ours.size() < 2) {
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(PassSignal(), 30000)) << ours.size() << " passes seen";
        std::lock_guard<std::mutex> lock(g_passLock);
        ours.clear();
        for (const PassRecord& record : g_passRecords) {
            if (record.fileName == m_file) ours.push_back(record);
        }
    }
    EXPECT_EQ(2u, ours.size());
    for (const PassRecord& record : ours) EXPECT_EQ(1, record.backupFlag);

    FrameworkLog::Write(SkinUI::g_frameworkLog, 3, "[INFO] %d - OnCreate 1", 7);
    EXPECT_EQ("[2026-12-08 9:05:03] [INFO] 7 - OnCreate 1\r\n", Read(m_file));
}

TEST_F(FrameworkLogTest, AScheduleStartedInTheBackupHourArchivesAtOnce) {
    // Two schedules over two files: the passes of one must not hold up or
    // replace those of the other.
    const std::string second = SkinUI::WideToAnsi(m_dir.File(L"second.log").c_str());
    Put(m_file, "[2026-12-08 22:59:59] [INFO] late\r\n");
    Put(second, "[2026-12-08 22:59:59] [INFO] other\r\n");
    SetClock(2026, 12, 8, 23, 0, 0);
    SkinUI::GetFrameworkLogSeams().backupPass = &FrameworkLog::BackupPass;
    FrameworkLog log(m_file);
    FrameworkLog other(second);
    log.Start();
    other.Start();
    EXPECT_EQ(1u, log.GetBackupCount());
    // Back to quiet passes before the files are read: a pass still to come
    // (none should) must not move them meanwhile.
    SkinUI::GetFrameworkLogSeams().backupPass = &QuietPass;
    EXPECT_EQ("[2026-12-08 22:59:59] [INFO] late\r\n", Read(m_file + ".2026-12-08"));
    EXPECT_EQ("[2026-12-08 22:59:59] [INFO] other\r\n", Read(second + ".2026-12-08"));
    EXPECT_TRUE(Exists(m_file));
    EXPECT_EQ("", Read(m_file));
}

TEST_F(FrameworkLogTest, LaterPassesOfEveryScheduleComeFromOneThreadOfTheirOwn) {
    const std::string files[] = {m_file, SkinUI::WideToAnsi(m_dir.File(L"second.log").c_str())};
    {
        std::lock_guard<std::mutex> lock(g_passLock);
        g_passRecords.clear();
    }
    SkinUI::GetFrameworkLogSeams().passIntervalMs = 20;
    SkinUI::GetFrameworkLogSeams().backupPass = &RecordingPass;
    FrameworkLog first(files[0]);
    FrameworkLog second(files[1]);
    first.Start();
    second.Start();
    // Each schedule's first pass came at once, on this thread; wait for two
    // later ones of each. The bound only turns a missing pass into a failure.
    std::vector<PassRecord> later[2];
    while (later[0].size() < 2 || later[1].size() < 2) {
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(PassSignal(), 30000));
        std::lock_guard<std::mutex> lock(g_passLock);
        for (auto& passes : later) passes.clear();
        for (const PassRecord& record : g_passRecords) {
            for (int i = 0; i < 2; ++i) {
                if (record.fileName == files[i] && record.thread != GetCurrentThreadId()) later[i].push_back(record);
            }
        }
    }
    SkinUI::GetFrameworkLogSeams().backupPass = &QuietPass;
    SkinUI::GetFrameworkLogSeams().passIntervalMs = 300000;
    EXPECT_EQ(later[0][0].thread, later[1][0].thread);
    EXPECT_EQ(later[0][0].thread, later[0][1].thread);
    EXPECT_EQ(1, later[1][1].backupFlag);
}

// The log's folder is the one the program names; without the functions that
// reach files as plain files, nothing is written at all.
TEST_F(FrameworkLogTest, TheLogGoesWhereTheProgramSaysAndOnlyThroughItsFunctions) {
    SkinUI::ResetFrameworkLogSeams();
    SkinUI::GetFrameworkLogSeams().localTime = &FixedClock;
    SkinUI::GetFrameworkLogSeams().backupPass = &QuietPass;
    EXPECT_EQ(L"", SkinUI::GetFrameworkLogSeams().tempFolder()) << "no folder until the program names one";
    SkinUI::SetFrameworkLogPlace(m_dir.Path(), kPlainFiles);
    EXPECT_EQ(m_dir.Path(), SkinUI::GetFrameworkLogSeams().tempFolder());

    SkinUI::SetFrameworkLogPlace(m_dir.Path(), {nullptr, nullptr});
    {
        FrameworkLog log(m_file);
        log.Start();
        FrameworkLog::Write(&log, 3, "[INFO] lost");
    }
    EXPECT_FALSE(Exists(m_file));
}

// A link or a second name put at the log's name leads to a file of somebody
// else's: no line is appended to it, it is neither emptied nor moved to an
// archive name, by the nightly pass or the closing one.
TEST_F(FrameworkLogTest, NoLineOrArchiveMoveGoesThroughALink) {
    for (bool hardLink : {false, true}) {
        SCOPED_TRACE(hardLink ? "second name" : "link");
        testsupport::ScratchDir own;
        testsupport::ScratchDir foreign;
        const std::wstring secret = foreign.File(L"secret.txt");
        ASSERT_TRUE(testsupport::WriteFileBytes(secret, "secret\n"));
        const std::wstring wide = own.File(L"vqskinui.log");
        ASSERT_TRUE(hardLink ? CreateHardLinkW(wide.c_str(), secret.c_str(), nullptr) != FALSE
                             : testsupport::MakeUnixLink(secret, wide));
        const std::string name = SkinUI::WideToAnsi(wide.c_str());
        SetClock(2026, 12, 8, 23, 0, 0);
        {
            FrameworkLog log(name);
            log.Start();
            FrameworkLog::Write(&log, 3, "[INFO] a line");
            EXPECT_TRUE(FrameworkLog::BackupPass(name, 1));
            EXPECT_FALSE(FrameworkLog::ReopenFile(name));
        }  // the closing move
        EXPECT_EQ("secret\n", testsupport::ReadFileBytes(secret));
        EXPECT_FALSE(Exists(name + ".2026-12-08"));
        EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(wide.c_str())) << "the link stays where it was";
    }
}
