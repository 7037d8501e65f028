// The run-config file: its exact bytes and round trip, the resume flag, a torn
// or hostile file read back safely, writes from two threads at once and the
// fork instance that never changes the file.
#include "installer/run_config.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <thread>

#include "foundation/system/text_convert.h"
#include "installer/ixo_mgr.h"
#include "tests/installer/mgr/support/log_lines.h"
#include "tests/installer/mgr/support/mgr_test_support.h"
#include "tests/services/support/web_services.h"
#include "tests/support/open_access.h"

using testsupport::CapturedLog;
using testsupport::HasLogLine;
using testsupport::ReadFileBytes;
using testsupport::ScratchDir;
using testsupport::WriteFileBytes;

namespace {

// The names of the files in a folder.
std::vector<std::wstring> FilesIn(const std::wstring& folder) {
    // The folder must end with a backslash, because the search pattern is made by adding "*" to
    // it. A folder that cannot be searched gives an empty list, the same as one without files.
    // Subfolders are left out, and with them the "." and ".." entries.
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(data.cFileName);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

// The whole file as a reader sees it that lets others write, replace and
// delete it meanwhile (as a scanner would); false when it cannot be opened.
bool ReadSharedFile(const std::wstring& path, std::string& bytes) {
    // All three share flags are needed. Without the one for deleting, an open reader could keep a
    // writer from replacing the file, and the concurrency test would then fail because of its own
    // reader.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    // The pieces are appended to bytes, so the caller has to pass an empty string. A read that
    // returns no bytes marks the end of the file.
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) bytes.append(buffer, read);
    CloseHandle(file);
    return true;
}

class RunConfigTest : public ::testing::Test {
protected:
    // The manager gets an empty factory. The constructor body runs after all members are built, so
    // Place can already use folder and path.
    RunConfigTest() : mgr(DownloadManagerFactory()) { Place(mgr); }

    // A manager whose save folder is the scratch folder, as LoadLocalXml would leave it.
    void Place(IxoMgr& m) {
        m.saveFolder = folder.Path();
        m.runConfigPath = path;
    }

    std::string Utf8(const std::wstring& text) { return WideToUtf8(text); }

    // The file as WriteRunConfig writes it.
    std::string FileBytes(const std::string& status, const std::string& installPath, const std::string& tmpPath) {
        // The paths go in as they are, with no XML escaping, so a caller must not pass a bare "&"
        // or "<". The first line ends with a single line feed and the others with a carriage
        // return and line feed. The last 11 bytes are the closing tag and its line end, a length
        // other tests here rely on.
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\r\n<Status>" + status +
               "</Status>\r\n<JoinExp>1</JoinExp>\r\n<SelectLang>ESP</SelectLang>\r\n<InstallPath>" + installPath +
               "</InstallPath>\r\n<AgreeExtInstall>1</AgreeExtInstall>\r\n<TmpPackagePath>" + tmpPath +
               "</TmpPackagePath>\r\n</config>\r\n";
    }

    // The order matters: path is built from folder when the fixture is constructed, so folder has
    // to be declared first.
    ScratchDir folder;
    std::wstring path = folder.File(L"IXO_DOWNTASK_10482.xml");
    CapturedLog log;
    IxoMgr mgr;
};

TEST_F(RunConfigTest, WritesTheExactFileAndReadsItBack) {
    // JoinExp and AgreeExtInstall are left alone on purpose. The first is empty and comes out as a
    // self-closing tag, the second comes out as its default "1".
    mgr.runConfig.Status = L"1";
    mgr.runConfig.SelectLang = L"Español";
    mgr.runConfig.InstallPath = L"D:\\R&D Tools\\";
    mgr.runConfig.TmpPackagePath = folder.File(L"QuilloryInstall_x64.exe.~P2S");
    mgr.WriteRunConfig();

    // The expected text is put together by hand and covers the two conversions: "ñ" becomes the
    // UTF-8 bytes C3 B1, and the "&" in the path becomes "&amp;".
    const std::string expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<config>\r\n"
                                 "<Status>1</Status>\r\n"
                                 "<JoinExp/>\r\n"
                                 "<SelectLang>Espa\xC3\xB1ol</SelectLang>\r\n"
                                 "<InstallPath>D:\\R&amp;D Tools\\</InstallPath>\r\n"
                                 "<AgreeExtInstall>1</AgreeExtInstall>\r\n"
                                 "<TmpPackagePath>" +
                                 Utf8(folder.Path()) +
                                 "QuilloryInstall_x64.exe.~P2S</TmpPackagePath>\r\n"
                                 "</config>\r\n";
    EXPECT_EQ(ReadFileBytes(path), expected);
    // The file has to be alone in the folder, so a temporary file used for writing must be gone
    // when WriteRunConfig returns.
    EXPECT_EQ(FilesIn(folder.Path()), std::vector<std::wstring>{L"IXO_DOWNTASK_10482.xml"});
    EXPECT_TRUE(HasLogLine(log.Text(), "[INFO] WriteRunConfig"));

    // A second manager with the same path plays the next start of the program. It shares nothing
    // with the first but the file, so its values can only come from there.
    IxoMgr next{DownloadManagerFactory()};
    Place(next);
    next.ReadRunConfig();
    EXPECT_EQ(next.runConfig.Status, L"1");
    EXPECT_EQ(next.runConfig.JoinExp, L"");
    EXPECT_EQ(next.runConfig.SelectLang, L"Español");
    EXPECT_EQ(next.runConfig.InstallPath, L"D:\\R&D Tools\\");
    EXPECT_EQ(next.runConfig.AgreeExtInstall, L"1");
    EXPECT_EQ(next.runConfig.TmpPackagePath, folder.File(L"QuilloryInstall_x64.exe.~P2S"));
    EXPECT_TRUE(next.resume);
    EXPECT_TRUE(HasLogLine(log.Text(), "[INFO] ReadRunConfig"));
}

struct ReadCase {
    const char* name;
    std::string bytes;          // "" = no file
    const wchar_t* status;      // expected values
    const wchar_t* installPath;
    const wchar_t* selectLang;
    bool resume;
};

class RunConfigRead : public RunConfigTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(RunConfigRead, GivesTheStoredValuesAndTheResumeFlag) {
    const ReadCase& c = GetParam();
    // With empty bytes nothing is written, so the read meets a path where no file exists.
    if (!c.bytes.empty()) {
        ASSERT_TRUE(WriteFileBytes(path, c.bytes));
    }
    mgr.ReadRunConfig();
    EXPECT_EQ(mgr.runConfig.Status, c.status);
    EXPECT_EQ(mgr.runConfig.InstallPath, c.installPath);
    EXPECT_EQ(mgr.runConfig.SelectLang, c.selectLang);
    // None of the files names AgreeExtInstall, so the default "1" has to survive the reading of
    // the others.
    EXPECT_EQ(mgr.runConfig.AgreeExtInstall, L"1");
    EXPECT_EQ(mgr.resume, c.resume);
}

// The resume flag follows the number in Status: "1" and "2" set it, "0" and a text such as "yes"
// do not, although "yes" is still kept as the value. Under a different root element the Status is
// ignored and stays "0". An install path without a final backslash gets one: "E:\Apps" becomes
// "E:\Apps\".
INSTANTIATE_TEST_SUITE_P(
    Files, RunConfigRead,
    ::testing::Values(
        ReadCase{"NoFile", "", L"0", L"", L"", false},
        ReadCase{"Resume", "<config><Status>1</Status><SelectLang>DEU</SelectLang></config>", L"1", L"", L"DEU",
                 true},
        ReadCase{"OtherNumber", "<config><Status>2</Status></config>", L"2", L"", L"", true},
        ReadCase{"Finished", "<config><Status>0</Status></config>", L"0", L"", L"", false},
        ReadCase{"NotANumber", "<config><Status>yes</Status></config>", L"yes", L"", L"", false},
        ReadCase{"NoConfigElement", "<settings><Status>1</Status></settings>", L"0", L"", L"", false},
        ReadCase{"InstallPathGetsABackslash", "<config><InstallPath>E:\\Apps</InstallPath></config>", L"0",
                 L"E:\\Apps\\", L"", false},
        ReadCase{"ByteOrderMark", "\xEF\xBB\xBF<config><Status>1</Status></config>", L"1", L"", L"", true},
        ReadCase{"AnyOrder", "<config><SelectLang>JPN</SelectLang><Status>1</Status></config>", L"1", L"", L"JPN",
                 true}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// A file that is torn, foreign or written to point the installer elsewhere:
// each bad value is dropped with a log line, the rest of the file still counts.
// A package path of the right shape outside the save folder is kept: the
// folder the run finally saves in is decided later, and the path is checked
// against that one before anything is done with it.
struct HostileCase {
    const char* name;
    std::string installPath;  // as stored in the file
    std::string tmpPath;      // as stored; "<save>" stands for the save folder
    // The two paths are judged apart from each other: one may be dropped while the other is kept.
    bool installKept;
    bool tmpKept;
};

class RunConfigHostile : public RunConfigTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(RunConfigHostile, DropsPathsThatDoNotHaveTheirOneShape) {
    const HostileCase& c = GetParam();
    // The scratch folder is known only while the test runs, so the six characters "<save>" are
    // replaced here, before the file is written. Left in place they would be read as a tag and
    // break the XML.
    std::string tmp = c.tmpPath;
    const size_t marker = tmp.find("<save>");
    if (marker != std::string::npos) tmp.replace(marker, 6, Utf8(folder.Path()));
    ASSERT_TRUE(WriteFileBytes(path, FileBytes("1", c.installPath, tmp)));

    mgr.ReadRunConfig();

    // The other values of the file have to survive, and the run is still a resume even when a path
    // was dropped.
    EXPECT_EQ(mgr.runConfig.Status, L"1");
    EXPECT_EQ(mgr.runConfig.SelectLang, L"ESP");
    EXPECT_TRUE(mgr.resume);
    // Builds the value a kept path should have, with its final backslash. The check for an empty
    // string protects back(), which must not be called on one.
    std::wstring install = Utf8ToWide(c.installPath);
    if (!install.empty() && install.back() != L'\\') install += L'\\';
    EXPECT_EQ(mgr.runConfig.InstallPath, c.installKept ? install : L"");
    EXPECT_EQ(mgr.runConfig.TmpPackagePath, c.tmpKept ? Utf8ToWide(tmp) : L"");
    const std::string text = log.Text();
    // Comparing two truth values checks both directions: the warning has to be there when the path
    // is dropped and must be missing when it is kept. It quotes the path as stored, so "C:" is
    // logged as "C:" without an added backslash.
    EXPECT_EQ(HasLogLine(text, "[WARN] ReadRunConfig, drop InstallPath=[" + UnicodeToAnsi(Utf8ToWide(c.installPath)) +
                                   "]."),
              !c.installKept)
        << text;
    EXPECT_EQ(HasLogLine(text, "[WARN] ReadRunConfig, drop TmpPackagePath=[" + UnicodeToAnsi(Utf8ToWide(tmp)) + "]."),
              !c.tmpKept)
        << text;
}

// A kept package path starts at a drive, has no ".." part and no further colon, and ends in
// ".~P2S" in either case with a name before it. A kept install path is a drive path with
// backslashes, at least one folder, and no empty part, ".." or forbidden character. Shares and
// device paths are dropped. Apart from the first two, the cases differ from a sound pair in one
// path, so a failure points to one rule.
INSTANTIATE_TEST_SUITE_P(
    Paths, RunConfigHostile,
    ::testing::Values(
        HostileCase{"Sound", "C:\\Program Files\\", "<save>Quillory.exe.~P2S", true, true},
        HostileCase{"SuffixInOtherCase", "C:\\Apps", "<save>Quillory.exe.~p2s", true, true},
        HostileCase{"PackageOutsideSaveFolder", "C:\\Apps\\", "C:\\Windows\\System32\\kernel32.dll.~P2S", true,
                    true},
        HostileCase{"PackageNotATempFile", "C:\\Apps\\", "<save>Quillory.exe", true, false},
        HostileCase{"PackageClimbsOut", "C:\\Apps\\", "<save>..\\..\\boot.ini.~P2S", true, false},
        HostileCase{"PackageInSubfolder", "C:\\Apps\\", "<save>sub\\Quillory.exe.~P2S", true, true},
        HostileCase{"PackageRelative", "C:\\Apps\\", "Quillory.exe.~P2S", true, false},
        HostileCase{"PackageOnAShare", "C:\\Apps\\", "\\\\evil.test\\share\\Quillory.exe.~P2S", true, false},
        HostileCase{"PackageStream", "C:\\Apps\\", "<save>Quillory.exe:evil.~P2S", true, false},
        HostileCase{"PackageOnlySuffix", "C:\\Apps\\", "<save>.~P2S", true, false},
        HostileCase{"InstallRelative", "Apps\\Quillory", "<save>q.~P2S", false, true},
        HostileCase{"InstallNetworkShare", "\\\\evil.test\\share\\", "<save>q.~P2S", false, true},
        HostileCase{"InstallDevicePath", "\\\\?\\C:\\Apps\\", "<save>q.~P2S", false, true},
        HostileCase{"InstallClimbsOut", "C:\\Apps\\..\\Windows\\", "<save>q.~P2S", false, true},
        HostileCase{"InstallBadCharacter", "C:\\Apps\\a|b\\", "<save>q.~P2S", false, true},
        HostileCase{"InstallDriveOnly", "C:", "<save>q.~P2S", false, true},
        HostileCase{"InstallForwardSlash", "C:/Apps/", "<save>q.~P2S", false, true},
        HostileCase{"InstallEmptyPart", "C:\\Apps\\\\Tools\\", "<save>q.~P2S", false, true}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    int kind;  // 0 torn file, 1 oversized file, 2 a folder in the file's place
};

class RunConfigRefused : public RunConfigTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RunConfigRefused, KeepsTheDefaultsAndSaysWhy) {
    const RefusedCase& c = GetParam();
    // This content would set both Status and InstallPath if it were accepted, so the default
    // values checked below show that nothing of it was taken over.
    const std::string whole = FileBytes("1", "C:\\Apps\\", "");
    const char* logged = nullptr;
    if (c.kind == 0) {
        // Half of the file ends before the closing tag of the root, so the parser has to reject
        // it.
        ASSERT_TRUE(WriteFileBytes(path, whole.substr(0, whole.size() / 2)));
        logged = "[WARN] ReadRunConfig, parse failed: ";
    } else if (c.kind == 1) {
        // The 11 bytes of the closing line are cut off and put back after 70000 spaces. The
        // document stays well formed, so its size is the one reason left for refusing it.
        ASSERT_TRUE(WriteFileBytes(path, whole.substr(0, whole.size() - 11) + std::string(70000, ' ') +
                                             "</config>\r\n"));
        logged = "[WARN] ReadRunConfig, refuse file=[";
    } else {
        ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr));
        logged = "[WARN] ReadRunConfig, refuse file=[";
    }
    mgr.ReadRunConfig();
    EXPECT_EQ(mgr.runConfig.Status, L"0");
    EXPECT_EQ(mgr.runConfig.InstallPath, L"");
    EXPECT_FALSE(mgr.resume);
    // Just the start of the line is searched for, because what follows differs with the parser's
    // message or the file.
    EXPECT_NE(log.Text().find(logged), std::string::npos) << log.Text();
    if (c.kind == 2) RemoveDirectoryW(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Files, RunConfigRefused,
                         ::testing::Values(RefusedCase{"Torn", 0}, RefusedCase{"Oversized", 1},
                                           RefusedCase{"Folder", 2}),
                         [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// A resume installs into, and starts the product from, the folder the file
// names: a file that other accounts can change, or one in a folder they can
// change, is not read at all, the run starts afresh and the file stays.
TEST_F(RunConfigTest, AFileOtherUsersCanChangeStartsTheRunAfresh) {
    // Each round has its own folder and manager, so access opened in the first round cannot affect
    // the second. The log is shared by both, but the path in the message tells the rounds apart.
    for (bool openFolder : {false, true}) {
        SCOPED_TRACE(openFolder ? "the folder is open" : "the file is open");
        ScratchDir place;
        IxoMgr m{DownloadManagerFactory()};
        m.saveFolder = place.Path();
        m.runConfigPath = place.File(L"IXO_DOWNTASK_10482.xml");
        // The planted file is complete and asks for a resume. Every default seen below therefore
        // comes from the access check and not from a parsing error.
        const std::string planted = FileBytes("1", "D:\\Elsewhere\\", "D:\\Elsewhere\\x.exe.~P2S");
        ASSERT_TRUE(WriteFileBytes(m.runConfigPath, planted));
        ASSERT_TRUE(testsupport::OpenToEveryone(openFolder ? place.Path() : m.runConfigPath));

        m.ReadRunConfig();

        EXPECT_FALSE(m.resume);
        EXPECT_EQ(m.runConfig.Status, L"0");
        EXPECT_EQ(m.runConfig.InstallPath, L"");
        EXPECT_EQ(m.runConfig.SelectLang, L"");
        EXPECT_EQ(m.runConfig.TmpPackagePath, L"");
        // The message names which of the two was open and who may write to it. S-1-1-0 is the
        // well-known identifier of the Everyone group.
        EXPECT_TRUE(log.Contains("[WARN] ReadRunConfig, file=[" + UnicodeToAnsi(m.runConfigPath) +
                                 "] not used: other users can change " + (openFolder ? "its folder" : "it") +
                                 ", writable by=[S-1-1-0]"))
            << log.Text();
        EXPECT_EQ(ReadFileBytes(m.runConfigPath), planted);
    }
}

// The file holds six short values: 64 KiB is read, one byte more is refused.
TEST_F(RunConfigTest, TheSizeLimitLiesExactlyAt64KiB) {
    const std::string head = "<config><Status>1</Status><SelectLang>DEU</SelectLang>";
    const std::string tail = "</config>";
    for (size_t size : {size_t(65536), size_t(65537)}) {
        SCOPED_TRACE(size);
        // The padding brings the file to the exact size. The head has 54 bytes and the tail 9, so
        // 65536 needs 65473 spaces and 65537 needs one more. Both files are well formed and differ
        // in nothing but that space.
        ASSERT_TRUE(WriteFileBytes(path, head + std::string(size - head.size() - tail.size(), ' ') + tail));
        IxoMgr m{DownloadManagerFactory()};
        Place(m);
        m.ReadRunConfig();
        EXPECT_EQ(m.resume, size == 65536);
        EXPECT_EQ(m.runConfig.SelectLang, size == 65536 ? L"DEU" : L"");
        EXPECT_EQ(log.Contains("[WARN] ReadRunConfig, refuse file=[" + UnicodeToAnsi(path) + "], size=[" +
                               std::to_string(size) + "]"),
                  size != 65536);
    }
}

// The engine's thread and the window's download thread write at once while
// the file is read over and over: every read finds a whole file, and no
// temporary file is left behind.
TEST_F(RunConfigTest, ConcurrentWritesNeverLeaveATornFile) {
    // The three values are shared between threads without a lock, so they have to be atomic.
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::atomic<int> reads{0};
    std::thread reader([&]() {
        while (!done) {
            std::string bytes;
            const bool opened = ReadSharedFile(path, bytes);
            // The pause comes after the file is closed and gives the writers time to replace it.
            Sleep(1);
            if (!opened) continue;  // not written yet
            ++reads;
            // A whole file starts with the declaration and ends with the closing line. The size is
            // tested before the subtraction, because size() - 11 on a shorter text would wrap
            // around to a huge number.
            if (bytes.compare(0, 5, "<?xml") != 0 || bytes.size() < 11 ||
                bytes.compare(bytes.size() - 11, 11, "</config>\r\n") != 0)
                ++torn;
        }
    });
    std::vector<std::thread> writers;
    for (int w = 0; w < 2; ++w) {
        // The writer number is captured by value, since the loop variable changes while the thread
        // is running.
        writers.emplace_back([this, w]() {
            for (int i = 0; i < 40; ++i) {
                mgr.UpdateRunConfig([w, i](RunConfig& config) {
                    config.Status = L"1";
                    // The number of "x" characters is 0, 3 up to 117 for the first writer and 1, 4
                    // up to 118 for the second, so no two writes have the same length. Remains of
                    // a longer text under a shorter one would show at the end of the file.
                    config.TmpPackagePath = std::wstring(static_cast<size_t>(i * 3 + w), L'x') + L".~P2S";
                });
                mgr.WriteRunConfig();
            }
        });
    }
    for (std::thread& writer : writers) writer.join();
    // The reader is stopped only after both writers have finished, so it runs during all the
    // writes. After its join the counters no longer change.
    done = true;
    reader.join();

    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(log.Text().find("[ERROR]"), std::string::npos) << log.Text();
    // Without at least one successful read, the check for torn files would pass without having
    // looked at any.
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(FilesIn(folder.Path()), std::vector<std::wstring>{L"IXO_DOWNTASK_10482.xml"});
    const std::string last = ReadFileBytes(path);
    // The file has to match the record in memory after the last write. An older state written over
    // a newer one would be whole, and yet fail here.
    EXPECT_NE(last.find("<TmpPackagePath>" + Utf8(mgr.GetRunConfig().TmpPackagePath) + "</TmpPackagePath>"),
              std::string::npos);
}

TEST_F(RunConfigTest, TheForkInstanceReadsTheFileButNeverChangesIt) {
    const std::string stored = FileBytes("1", "C:\\Apps\\", "");
    ASSERT_TRUE(WriteFileBytes(path, stored));
    mgr.isForkInstance = true;
    mgr.ReadRunConfig();
    EXPECT_TRUE(mgr.resume);
    // The fork instance may change its record in memory, and the change is logged, but it must not
    // reach the file.
    mgr.SetSelectLang(L"DEU");
    EXPECT_EQ(mgr.runConfig.SelectLang, L"DEU");
    EXPECT_TRUE(HasLogLine(log.Text(), "[INFO] set select lang=[DEU]."));
    mgr.WriteRunConfig();
    mgr.DeleteRunConfig();
    // The delete request still clears the resume flag in the fork instance, although the file
    // itself stays byte for byte the same.
    EXPECT_FALSE(mgr.resume);
    EXPECT_EQ(ReadFileBytes(path), stored);
    EXPECT_FALSE(HasLogLine(log.Text(), "[INFO] WriteRunConfig"));

    // The counter-check with the same manager: once the flag is off, the same call removes the
    // file. The resume flag is set by hand, because the earlier call has already cleared it.
    mgr.isForkInstance = false;
    mgr.resume = true;
    mgr.DeleteRunConfig();
    EXPECT_FALSE(mgr.resume);
    EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(RunConfigTest, WithoutAPathNothingIsReadOrWritten) {
    // The path is empty when no configuration has been loaded, so writing and reading both have to
    // cope with that.
    mgr.runConfigPath.clear();
    mgr.runConfig.Status = L"1";
    mgr.WriteRunConfig();
    mgr.ReadRunConfig();
    // The flag is worked out from Status even though no file was read, and Status was set to "1"
    // above.
    EXPECT_TRUE(mgr.resume);  // from the record in memory
    EXPECT_TRUE(FilesIn(folder.Path()).empty());
    EXPECT_FALSE(HasLogLine(log.Text(), "[INFO] ReadRunConfig"));
}

}  // namespace
