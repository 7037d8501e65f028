// The size check, the MD5 check with its retries and re-flush, and the rename
// with its tries against a file another process holds. Waits are recorded,
// not slept: the tests check the rule.
#include "tests/download/downloader_probe.h"

#include "foundation/hash/md5.h"
#include "foundation/system/download_error_code.h"
#include "foundation/system/string_util.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using dlprobe::CapturedLog;
using dlprobe::ProbeDownloader;
using dlprobe::RecordedWaits;
using dlprobe::RecordingObserver;
using testsupport::ReadFileBytes;
using testsupport::ScratchDir;
using testsupport::WriteFileBytes;

namespace {

// Has the form of a digest but belongs to none of the test files. It is in upper case, as the log
// prints the expected text.
const char kOtherMd5[] = "0123456789ABCDEF0123456789ABCDEF";

// The order of the members matters: log is built from dir, and downloader is given the observer's
// address. Destruction runs backwards, so the downloader goes before the observer it points to.
struct ChecksFixture {
    ScratchDir dir;
    CapturedLog log{dir};
    RecordedWaits waits;
    RecordingObserver observer;
    ProbeDownloader downloader{&observer};
};

// Repeatable bytes without randomness: 3, 10, 17 and so on, wrapping at 251, so index 36 gives 255
// % 251 = 4. The same size gives the same digest in every run.
std::string PackageBytes(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 7 + 3) % 251);
    }
    return bytes;
}

TEST(CheckFileSizeTest, ComparesWithTheTotalAndReportsAMismatchOnlyWhenAsked)
{
    ChecksFixture f;
    const std::wstring path = f.dir.File(L"package.bin");
    ASSERT_TRUE(WriteFileBytes(path, PackageBytes(1234)));
    EXPECT_EQ(1234, f.downloader.GetLocalFileSize(path));
    // A missing file counts as size 0, so this method alone cannot tell it from an empty one.
    EXPECT_EQ(0, f.downloader.GetLocalFileSize(f.dir.File(L"missing.bin")));

    f.downloader.m_totalSize = 1234;
    EXPECT_TRUE(f.downloader.CheckFileSize(path, true));

    // One byte short and one byte long are both another file.
    for (int64_t total : {1235, 1233}) {
        f.downloader.m_totalSize = total;
        EXPECT_FALSE(f.downloader.CheckFileSize(path, false)) << total;
    }
    // Both mismatches above were checked with the flag off: the answer is false, but no event goes
    // out and the status stays 0.
    EXPECT_TRUE(f.observer.Events().empty());
    EXPECT_EQ(0, f.downloader.m_status.load());
    // The loop ended on 1233, and the log line expected below names 1235.
    f.downloader.m_totalSize = 1235;

    EXPECT_FALSE(f.downloader.CheckFileSize(path, true));
    EXPECT_EQ(DOWNLOAD_SIZE_MISMATCH, f.downloader.m_status.load());
    EXPECT_EQ(1u, f.log.Count("[ERROR] multi, check file size incorrect! local_size=[1234], dst_size=[1235]"));

    // A file that is not there: the event carries the system's error code.
    EXPECT_FALSE(f.downloader.CheckFileSize(f.dir.File(L"missing.bin"), true));
    // The two events come from the two calls with the flag on, the mismatch first and the missing
    // file second. The status and the log line were checked between the calls, so they belong to
    // the mismatch alone.
    const auto events = f.observer.Events();
    ASSERT_EQ(2u, events.size());
    EXPECT_EQ(ns_FYR::TASK_EVT_PKG_OPT_FAILED, events[0].type);
    EXPECT_EQ(ns_FYR::PKG_OPT_FILE_SIZE, events[0].value1);
    EXPECT_EQ(ns_FYR::TASK_EVT_PKG_OPT_FAILED, events[1].type);
    EXPECT_EQ(ns_FYR::PKG_OPT_FILE_SIZE, events[1].value1);
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, events[1].value2);
}

TEST(CheckFileMd5Test, FindsTheFilesDigestAnywhereInTheExpectedText)
{
    struct Case {
        const char* name;
        std::string expected; // given to SetServerMd5; {md5} stands for the file's digest
    };
    const Case cases[] = {
        {"second of two digests", std::string(kOtherMd5) + ",{md5}"},
        {"given in lower case", "{md5}"},
        {"inside other text", "md5: {md5};"},
    };
    for (const Case& c : cases) {
        ChecksFixture f;
        const std::wstring path = f.dir.File(L"package.bin");
        const std::string bytes = PackageBytes(100000);
        ASSERT_TRUE(WriteFileBytes(path, bytes));
        // The digest goes into the expected text in lower case while the downloader reports it in
        // upper case, so each case also shows that letter case does not matter.
        const std::string lower = GetBufferMd5(bytes.data(), bytes.size());
        std::string expected = c.expected;
        // The 5 is the length of the placeholder. A new case must contain it, or find returns npos
        // and replace throws.
        expected.replace(expected.find("{md5}"), 5, lower);
        f.downloader.SetServerMd5(expected);

        EXPECT_TRUE(f.downloader.CheckFileMd5(path, true)) << c.name;

        const std::string upper = ToUpperText(lower);
        EXPECT_EQ(upper, f.downloader.GetFileMd5Upper(path));
        const auto events = f.observer.Events();
        // The digest is reported before the match. Since the first check succeeds, no wait is
        // recorded and the log says retry 0.
        ASSERT_EQ(2u, events.size()) << c.name;
        EXPECT_EQ(ns_FYR::TASK_EVT_FILE_MD5, events[0].type);
        EXPECT_EQ(upper, events[0].text);
        EXPECT_EQ(ns_FYR::TASK_EVT_MATCH_MD5, events[1].type);
        EXPECT_TRUE(f.waits.Get().empty()) << c.name;
        EXPECT_EQ(0, f.downloader.m_status.load());
        EXPECT_EQ(1u, f.log.Count("[INFO] multi, check md5 ok .  retry=[0], file_md5=[" + upper + "]."));
    }
}

TEST(CheckFileMd5Test, AnExpectedTextOfFewerThanThreeCharactersFailsAtOnce)
{
    ChecksFixture f;
    const std::wstring path = f.dir.File(L"package.bin");
    ASSERT_TRUE(WriteFileBytes(path, PackageBytes(10)));
    // Two characters, the longest text that is still refused.
    f.downloader.SetServerMd5("AB");

    EXPECT_FALSE(f.downloader.CheckFileMd5(path, true));

    // No digest event, no wait and no status: the refusal comes before the retries. A caller sees
    // false with the status still 0, unlike after a real mismatch.
    EXPECT_TRUE(f.observer.Events().empty());
    EXPECT_TRUE(f.waits.Get().empty());
    EXPECT_EQ(0, f.downloader.m_status.load());
}

TEST(CheckFileMd5Test, AMismatchIsCheckedFiveTimesAndOnceMoreAfterARefresh)
{
    ChecksFixture f;
    const std::wstring path = f.dir.File(L"package.bin");
    const std::string bytes = PackageBytes(5000);
    ASSERT_TRUE(WriteFileBytes(path, bytes));
    f.downloader.SetServerMd5(kOtherMd5);

    EXPECT_FALSE(f.downloader.CheckFileMd5(path, true));

    // The delay grows by 300 ms with each failed check: 300, 600, 900, 1200. The fifth failure is
    // followed by no such delay; the closing 1000 belongs to the refresh, as the unreadable file
    // below, which skips the refresh, does not have it.
    EXPECT_EQ(std::vector<uint32_t>({300, 600, 900, 1200, 1000}), f.waits.Get());
    EXPECT_EQ(DOWNLOAD_MD5_MISMATCH, f.downloader.m_status.load());
    const auto events = f.observer.Events();
    ASSERT_EQ(1u, events.size()) << "the digest is reported once, and no match";
    EXPECT_EQ(ns_FYR::TASK_EVT_FILE_MD5, events[0].type);
    const std::string upper = ToUpperText(GetBufferMd5(bytes.data(), bytes.size()));
    for (int check = 1; check <= 4; ++check) {
        EXPECT_EQ(1u, f.log.Count("[INFO] multi, check md5 retry=[" + std::to_string(check) + "/5], delay=[" +
                                  std::to_string(check * 300) + "]ms."));
    }
    // The retry number in this line counts from 0, so 4/5 is the fifth check, while the delay
    // lines above count from 1.
    EXPECT_EQ(1u, f.log.Count("[WARN] multi, check md5 failed! retry=[4/5], file_md5=[" + upper +
                              "], expected=[" + kOtherMd5 + "]."));
    // Five for the checks before the refresh. The sixth failure has its own error line, and the
    // closing error does not match this text because its wording differs after the word failed.
    EXPECT_EQ(5u, f.log.Count("[WARN] multi, check md5 failed!"));
    EXPECT_EQ(1u, f.log.Count("[WARN] multi, all retries failed, try flush file buffers again."));
    EXPECT_EQ(1u, f.log.Count("[INFO] multi, re-flush file buffers ok, cost=["));
    EXPECT_EQ(1u, f.log.Count("[ERROR] multi, check md5 still failed after re-flush! file_md5=[" + upper + "]."));
    EXPECT_EQ(1u, f.log.Count("[ERROR] multi, check md5 failed after all retries!"));
    // The refresh works on the downloaded file itself, so the test makes sure that its content
    // survives.
    EXPECT_EQ(bytes, ReadFileBytes(path)) << "the checks leave the file as it was";
}

TEST(CheckFileMd5Test, AnUnreadableFileFailsEveryCheckAndSkipsTheRefresh)
{
    ChecksFixture f;
    f.downloader.SetServerMd5(kOtherMd5);

    EXPECT_FALSE(f.downloader.CheckFileMd5(f.dir.File(L"missing.bin"), true));

    // The same four delays as for a mismatch but without the 1000 of the refresh.
    EXPECT_EQ(std::vector<uint32_t>({300, 600, 900, 1200}), f.waits.Get());
    EXPECT_EQ(DOWNLOAD_MD5_MISMATCH, f.downloader.m_status.load());
    const auto events = f.observer.Events();
    ASSERT_EQ(1u, events.size());
    // The digest event is sent even when no digest could be made, and its text is then empty.
    EXPECT_EQ("", events[0].text);
    EXPECT_EQ(1u, f.log.Count("[ERROR] multi, check md5 failed after all retries!"));
}

// A file that only reaches its final bytes during the checks' waits, as when
// a scanner releases it: the check that sees the final bytes matches.
std::wstring g_lateFile;
// The sleep handler is a plain function pointer that carries no state, so the test hands it the
// file, the bytes and the count through these globals and sets them anew before use.
std::string g_lateBytes;
int g_lateAfterWaits = 0;
int g_waitsSeen = 0;

// Writes the final bytes on one wait, the one whose number equals g_lateAfterWaits; the comparison
// is for equality, so later waits leave the file alone. The length of the wait is ignored.
void CompleteFileOnWait(uint32_t)
{
    if (++g_waitsSeen == g_lateAfterWaits) {
        WriteFileBytes(g_lateFile, g_lateBytes);
    }
}

TEST(CheckFileMd5Test, ALaterCheckThatSeesTheFinalBytesMatches)
{
    ChecksFixture f;
    const std::wstring path = f.dir.File(L"package.bin");
    g_lateBytes = PackageBytes(70000);
    std::string early = g_lateBytes;
    // Changes the last byte and keeps the size, so the digest alone can tell the two files apart.
    early[69999] ^= 0x5a;
    ASSERT_TRUE(WriteFileBytes(path, early));
    g_lateFile = path;
    // The checks run like this: the first fails, wait 1; the second fails, wait 2 writes the final
    // bytes; the third matches. The log therefore says retry 2.
    g_lateAfterWaits = 2;
    g_waitsSeen = 0;
    ns_FYR::SetEngineSleepHandler(&CompleteFileOnWait);
    f.downloader.SetServerMd5(GetBufferMd5(g_lateBytes.data(), g_lateBytes.size()));

    const bool matched = f.downloader.CheckFileMd5(path, true);
    // Taken out before the expectations, so that no later wait in the process reaches a handler
    // that writes to this test's file.
    ns_FYR::SetEngineSleepHandler(nullptr);

    EXPECT_TRUE(matched);
    EXPECT_EQ(2, g_waitsSeen);
    EXPECT_EQ(0, f.downloader.m_status.load());
    // Three checks but two events: the digest is reported once, then the match.
    const std::vector<int> types = {ns_FYR::TASK_EVT_FILE_MD5, ns_FYR::TASK_EVT_MATCH_MD5};
    EXPECT_EQ(types, f.observer.Types());
    EXPECT_EQ(1u, f.log.Count("[INFO] multi, check md5 ok .  retry=[2], file_md5=["));
}

TEST(RenameToTargetTest, ReplacesAnExistingTarget)
{
    ChecksFixture f;
    const std::wstring temp = f.dir.File(L"package.bin.~P2S");
    const std::wstring target = f.dir.File(L"package.bin");
    ASSERT_TRUE(WriteFileBytes(temp, "new package"));
    ASSERT_TRUE(WriteFileBytes(target, "an old package of another size"));

    EXPECT_TRUE(f.downloader.RenameToTarget(temp, target));

    EXPECT_EQ("new package", ReadFileBytes(target));
    // The temporary file must be gone, which tells a rename from a copy.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(temp.c_str()));
    EXPECT_TRUE(f.observer.Events().empty());
    EXPECT_TRUE(f.waits.Get().empty());
}

// Runs only in the child process that RenameToTargetTest starts: opens the
// file named by IXO_HOLD_FILE without any sharing, signals IXO_HOLD_READY and
// keeps the file until IXO_HOLD_RELEASE is signalled.
TEST(FileHolderHelper, DISABLED_HoldOpenUntilReleased)
{
    wchar_t path[MAX_PATH] = {};
    wchar_t ready[128] = {};
    wchar_t release[128] = {};
    // Without the three variables the helper stops here, so running it by hand fails instead of
    // holding some file.
    ASSERT_GT(GetEnvironmentVariableW(L"IXO_HOLD_FILE", path, MAX_PATH), 0u);
    ASSERT_GT(GetEnvironmentVariableW(L"IXO_HOLD_READY", ready, 128), 0u);
    ASSERT_GT(GetEnvironmentVariableW(L"IXO_HOLD_RELEASE", release, 128), 0u);
    // Share mode 0 makes other attempts to open the file fail with ERROR_SHARING_VIOLATION, the
    // err=32 that the rename test looks for in the log.
    HANDLE file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    HANDLE readyEvent = OpenEventW(EVENT_MODIFY_STATE, FALSE, ready);
    HANDLE releaseEvent = OpenEventW(SYNCHRONIZE, FALSE, release);
    ASSERT_NE(nullptr, readyEvent);
    ASSERT_NE(nullptr, releaseEvent);
    // Signalled after the open has succeeded, so a parent that sees the event can rely on the file
    // being held.
    SetEvent(readyEvent);
    // The limit lets the helper end by itself if the parent dies without signalling.
    WaitForSingleObject(releaseEvent, 120000);
    CloseHandle(file);
    CloseHandle(readyEvent);
    CloseHandle(releaseEvent);
}

// Another process of this test program holding a file without sharing.
class FileHolder {
public:
    explicit FileHolder(const std::wstring& path)
    {
        // Process id and tick count keep the event names of test programs running side by side
        // apart.
        const std::wstring suffix = std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(GetTickCount());
        const std::wstring ready = L"ixo_hold_ready_" + suffix;
        const std::wstring release = L"ixo_hold_release_" + suffix;
        // Both events exist before the child starts, because the child opens them by name and does
        // not create them. They are manual-reset and stay signalled once set, even if the other
        // side waits later.
        m_ready = CreateEventW(nullptr, TRUE, FALSE, ready.c_str());
        m_release = CreateEventW(nullptr, TRUE, FALSE, release.c_str());
        // Set in this process and inherited by the child, since CreateProcessW below is given no
        // environment of its own.
        SetEnvironmentVariableW(L"IXO_HOLD_FILE", path.c_str());
        SetEnvironmentVariableW(L"IXO_HOLD_READY", ready.c_str());
        SetEnvironmentVariableW(L"IXO_HOLD_RELEASE", release.c_str());
        wchar_t self[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring command = L"\"" + std::wstring(self) +
                               L"\" --gtest_also_run_disabled_tests --gtest_filter=FileHolderHelper.*";
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        if (CreateProcessW(self, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &m_process)) {
            CloseHandle(m_process.hThread);
            // The process handle is in the list so that a child that ends early is noticed at once
            // and not after 30 seconds. That wakes the wait with index 1, and m_holding stays
            // false.
            HANDLE waitFor[] = {m_ready, m_process.hProcess};
            m_holding = WaitForMultipleObjects(2, waitFor, FALSE, 30000) == WAIT_OBJECT_0;
        }
    }
    ~FileHolder()
    {
        // Release first, then wait for the exit: once the destructor is through, the file is
        // normally free again. If the child never started, there is no process to wait for and
        // just the events are closed.
        SetEvent(m_release);
        if (m_process.hProcess != nullptr) {
            WaitForSingleObject(m_process.hProcess, 30000);
            CloseHandle(m_process.hProcess);
        }
        CloseHandle(m_ready);
        CloseHandle(m_release);
    }
    // A copy would close the same handles a second time.
    FileHolder(const FileHolder&) = delete;
    FileHolder& operator=(const FileHolder&) = delete;

    bool Holding() const { return m_holding; }
    DWORD ProcessId() const { return m_process.dwProcessId; }

private:
    HANDLE m_ready = nullptr;
    HANDLE m_release = nullptr;
    PROCESS_INFORMATION m_process = {};
    bool m_holding = false;
};

TEST(RenameToTargetTest, AFileHeldByAnotherProcessIsTriedFifteenTimesAndKept)
{
    ChecksFixture f;
    const std::wstring temp = f.dir.File(L"package.bin.~P2S");
    const std::wstring target = f.dir.File(L"package.bin");
    const std::string bytes = PackageBytes(4096);
    ASSERT_TRUE(WriteFileBytes(temp, bytes));
    bool renamed = true;
    // Kept outside the block because the log check at the end needs the id after the holder is
    // gone.
    DWORD holderId = 0;
    {
        // The inner block ends the holder before the bytes are read back below; while it holds the
        // file without sharing, that read would fail.
        FileHolder holder(temp);
        ASSERT_TRUE(holder.Holding()) << "the holding process did not start";
        holderId = holder.ProcessId();
        renamed = f.downloader.RenameToTarget(temp, target);
    }

    EXPECT_FALSE(renamed);
    std::vector<uint32_t> expectedWaits;
    for (uint32_t attempt = 1; attempt <= 15; ++attempt) {
        // A wait of attempt * 1000 ms follows each failed try, the fifteenth included. Together
        // that is 120000 ms, which is recorded and not slept, so the holder's own limit does not
        // run out.
        expectedWaits.push_back(attempt * 1000);
        EXPECT_EQ(1u, f.log.Count("[ERROR] rename failed, try=" + std::to_string(attempt) + ", err=32"))
            << f.log.Text();
    }
    EXPECT_EQ(expectedWaits, f.waits.Get());
    EXPECT_EQ(1u, f.log.Count("[ERROR] multi, revert file name failed! error=[-1]."));
    EXPECT_EQ(DOWNLOAD_FILE_OPERATION_FAILED, f.downloader.m_status.load());
    const auto events = f.observer.Events();
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(ns_FYR::TASK_EVT_PKG_OPT_FAILED, events[0].type);
    EXPECT_EQ(ns_FYR::PKG_OPT_RENAME, events[0].value1);
    // The event carries -1, not the system's 32, which appears in the log lines of the single
    // tries.
    EXPECT_EQ(-1, events[0].value2);
    EXPECT_EQ(bytes, ReadFileBytes(temp)) << "the downloaded bytes stay for the next try";
    // Wine's Restart Manager lists no holder, so the holder lines appear only
    // on Windows: there, every try names the holding process.
    const size_t holderLines = f.log.Count("locked the file=[");
    if (holderLines > 0) {
        EXPECT_EQ(15u, f.log.Count("[WARN] process=[" + std::to_string(holderId) + "]["));
    }
}

} // namespace
