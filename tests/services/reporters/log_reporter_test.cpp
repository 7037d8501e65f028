// The log reporter against the substitute: what it uploads, the whitelist and
// report bodies, and when it sends nothing.
#include "services/reporters/log_reporter.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "foundation/hash/md5.h"
#include "foundation/system/client_sign.h"
#include "foundation/system/file_version.h"
#include "foundation/system/text_convert.h"
#include "tests/services/reporters/reporter_test_support.h"
#include "tests/support/own_temp_world.h"
#include "tests/support/unix_links.h"

namespace {

using testsupport::ApiHostsScope;
using testsupport::ApiJournal;
using testsupport::CapturedLog;
using testsupport::ChosenHeaders;
using testsupport::EntryOf;
using testsupport::ExpectedPart;
using testsupport::RoutePaths;
using testsupport::ScriptReply;
using testsupport::TempFolderScope;
using testsupport::TestId;
using testsupport::UploadedPart;
using testsupport::WriteFileBytes;
using Paths = std::vector<std::string>;

// A complete run calls the token route first, then the upload route once per file, then the
// whitelist and finally the report; the journal comparisons below rely on that order.
const char* const kUpload = "/v1/product/downloader/upload-log-file";
const char* const kWhitelist = "/v1/product/logs/whitelist";
const char* const kReport = "/v1/product/logs/report";
const char* const kToken = "/v3/user/client/token";

// Bytes that a text-mode or line-ending conversion would change.
std::string BinaryLog(size_t size) {
    std::string bytes;
    // 7 and 256 have no common factor, so from 256 bytes on every byte value occurs, zero
    // included.
    for (size_t i = 0; i < size; ++i) bytes.push_back(static_cast<char>((i * 7) % 256));
    // The tail adds eight bytes; 0x1A among them is the end-of-file mark of Windows text mode,
    // where a text-mode read would stop.
    return bytes + "\r\n\x1a\r\nend";
}

// Signature and version are asked for at run time, since fixed texts would tie the expectations to
// one machine and one executable.
std::string Sign() { return WideToUtf8(GetClientSign(L"Talvenor")); }
std::string Version() { return WideToUtf8(GetExeFileVersion()); }

// The `data` object the substitute answers for an upload.
std::string UploadData(const std::string& name, const std::string& bytes) {
    // The key holds the first eight digits of the MD5, so a changed byte alters both "file_md5"
    // and "file_key". The name is inserted unescaped and must not contain quotes or backslashes.
    std::string md5 = GetBufferMd5(bytes.data(), bytes.size());
    return "{\"file_name\":\"" + name + "\",\"file_size\":" + std::to_string(bytes.size()) + ",\"file_md5\":\"" +
           md5 + "\",\"file_key\":\"logs/" + md5.substr(0, 8) + "/" + name + "\"}";
}

// The members come without braces, so the whitelist body only wraps them, while the report body
// appends its own members after them.
std::string Identity() {
    return "\"client_sign\":\"" + Sign() + "\",\"pid\":14424,\"version\":\"" + Version() + "\"";
}

TEST(LogReporterTest, OnlyTheProgramLogMakesOneUploadAndOneFilesObject) {
    TempFolderScope temp;
    std::string programLog = BinaryLog(9000);  // more than the journal keeps of a body
    ASSERT_TRUE(temp.WriteProgramLog(programLog));
    const std::string id = TestId("logonly");
    // Both hosts get the same id; ApiJournal keeps them apart by the host name in its second
    // argument.
    ApiHostsScope hosts("id=" + id, "id=" + id);

    CLogReporter reporter;
    // An empty installer log names only SubPack files in the current folder.
    EXPECT_TRUE(reporter.SendFile(L""));

    std::vector<testsupport::JournalEntry> primary = ApiJournal(id, "https_primary");
    EXPECT_EQ(RoutePaths(primary), (Paths{kToken, kUpload, kWhitelist, kReport}));
    // The fallback is asked only after a failure, so it must stay unused when the primary answers
    // everything.
    EXPECT_TRUE(ApiJournal(id, "https_fallback").empty());

    testsupport::JournalEntry upload = EntryOf(primary, kUpload);
    EXPECT_EQ(UploadedPart(upload), ExpectedPart("vqIXO.log", programLog));
    // libcurl sends the form's Content-Type line (with its boundary) after the
    // other lines, and drops a line whose value is empty (a program without a
    // version resource has no version).
    Paths uploadHeaders = {"Authorization: " + EntryOf(primary, kReport).Header("Authorization"),
                           "X-App-Key: e80p7x78p3p5d29j68h8o44e.gafl", "X-Client-Type: 1", "X-Lang: en-us",
                           "X-Client-Sn: " + Sign(), "X-Prod-Id: 14424"};
    if (!Version().empty()) uploadHeaders.push_back("X-Prod-Ver: " + Version());
    uploadHeaders.push_back("Content-Type: multipart/form-data");
    EXPECT_EQ(ChosenHeaders(upload), uploadHeaders);
    // The prefix is 22 characters long. The comparison above only shows that the requests agree,
    // so this makes sure that the line really holds a bearer token.
    EXPECT_EQ(uploadHeaders[0].compare(0, 22, "Authorization: Bearer "), 0);

    Paths jsonHeaders = {uploadHeaders[0], "Content-Type: application/json"};
    EXPECT_EQ(ChosenHeaders(EntryOf(primary, kWhitelist)), jsonHeaders);
    EXPECT_EQ(EntryOf(primary, kWhitelist).body, "{" + Identity() + "}");
    EXPECT_EQ(ChosenHeaders(EntryOf(primary, kReport)), jsonHeaders);
    // No remark was set, so the body has no "remark" member at all rather than an empty one.
    EXPECT_EQ(EntryOf(primary, kReport).body,
              "{" + Identity() + ",\"type\":2,\"files\":[" + UploadData("vqIXO.log", programLog) + "]}");
}

TEST(LogReporterTest, UploadsTheInstallerLogAndItsSubPackLogsInOrderWithTheRemark) {
    TempFolderScope temp;  // no program log
    std::wstring installerLog = temp.Own() + L"IXO-10.log";
    ASSERT_TRUE(WriteFileBytes(installerLog, "installer"));
    ASSERT_TRUE(WriteFileBytes(temp.Own() + L"IXO-10.SubPack1.log", "one"));
    // Number 2 is missing on purpose: a gap in the numbering must not end the search for further
    // sub-package logs.
    ASSERT_TRUE(WriteFileBytes(temp.Own() + L"IXO-10.SubPack3.log", "three"));
    const std::string id = TestId("subpack");
    ApiHostsScope hosts("id=" + id, "id=" + id);

    CLogReporter reporter;
    reporter.SetRemark("pid=10, install err=5");
    EXPECT_TRUE(reporter.SendFile(installerLog));

    std::vector<testsupport::JournalEntry> primary = ApiJournal(id, "https_primary");
    // The checks below index into the list, so a wrong number of requests has to end the test
    // here: 0 is the token, 1 to 3 are the uploads, 4 is the whitelist and 5 the report.
    ASSERT_EQ(RoutePaths(primary), (Paths{kToken, kUpload, kUpload, kUpload, kWhitelist, kReport}));
    EXPECT_EQ(UploadedPart(primary[1]), ExpectedPart("IXO-10.log", "installer"));
    EXPECT_EQ(UploadedPart(primary[2]), ExpectedPart("IXO-10.SubPack1.log", "one"));
    EXPECT_EQ(UploadedPart(primary[3]), ExpectedPart("IXO-10.SubPack3.log", "three"));
    // The remark stands between the type and the files, and the files appear in the order of their
    // uploads.
    EXPECT_EQ(primary[5].body, "{" + Identity() + ",\"type\":2,\"remark\":\"pid=10, install err=5\",\"files\":[" +
                                   UploadData("IXO-10.log", "installer") + "," +
                                   UploadData("IXO-10.SubPack1.log", "one") + "," +
                                   UploadData("IXO-10.SubPack3.log", "three") + "]}");
}

// The installer's log is made empty before the installer is told its name:
// one that stayed empty (an installer that never ran) is not sent, nor is an
// empty sub-package log.
TEST(LogReporterTest, AnInstallerLogThatWasNeverWrittenIsNotSent) {
    TempFolderScope temp;
    ASSERT_TRUE(temp.WriteProgramLog("program log"));
    const std::wstring installerLog = temp.Own() + L"IXO-11.log";
    ASSERT_TRUE(WriteFileBytes(installerLog, ""));
    ASSERT_TRUE(WriteFileBytes(temp.Own() + L"IXO-11.SubPack1.log", ""));
    // This also catches a missing file: INVALID_FILE_ATTRIBUTES has every bit set, the directory
    // bit included, so the result would not be zero.
    ASSERT_EQ(GetFileAttributesW(installerLog.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    const std::string id = TestId("neverwritten");
    ApiHostsScope hosts("id=" + id, "id=" + id);

    CLogReporter reporter;
    // The program log alone is enough for success; the two empty logs are passed over without
    // failing the run.
    EXPECT_TRUE(reporter.SendFile(installerLog));

    std::vector<testsupport::JournalEntry> primary = ApiJournal(id, "https_primary");
    ASSERT_EQ(RoutePaths(primary), (Paths{kToken, kUpload, kWhitelist, kReport}));
    EXPECT_EQ(UploadedPart(primary[1]), ExpectedPart("vqIXO.log", "program log"));
}

TEST(LogReporterTest, AnUploadAnsweredWithoutDataCountsButAddsNoFilesObject) {
    TempFolderScope temp;
    ASSERT_TRUE(temp.WriteProgramLog("log"));
    const std::string id = TestId("nodata");
    // The reply reports success with code 0 but lacks the "data" object from which a files entry
    // is made.
    ASSERT_TRUE(ScriptReply(id, kUpload, "{\"code\":0,\"msg\":\"ok\"}"));
    ApiHostsScope hosts("id=" + id, "id=" + id);

    CLogReporter reporter;
    EXPECT_TRUE(reporter.SendFile(L""));
    std::vector<testsupport::JournalEntry> primary = ApiJournal(id, "https_primary");
    EXPECT_EQ(RoutePaths(primary), (Paths{kToken, kUpload, kWhitelist, kReport}));
    // The list is written as an empty array, not left out, and the report is still sent because
    // the upload itself counted.
    EXPECT_EQ(EntryOf(primary, kReport).body, "{" + Identity() + ",\"type\":2,\"files\":[]}");
}

TEST(LogReporterTest, AFailedWhitelistCallDoesNotStopTheReport) {
    TempFolderScope temp;
    ASSERT_TRUE(temp.WriteProgramLog("log"));
    const std::string id = TestId("whitelist");
    // The script belongs to the id, which both hosts share, so the repeated call on the fallback
    // is refused too.
    ASSERT_TRUE(ScriptReply(id, kWhitelist, "{\"code\":3,\"msg\":\"busy\"}"));
    ApiHostsScope hosts("id=" + id, "id=" + id);
    CapturedLog log;

    CLogReporter reporter;
    EXPECT_TRUE(reporter.SendFile(L""));
    EXPECT_EQ(RoutePaths(ApiJournal(id, "https_primary")), (Paths{kToken, kUpload, kWhitelist, kReport}));
    // Only the refused call moves to the fallback; the report after it starts at the primary
    // again.
    EXPECT_EQ(RoutePaths(ApiJournal(id, "https_fallback")), (Paths{kWhitelist}));
    EXPECT_TRUE(log.Contains("[ERROR] add white list failed! code=[3].")) << log.Text();
}

TEST(LogReporterTest, EveryRequestOfAnUnreachablePrimaryGoesOnceToTheFallback) {
    TempFolderScope temp;
    std::string programLog = BinaryLog(300);
    ASSERT_TRUE(temp.WriteProgramLog(programLog));
    const std::string primaryId = TestId("down-p");
    const std::string fallbackId = TestId("down-f");
    // Two ids are needed here because the 502 must strike the primary alone; it applies to each of
    // its requests, the token included.
    ApiHostsScope hosts("id=" + primaryId + ",status=502", "id=" + fallbackId);
    CapturedLog log;

    CLogReporter reporter;
    EXPECT_TRUE(reporter.SendFile(L""));

    std::vector<testsupport::JournalEntry> primary = ApiJournal(primaryId, "https_primary");
    std::vector<testsupport::JournalEntry> fallback = ApiJournal(fallbackId, "https_fallback");
    Paths steps = {kToken, kUpload, kWhitelist, kReport};
    ASSERT_EQ(RoutePaths(primary), steps);
    // The full list on both sides means that a failed host is not given up for the run: each step
    // tries the primary first and then the fallback once.
    ASSERT_EQ(RoutePaths(fallback), steps);
    // Index 0 is the token request, which is compared by its route only.
    for (size_t i = 1; i < steps.size(); ++i) {
        // The count reveals a header that was lost or doubled on the second try even when
        // ChosenHeaders does not pick it.
        EXPECT_EQ(primary[i].headers.size(), fallback[i].headers.size()) << steps[i];
        EXPECT_EQ(ChosenHeaders(primary[i]), ChosenHeaders(fallback[i])) << steps[i];
    }
    // The second host must get the whole file again, not just what the first attempt left unread.
    EXPECT_EQ(UploadedPart(fallback[1]), ExpectedPart("vqIXO.log", programLog));
    EXPECT_EQ(primary[2].body, fallback[2].body);
    EXPECT_EQ(primary[3].body, fallback[3].body);
    EXPECT_TRUE(log.Contains("[WARN] switch host domain."));
}

TEST(LogReporterTest, SendsNoReportWhenNothingCouldBeUploaded) {
    struct Case {
        const char* name;
        bool programLog;
        const char* uploadReply;  // scripted on both hosts; null: the route's own answer
        Paths requests;           // on the primary host
        const char* logLine;
    } cases[] = {
        {"no-files", false, nullptr, {kToken}, nullptr},
        {"refused", true, "{\"code\":5,\"msg\":\"quota\"}", {kToken, kUpload},
         "[ERROR] upload log, result=[{\"code\":5,\"msg\":\"quota\"}]"},
        {"html", true, "<html>busy</html>", {kToken, kUpload}, "[ERROR] upload log, result=[<html>busy</html>]"},
    };
    for (const Case& c : cases) {
        // Folder, hosts and captured log live for one pass of the loop, so no case finds the log
        // file or the messages of the one before.
        TempFolderScope temp;
        if (c.programLog) {
            ASSERT_TRUE(temp.WriteProgramLog("log"));
        }
        const std::string id = TestId(c.name);
        if (c.uploadReply) {
            ASSERT_TRUE(ScriptReply(id, kUpload, c.uploadReply));
        }
        ApiHostsScope hosts("id=" + id, "id=" + id);
        CapturedLog log;

        CLogReporter reporter;
        // With no upload accepted the result is false, and neither the whitelist nor the report is
        // called, as the request lists show.
        EXPECT_FALSE(reporter.SendFile(L"")) << c.name;
        EXPECT_EQ(RoutePaths(ApiJournal(id, "https_primary")), c.requests) << c.name;
        // The token was granted by the primary, so only what follows it is repeated on the
        // fallback. For "no-files" that leaves an empty list; each case must list at least the
        // token for this range to be valid.
        Paths retried(c.requests.begin() + 1, c.requests.end());
        EXPECT_EQ(RoutePaths(ApiJournal(id, "https_fallback")), retried) << c.name;
        if (c.logLine) {
            EXPECT_TRUE(log.Contains(c.logLine)) << c.name << "\n" << log.Text();
        }
    }
}

TEST(LogReporterTest, WithoutATokenNothingIsUploaded) {
    TempFolderScope temp;
    ASSERT_TRUE(temp.WriteProgramLog("log"));
    const std::string id = TestId("notoken");
    // The code goes to both hosts, since a token from the fallback would let the run continue.
    ApiHostsScope hosts("id=" + id + ",code=40100", "id=" + id + ",code=40100");
    CapturedLog log;

    CLogReporter reporter;
    EXPECT_FALSE(reporter.SendFile(L""));
    // One try on each host and then the end: the log file that is present is never offered for
    // upload.
    EXPECT_EQ(RoutePaths(ApiJournal(id, "https_primary")), (Paths{kToken}));
    EXPECT_EQ(RoutePaths(ApiJournal(id, "https_fallback")), (Paths{kToken}));
    EXPECT_TRUE(log.Contains("[ERROR] send file failed! not init.")) << log.Text();
}

// Only the run's own logs go to the maker's server: plain files of the
// program's own folder. A link or a second name put at a log's name leads to
// a file of somebody else's, and an installer log named outside the folder
// may be anybody's: none of them is sent, and the rest of the report goes.
TEST(LogReporterTest, SendsOnlyPlainLogsOfTheProgramsOwnFolder) {
    testsupport::OwnTempWorld world;  // links are planted on a path ln can spell
    const std::wstring secret = world.secret;
    const std::wstring own = world.Own();
    ASSERT_FALSE(own.empty());
    ASSERT_TRUE(testsupport::MakeUnixLink(secret, own + L"vqIXO.log"));
    ASSERT_TRUE(WriteFileBytes(own + L"IXO-10.log", "installer"));
    // A hard link has the attributes of an ordinary file, unlike the links planted beside it, so
    // this case needs a check of its own.
    ASSERT_TRUE(CreateHardLinkW((own + L"IXO-10.SubPack1.log").c_str(), secret.c_str(), nullptr));
    ASSERT_TRUE(WriteFileBytes(own + L"IXO-10.SubPack2.log", "two"));
    ASSERT_TRUE(testsupport::MakeUnixLink(secret, own + L"IXO-10.SubPack3.log"));
    const std::string id = TestId("ownonly");
    {
        // The inner block ends this host setting before the second half of the test installs
        // another one.
        ApiHostsScope hosts("id=" + id, "id=" + id);
        CLogReporter reporter;
        EXPECT_TRUE(reporter.SendFile(own + L"IXO-10.log"));
    }
    std::vector<testsupport::JournalEntry> primary = ApiJournal(id, "https_primary");
    // Of the five names only two are plain files, so exactly two uploads remain; the refused ones
    // in between neither stop the search nor fail the run.
    ASSERT_EQ(RoutePaths(primary), (Paths{kToken, kUpload, kUpload, kWhitelist, kReport}));
    EXPECT_EQ(UploadedPart(primary[1]), ExpectedPart("IXO-10.log", "installer"));
    EXPECT_EQ(UploadedPart(primary[2]), ExpectedPart("IXO-10.SubPack2.log", "two"));

    // An installer log outside the folder, however plain, is not sent.
    ASSERT_TRUE(WriteFileBytes(world.elsewhere + L"IXO-10.log", "elsewhere"));
    // With this file gone, no plain sub-package log is left to be sent. The plain IXO-10.log stays
    // in the own folder, so a reporter that looked only at the file name would show up by
    // uploading it.
    ASSERT_TRUE(DeleteFileW((own + L"IXO-10.SubPack2.log").c_str()));
    const std::string outsideId = TestId("outside");
    ApiHostsScope outsideHosts("id=" + outsideId, "id=" + outsideId);
    CLogReporter outside;
    EXPECT_FALSE(outside.SendFile(world.elsewhere + L"IXO-10.log"));
    // The refused log leaves nothing to send, so the run ends after the token just as it does
    // without any files.
    EXPECT_EQ(RoutePaths(ApiJournal(outsideId, "https_primary")), (Paths{kToken}));
}

// Each log is held while it is read by name: nobody can give its name to
// another file meanwhile (it cannot be renamed or deleted), while the
// program's own log may still be written.
class NameSwappingReporter : public CBaseReporter {
public:
    // The three overrides stand in for the network part, while the inherited SendFile still
    // chooses and holds the logs. Being ready at once means that no token is needed.
    bool IsReady() override { return true; }
    bool UploadFile(const std::wstring& filePath, const std::string&) override {
        const std::wstring aside = filePath + L".aside";
        // A rename that succeeds is undone at once, so that the checks below still find the file
        // under its name.
        const bool moved = MoveFileExW(filePath.c_str(), aside.c_str(), 0) != FALSE;
        if (moved) MoveFileExW(aside.c_str(), filePath.c_str(), 0);
        // Deleting is tried only when the rename failed, so false means that both were refused.
        swapped.push_back(moved || DeleteFileW(filePath.c_str()));
        // Opening must succeed beside the handle that holds the log: the share flags admit a
        // holder that reads, and the holder in turn must allow writing. OPEN_EXISTING keeps a
        // vanished file from being created anew and counted as writable.
        HANDLE writer = CreateFileW(filePath.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
        writable.push_back(writer != INVALID_HANDLE_VALUE);
        if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
        return true;
    }
    bool UploadFiles(const std::vector<std::wstring>& files, const std::string&) override {
        // Keeps the final list so that the test can check which logs were chosen and in what
        // order.
        sent = files;
        return true;
    }
    std::vector<bool> swapped, writable;
    std::vector<std::wstring> sent;
};

TEST(LogReporterTest, ALogCannotBeSwappedWhileItIsSent) {
    TempFolderScope temp;
    ASSERT_TRUE(temp.WriteProgramLog("program log"));
    ASSERT_TRUE(WriteFileBytes(temp.Own() + L"IXO-10.log", "installer"));
    const std::string id = TestId("held");
    ApiHostsScope hosts("id=" + id, "id=" + id);

    NameSwappingReporter reporter;
    EXPECT_TRUE(reporter.SendFile(temp.Own() + L"IXO-10.log"));
    // The program log comes before the installer log.
    EXPECT_EQ(reporter.sent, (std::vector<std::wstring>{temp.Own() + L"vqIXO.log", temp.Own() + L"IXO-10.log"}));
    // Two entries also prove that UploadFile ran once for each log; an empty list would mean that
    // nothing was tried.
    EXPECT_EQ(reporter.swapped, (std::vector<bool>{false, false}));
    EXPECT_EQ(reporter.writable, (std::vector<bool>{true, true}));
}

}  // namespace
