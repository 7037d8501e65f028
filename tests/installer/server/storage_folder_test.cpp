// The storage-folder policy over drives mapped to scratch folders: which drive
// and folder it picks, where it goes when that folder cannot be used, what each
// InstallerStorageDirectory value demands, how the save folder follows the
// install folder and the free space, the preferred install folder, and the
// space checks before installing.
#include "installer/storage_folder.h"

#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include "foundation/system/exe_path.h"
#include "foundation/system/folders.h"
#include "foundation/system/held_folder.h"
#include "foundation/system/plain_file.h"
#include "download/multi_downloader.h"
#include "foundation/system/text_convert.h"
#include "installer/ixo_mgr.h"
#include "tests/installer/server/support/mapped_volumes.h"
#include "tests/installer/server/support/program_copy.h"
#include "tests/services/support/web_services.h"
#include "foundation/system/folder_access.h"
#include "tests/support/open_access.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/shell_window.h"
#include "tests/support/unix_links.h"

using testsupport::CapturedLog;
using testsupport::MappedVolumes;
using testsupport::ScratchDir;
using testsupport::TestId;

namespace {

const uint64_t kMiB = 1024 * 1024;
const uint64_t kGiB = 1024 * kMiB;

bool FolderExists(const std::wstring& folder) {
    DWORD attributes = GetFileAttributesW(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring Download(const MappedVolumes& volumes, wchar_t letter, const std::wstring& brand) {
    return volumes.Root(letter) + brand + L"\\Download\\";
}

// The brand folder under the common documents folder, removed afterwards: the
// only folder these tests create outside their scratch drives (it lies in the
// Wine prefix).
class DocumentsFolder {
public:
    explicit DocumentsFolder(const std::wstring& brand) {
        wchar_t path[MAX_PATH] = {};
        SHGetFolderPathW(nullptr, CSIDL_COMMON_DOCUMENTS, nullptr, SHGFP_TYPE_CURRENT, path);
        m_folder = std::wstring(path) + L"\\" + brand + L"\\";
    }
    ~DocumentsFolder() { RemoveDirectoryW(m_folder.c_str()); }
    const std::wstring& Path() const { return m_folder; }

private:
    std::wstring m_folder;
};

TEST(GetMaxFreeSpaceDrive, TakesTheLargestAndOnATieTheFirstInDriveOrder) {
    struct Case {
        std::vector<MappedVolumes::Drive> drives;
        wchar_t expected;
    };
    const Case cases[] = {
        {{{L'C', 5 * kGiB}, {L'D', 9 * kGiB}, {L'E', 2 * kGiB}}, L'D'},
        {{{L'C', 7 * kGiB}, {L'D', 7 * kGiB}, {L'E', 7 * kGiB}}, L'C'},
        {{{L'C', 1 * kGiB}, {L'D', 7 * kGiB}, {L'E', 7 * kGiB}}, L'D'},
        {{{L'D', 0}}, L'D'},
    };
    for (const Case& c : cases) {
        MappedVolumes volumes(c.drives, L'C');
        EXPECT_EQ(GetMaxFreeSpaceDrive(), volumes.Root(c.expected)) << "expected drive " << char(c.expected);
    }
}

TEST(CreateDownloadFolder, WithoutAFixedDriveGivesNothingAndCreatesNoRelativeFolder) {
    MappedVolumes volumes({}, L'C');
    ScratchDir current;
    wchar_t previous[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryW(current.Path().c_str()));
    CapturedLog log;

    EXPECT_EQ(GetMaxFreeSpaceDrive(), L"");
    EXPECT_EQ(CreateDownloadFolder(L"NoDriveBrand"), L"");

    SetCurrentDirectoryW(previous);
    EXPECT_FALSE(FolderExists(current.File(L"NoDriveBrand")));
    EXPECT_FALSE(FolderExists(current.File(L"Download")));
    EXPECT_TRUE(log.Contains("[ERROR] create download folder, no fixed drive found!"));
}

TEST(CreateDownloadFolder, MakesTheBrandDownloadFolderOnTheLargestDriveUnlessItIsTheSystemDrive) {
    {
        MappedVolumes volumes({{L'C', 3 * kGiB}, {L'D', 8 * kGiB}}, L'C');
        EXPECT_EQ(CreateDownloadFolder(L"Nordvik"), Download(volumes, L'D', L"Nordvik"));
        EXPECT_TRUE(FolderExists(Download(volumes, L'D', L"Nordvik")));
        // Without a brand the folder sits right under the drive.
        EXPECT_EQ(CreateDownloadFolder(L""), volumes.Root(L'D') + L"Download\\");
    }
    {
        // The system drive's root is no place for packages: the common
        // documents folder takes them.
        MappedVolumes volumes({{L'C', 9 * kGiB}, {L'D', 8 * kGiB}}, L'C');
        DocumentsFolder documents(L"IxoTestSysBrand");
        EXPECT_EQ(CreateDownloadFolder(L"IxoTestSysBrand"), documents.Path());
        EXPECT_TRUE(FolderExists(documents.Path()));
        EXPECT_FALSE(FolderExists(volumes.Root(L'C') + L"IxoTestSysBrand"));
    }
}

TEST(CreateDownloadFolder, ReportsAFolderThatCannotBeCreated) {
    MappedVolumes volumes({{L'C', 1 * kGiB}, {L'D', 8 * kGiB}}, L'C');
    // A file where the brand folder should be.
    ASSERT_TRUE(testsupport::WriteFileBytes(volumes.Root(L'D') + L"Blocked", "x"));
    CapturedLog log;
    EXPECT_EQ(CreateDownloadFolder(L"Blocked"), L"");
    EXPECT_TRUE(log.Contains("[ERROR] create folder=[" + UnicodeToAnsi(volumes.Root(L'D')) + "Blocked\\Download] failed!"))
        << log.Text();
}

TEST(GetSaveFolder, ReusesAnExistingFolderButLeavesTheSystemDriveForALargerOne) {
    struct Case {
        const char* name;
        uint64_t freeC, freeD, freeE;
        std::vector<wchar_t> existing;  // drives that already hold Brand\Download
        bool newOnly;
        wchar_t expected;               // 0: the documents folder
        bool redirected;
    };
    const Case cases[] = {
        {"existing on D kept though E is larger", 1 * kGiB, 2 * kGiB, 9 * kGiB, {L'D'}, false, L'D', false},
        {"first in drive order wins", 1 * kGiB, 2 * kGiB, 9 * kGiB, {L'D', L'E'}, false, L'D', false},
        {"system drive left for the larger E", 5 * kGiB, 2 * kGiB, 9 * kGiB, {L'C'}, false, L'E', true},
        {"system drive kept while it is the largest", 9 * kGiB, 2 * kGiB, 3 * kGiB, {L'C'}, false, L'C', false},
        {"nothing yet: created on the largest", 1 * kGiB, 2 * kGiB, 9 * kGiB, {}, false, L'E', false},
        {"new only ignores an existing folder", 1 * kGiB, 2 * kGiB, 9 * kGiB, {L'D'}, true, L'E', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MappedVolumes volumes({{L'C', c.freeC}, {L'D', c.freeD}, {L'E', c.freeE}}, L'C');
        for (wchar_t letter : c.existing)
            ASSERT_EQ(SHCreateDirectoryExW(nullptr, Download(volumes, letter, L"Brand").c_str(), nullptr), ERROR_SUCCESS);
        CapturedLog log;
        EXPECT_EQ(GetSaveFolder(L"Brand", c.newOnly), Download(volumes, c.expected, L"Brand"));
        EXPECT_EQ(log.Contains("[INFO] GetSaveFolder, existing folder on system disk=["), c.redirected);
    }
}

// The program's own folder, where the maker work folder goes second: the
// entry of that name is removed afterwards, whether folder or file. The tests
// that need that folder to be taken run in a copy of the program whose folder
// lies on a road only trusted accounts hold (program_copy.h).
class ExeFolderEntry {
public:
    explicit ExeFolderEntry(const std::wstring& name) {
        const std::wstring exe = GetExePath();
        m_path = exe.substr(0, exe.find_last_of(L'\\') + 1) + name;
    }
    ~ExeFolderEntry() {
        if (!RemoveDirectoryW(m_path.c_str())) DeleteFileW(m_path.c_str());
    }
    const std::wstring& Path() const { return m_path; }

private:
    std::wstring m_path;
};

// Points the temporary folder (TMP) at a scratch folder while it lives.
class TempFolderScope {
public:
    const ScratchDir& Dir() const { return m_dir; }

private:
    ScratchDir m_dir;
    testsupport::ScopedEnvironment m_tmp{L"TMP", m_dir.Path().c_str()};
};

// A folder is made unusable by a file standing where it should be: the tests
// run with rights that no read-only mark or permission stops.
TEST(GetSaveFolder, FallsBackToTheProgramsFolderThenToTheTemporaryFolder) {
    RUN_TEST_IN_PROGRAM_COPY();
    struct Case {
        const char* name;
        bool blockExe, blockTemp;
    };
    const Case cases[] = {
        {"the default folder cannot be made", false, false},
        {"nor the program's", true, false},
        {"nor the temporary one: no folder", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = TestId("save");
        const std::wstring brand = L"IxoSave_" + std::wstring(id.begin(), id.end());
        MappedVolumes volumes({{L'C', 1 * kGiB}, {L'D', 9 * kGiB}}, L'C');
        ASSERT_TRUE(testsupport::WriteFileBytes(volumes.Root(L'D') + brand, "x"));
        ExeFolderEntry exeEntry(brand);
        if (c.blockExe) {
            ASSERT_TRUE(testsupport::WriteFileBytes(exeEntry.Path(), "x"));
        }
        TempFolderScope temp;
        if (c.blockTemp) {
            ASSERT_TRUE(testsupport::WriteFileBytes(temp.Dir().File(brand), "x"));
        }
        CapturedLog log;

        const std::wstring folder = GetSaveFolder(brand, false);

        const std::wstring expected = c.blockTemp  ? std::wstring()
                                      : c.blockExe ? temp.Dir().File(brand) + L"\\"
                                                   : exeEntry.Path() + L"\\";
        EXPECT_EQ(folder, expected);
        EXPECT_TRUE(c.blockTemp || FolderExists(expected));
        EXPECT_TRUE(log.Contains("[WARN] get default folder=[] failed, err=[")) << log.Text();
        EXPECT_EQ(log.Contains("[WARN] get exe folder=[" + UnicodeToAnsi(exeEntry.Path()) + "\\] failed, err=["),
                  c.blockExe)
            << log.Text();
        EXPECT_EQ(log.Contains("[ERROR] get temp folder=[" + UnicodeToAnsi(temp.Dir().File(brand)) +
                               "\\] failed! err=["),
                  c.blockTemp)
            << log.Text();
        // Blocking files are left as they were.
        EXPECT_EQ(testsupport::ReadFileBytes(volumes.Root(L'D') + brand), "x");
    }
}

bool IsEmptyFolder(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((folder + L"*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return true;
    bool empty = true;
    do {
        if (wcscmp(found.cFileName, L".") != 0 && wcscmp(found.cFileName, L"..") != 0) empty = false;
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return empty;
}

// A folder another account can change could hold a planted library or have a
// package swapped before it runs elevated: it is passed by, the log says why,
// the next folder of the chain is taken, and the folder itself is left as it
// was. When even the temporary one is open, a new private folder is made.
TEST(GetSaveFolder, PassesByFoldersThatOtherUsersCanChange) {
    RUN_TEST_IN_PROGRAM_COPY();
    struct Case {
        const char* name;
        bool openExe, openTemp;
    };
    const Case cases[] = {
        {"the existing download folder is open: the program's folder", false, false},
        {"the program's too: the temporary folder", true, false},
        {"the temporary one too: a new private folder beside it", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = TestId("open");
        const std::wstring brand = L"IxoOpen_" + std::wstring(id.begin(), id.end());
        MappedVolumes volumes({{L'C', 1 * kGiB}, {L'D', 9 * kGiB}}, L'C');
        const std::wstring download = Download(volumes, L'D', brand);
        ASSERT_EQ(SHCreateDirectoryExW(nullptr, download.c_str(), nullptr), ERROR_SUCCESS);
        ASSERT_TRUE(testsupport::OpenToEveryone(download));
        ExeFolderEntry exeEntry(brand);
        if (c.openExe) {
            ASSERT_TRUE(CreateDirectoryW(exeEntry.Path().c_str(), nullptr));
            ASSERT_TRUE(testsupport::OpenToEveryone(exeEntry.Path()));
        }
        TempFolderScope temp;
        const std::wstring tempFolder = temp.Dir().File(brand) + L"\\";
        if (c.openTemp) {
            ASSERT_TRUE(CreateDirectoryW(tempFolder.c_str(), nullptr));
            ASSERT_TRUE(testsupport::OpenToEveryone(tempFolder));
        }
        CapturedLog log;

        const std::wstring folder = GetSaveFolder(brand, false);

        if (!c.openExe) {
            EXPECT_EQ(folder, exeEntry.Path() + L"\\");
        } else if (!c.openTemp) {
            EXPECT_EQ(folder, tempFolder);
        } else {
            EXPECT_EQ(folder.compare(0, tempFolder.size(), temp.Dir().File(brand) + L"-"), 0) << UnicodeToAnsi(folder);
            EXPECT_EQ(folder.size(), tempFolder.size() + 9);
        }
        EXPECT_TRUE(FolderExists(folder));
        EXPECT_TRUE(IsChangeableOnlyByTrusted(folder, nullptr));
        const std::string why = "] not used: other users can change it, writable by=[S-1-1-0]";
        EXPECT_TRUE(log.Contains("[WARN] GetSaveFolder, existing folder=[" + UnicodeToAnsi(download) + why))
            << log.Text();
        EXPECT_TRUE(log.Contains("[WARN] create folder=[" + UnicodeToAnsi(download) + why)) << log.Text();
        EXPECT_EQ(log.Contains("[WARN] get exe folder=[" + UnicodeToAnsi(exeEntry.Path()) + "\\" + why), c.openExe)
            << log.Text();
        EXPECT_EQ(log.Contains("[WARN] get temp folder=[" + UnicodeToAnsi(tempFolder) + why), c.openTemp)
            << log.Text();
        // The open folders keep their access lists and get nothing put in them.
        EXPECT_FALSE(IsChangeableOnlyByTrusted(download, nullptr));
        EXPECT_TRUE(IsEmptyFolder(download));
        EXPECT_TRUE(!c.openExe || IsEmptyFolder(exeEntry.Path() + L"\\"));
        EXPECT_TRUE(!c.openTemp || IsEmptyFolder(tempFolder));
    }
}

// The last fallback is judged like every other: a temporary folder that
// other accounts may change (open to them, or reached through a link that
// could be re-pointed) gives no save folder at all, neither its brand folder
// nor a new one beside it nor a name kept although it is no folder, since
// anything written there or run from there could be swapped. The log says
// why, and no new folder is left behind.
TEST(GetSaveFolder, GivesNoFolderWhenEvenTheTemporaryFoldersRoadIsOpenToOthers) {
    struct Case {
        const char* name;
        bool link;         // TMP names a link to a scratch folder, else a scratch folder opened to everyone
        bool blockBrand;   // a file where the temporary brand folder should be
        std::string why;   // in the log line that refuses the folder
    };
    const Case cases[] = {
        {"open to everyone", false, false, "not used: other users can change it, parent=["},
        // A name that is no folder is never kept, whoever may change the
        // temporary folder: nothing needs judging there.
        {"open to everyone, the brand name taken by a file", false, true, ""},
        {"reached through a link", true, false, "not used: other users can change it, link at=["},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = TestId("opentemp");
        const std::wstring brand = L"IxoOpenTemp_" + std::wstring(id.begin(), id.end());
        MappedVolumes volumes({{L'C', 1 * kGiB}, {L'D', 9 * kGiB}}, L'C');
        ASSERT_TRUE(testsupport::WriteFileBytes(volumes.Root(L'D') + brand, "x"));
        ExeFolderEntry exeEntry(brand);
        ASSERT_TRUE(testsupport::WriteFileBytes(exeEntry.Path(), "x"));
        CapturedLog log;  // its file lies in the real temporary folder
        ScratchDir scratch;
        ScratchDir linked;
        const bool link = c.link;
        const std::wstring temp = link ? scratch.File(L"temp-link") : scratch.Path();
        if (link) {
            ASSERT_TRUE(testsupport::MakeUnixLink(linked.Path(), temp));
        } else {
            ASSERT_TRUE(testsupport::OpenToEveryone(temp));
        }
        testsupport::ScopedEnvironment tmp(L"TMP", temp.c_str());
        const std::wstring tempFolder = (link ? temp + L"\\" : temp) + brand;
        if (c.blockBrand) {
            ASSERT_TRUE(testsupport::WriteFileBytes(tempFolder, "x"));
        }

        EXPECT_EQ(GetSaveFolder(brand, false), L"");

        EXPECT_TRUE(log.Contains("[ERROR] get temp folder=[" + UnicodeToAnsi(tempFolder) + "\\] failed! err=["))
            << log.Text();
        EXPECT_EQ(log.Contains("[WARN] get temp folder=["), !c.why.empty()) << log.Text();
        if (!c.why.empty()) EXPECT_TRUE(log.Contains(c.why)) << log.Text();
        // Nothing but the brand folder (or the blocking file) in the
        // temporary folder: a new folder that was refused is gone again.
        WIN32_FIND_DATAW found;
        HANDLE find = FindFirstFileW(((link ? temp + L"\\" : temp) + L"*").c_str(), &found);
        ASSERT_NE(find, INVALID_HANDLE_VALUE);
        do {
            const std::wstring name = found.cFileName;
            EXPECT_TRUE(name == L"." || name == L".." || name == brand) << UnicodeToAnsi(name);
        } while (FindNextFileW(find, &found));
        FindClose(find);
    }
}

// What another program may do to the temporary brand folder once the
// program has chosen its save folder (the log names the moment): a file
// there replaced by a link to a foreign folder, a link that led nowhere
// getting a folder at its target, or the chosen folder itself swapped for a
// link. A name that is no folder is never given; a folder given is held,
// and the run's writes there (the run-config file, the helper programs, a
// temporary package) reach nothing in the foreign folder: the run goes on in
// the folder it holds or has no folder and ends on its failed page.
struct SwapAfterChoice {
    std::wstring brandFolder;  // temp\<brand>, no backslash
    std::wstring elsewhere;    // the foreign folder
    int kind = 0;
};
SwapAfterChoice g_swap;

void SwapChosenFolder(const std::wstring&) {
    const SwapAfterChoice& s = g_swap;
    if (s.kind == 0) {
        EXPECT_TRUE(testsupport::MakeUnixLink(s.elsewhere, s.brandFolder));
    } else if (s.kind == 1) {
        EXPECT_TRUE(CreateDirectoryW((s.elsewhere + L"later").c_str(), nullptr));
    } else {
        EXPECT_TRUE(testsupport::SwapFolderForUnixLink(s.brandFolder, s.brandFolder + L"-moved", s.elsewhere));
    }
}

TEST(GetSaveFolder, ASwapAfterTheChoiceWritesNothingOutsideTheSaveFolder) {
    RUN_TEST_IN_PROGRAM_COPY();
    struct Case {
        const char* name;
        int kind;
        bool folderGiven;
    };
    const Case cases[] = {
        {"a file, then a link", 0, false},
        {"a link to nowhere, then a folder at its target", 1, false},
        {"the chosen folder, then a link", 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = TestId("swap");
        const std::wstring brand = L"IxoSwap_" + std::wstring(id.begin(), id.end());
        MappedVolumes volumes({{L'C', 1 * kGiB}, {L'D', 9 * kGiB}}, L'C');
        ASSERT_TRUE(testsupport::WriteFileBytes(volumes.Root(L'D') + brand, "x"));
        ExeFolderEntry exeEntry(brand);
        ASSERT_TRUE(testsupport::WriteFileBytes(exeEntry.Path(), "x"));
        TempFolderScope temp;
        ScratchDir foreign;
        const std::wstring elsewhere = foreign.Path();
        ASSERT_TRUE(testsupport::WriteFileBytes(elsewhere + L"QuilloryHelper.exe", "foreign helper"));
        ASSERT_TRUE(testsupport::WriteFileBytes(elsewhere + L"QuilloryInstall.exe.~P2S", "foreign package"));
        const std::wstring brandFolder = temp.Dir().File(brand);
        if (c.kind == 0) ASSERT_TRUE(testsupport::WriteFileBytes(brandFolder, "x"));
        if (c.kind == 1) ASSERT_TRUE(testsupport::MakeUnixLink(elsewhere + L"later", brandFolder));
        g_swap = {brandFolder, elsewhere, c.kind};
        const std::wstring target = c.kind == 1 ? elsewhere + L"later\\" : elsewhere;
        CapturedLog log;

        SetSaveFolderChosenHook(&SwapChosenFolder);
        const std::wstring folder = GetSaveFolder(brand, false);
        SetSaveFolderChosenHook(nullptr);

        EXPECT_EQ(folder, c.folderGiven ? brandFolder + L"\\" : std::wstring()) << log.Text();
        IxoMgr mgr(nullptr);
        mgr.productConfig.ProductID = L"7";
        mgr.saveFolder = folder;
        mgr.runConfigPath = folder.empty() ? std::wstring() : folder + L"IXO_DOWNTASK_7.xml";
        mgr.WriteRunConfig();
        if (!folder.empty()) {
            ScopedFileHandle helper(OpenHeldFile(folder + L"QuilloryHelper.exe", GENERIC_WRITE, 0, CREATE_ALWAYS));
            EXPECT_FALSE(helper.Valid());
            EXPECT_NE(ns_FYR::CMultiDownloader::CreatePresizedFile(folder + L"QuilloryInstall.exe.~P2S", nullptr, 64),
                      0);
        }
        mgr.DeleteRunConfig();
        ForgetHeldFolders();

        const std::vector<std::wstring> expected = {L"QuilloryHelper.exe", L"QuilloryInstall.exe.~P2S"};
        EXPECT_EQ(testsupport::FileNamesIn(elsewhere), expected);
        if (c.kind == 1) EXPECT_TRUE(testsupport::FileNamesIn(target).empty());
        EXPECT_EQ(testsupport::ReadFileBytes(elsewhere + L"QuilloryHelper.exe"), "foreign helper");
        EXPECT_EQ(testsupport::ReadFileBytes(elsewhere + L"QuilloryInstall.exe.~P2S"), "foreign package");
    }
}

// Not only the folder itself: every level of the road from the drive's root
// must be a real folder that no other account can rename, swap or re-permit.
// A brand folder open to everyone (its private Download child could be moved
// away and replaced) and a Download folder that is a link (it could be
// re-pointed after the check) are both passed by, with the reason in the log;
// the program's folder is taken instead, and the probe file is never written
// through them.
TEST(GetSaveFolder, JudgesEveryLevelOfTheRoadFromTheDrivesRoot) {
    RUN_TEST_IN_PROGRAM_COPY();
    struct Case {
        const char* name;
        bool openBrand;
        bool linkDownload;
        std::string why;  // after the folder's text in the log
    };
    const Case cases[] = {
        {"a brand folder open to everyone", true, false, "] not used: other users can change it, parent=["},
        {"a link at Download", false, true, "] not used: other users can change it, link at=["},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = TestId("road");
        const std::wstring brand = L"IxoRoad_" + std::wstring(id.begin(), id.end());
        MappedVolumes volumes({{L'C', 1 * kGiB}, {L'D', 9 * kGiB}}, L'C');
        const std::wstring brandFolder = volumes.Root(L'D') + brand;
        const std::wstring download = Download(volumes, L'D', brand);
        ScratchDir elsewhere;
        if (c.linkDownload) {
            ASSERT_TRUE(CreateDirectoryW(brandFolder.c_str(), nullptr));
            ASSERT_TRUE(testsupport::MakeUnixLink(elsewhere.Path(), brandFolder + L"\\Download"));
        } else {
            ASSERT_TRUE(CreatePrivateFolderTree(download));
            ASSERT_TRUE(IsChangeableOnlyByTrusted(download, nullptr));
            ASSERT_TRUE(testsupport::OpenToEveryone(brandFolder));
        }
        ExeFolderEntry exeEntry(brand);
        CapturedLog log;

        const std::wstring folder = GetSaveFolder(brand, false);

        EXPECT_EQ(folder, exeEntry.Path() + L"\\");
        EXPECT_TRUE(log.Contains("[WARN] GetSaveFolder, existing folder=[" + UnicodeToAnsi(download) + c.why))
            << log.Text();
        EXPECT_TRUE(log.Contains("[WARN] create folder=[" + UnicodeToAnsi(download) + c.why)) << log.Text();
        std::string reason;
        EXPECT_FALSE(IsFolderPathChangeableOnlyByTrusted(download, &reason));
        EXPECT_TRUE(IsFolderPathChangeableOnlyByTrusted(folder, &reason)) << reason;
        EXPECT_TRUE(IsEmptyFolder(download));
        EXPECT_TRUE(IsEmptyFolder(elsewhere.Path()));
    }
}

class StoragePolicy : public ::testing::Test {
protected:
    StoragePolicy() : volumes({{L'C', 2 * kGiB}, {L'D', 9 * kGiB}, {L'E', 4 * kGiB}}, L'C'), mgr(nullptr) {
        mgr.productConfig.ProductBrand = L"Brand";
        mgr.productConfig.ProductID = L"0";
    }

    MappedVolumes volumes;
    IxoMgr mgr;
};

TEST_F(StoragePolicy, EveryInstallerStorageDirectoryValue) {
    struct Case {
        const wchar_t* policy;
        wchar_t installOn;  // drive letter of RunConfig.InstallPath, 0 for none
        wchar_t expected;   // 0: no demand
        const char* logLine;
        bool fallback;
    };
    const Case cases[] = {
        {L"", 0, 0, nullptr, false},
        {L"0", L'E', 0, nullptr, false},
        {L"1", 0, L'D', "[INFO] InstallerStorageDict=1: use max free disk.", false},
        {L"2", 0, L'C', "[INFO] InstallerStorageDict=2: prefer system disk.", false},
        {L"3", L'E', L'E', "[INFO] InstallerStorageDict=3: prefer install path disk.", false},
        // An install path on a drive that does not exist: the default folder.
        {L"3", L'Q', L'D', "[WARN] InstallerStorageDict=3: fallback to default.", true},
        {L"3", 0, L'D', "[WARN] InstallerStorageDict=3: fallback to default.", true},
        {L"9", 0, L'D', "[WARN] InstallerStorageDict=9: fallback to default.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "policy \"" << std::string(c.policy, c.policy + wcslen(c.policy))
                                        << "\" install on " << (c.installOn ? char(c.installOn) : '-'));
        mgr.productConfig.InstallerStorageDirectory = c.policy;
        mgr.runConfig.InstallPath = c.installOn == L'Q' ? std::wstring(L"Q:\\Apps\\Brand\\")
                                    : c.installOn      ? volumes.Root(c.installOn) + L"Apps\\Brand\\"
                                                       : std::wstring();
        CapturedLog log;
        EXPECT_EQ(mgr.GetInstallerStorageFolder(L"Brand"), c.expected ? Download(volumes, c.expected, L"Brand") : L"");
        if (c.logLine) {
            EXPECT_TRUE(log.Contains(c.logLine)) << log.Text();
        }
        EXPECT_EQ(log.Contains("[INFO] InstallerStorageDict: use folder=["), c.expected && !c.fallback);
    }
}

TEST_F(StoragePolicy, AFolderThatCannotBeCreatedOnTheDemandedDriveFallsBackToTheDefault) {
    mgr.productConfig.InstallerStorageDirectory = L"2";
    ASSERT_TRUE(testsupport::WriteFileBytes(volumes.Root(L'C') + L"Brand", "x"));
    CapturedLog log;
    EXPECT_EQ(mgr.GetInstallerStorageFolder(L"Brand"), Download(volumes, L'D', L"Brand"));
    EXPECT_TRUE(log.Contains("[WARN] InstallerStorageDict=2: create folder=["));
    EXPECT_TRUE(log.Contains("[WARN] InstallerStorageDict=2: fallback to default."));
}

// The demanded folder open to other accounts counts as no demand; a move of
// the save folder never goes to such a folder.
TEST_F(StoragePolicy, AFolderOtherUsersCanChangeIsNeverDemanded) {
    mgr.productConfig.InstallerStorageDirectory = L"2";
    const std::wstring system = Download(volumes, L'C', L"Brand");
    ASSERT_EQ(SHCreateDirectoryExW(nullptr, system.c_str(), nullptr), ERROR_SUCCESS);
    ASSERT_TRUE(testsupport::OpenToEveryone(system));
    CapturedLog log;
    EXPECT_EQ(mgr.GetInstallerStorageFolder(L"Brand"), Download(volumes, L'D', L"Brand"));
    EXPECT_TRUE(log.Contains("[WARN] InstallerStorageDict=2: folder=[" + UnicodeToAnsi(system) +
                             "] not used: other users can change it, writable by=[S-1-1-0]"))
        << log.Text();
    EXPECT_TRUE(log.Contains("[WARN] InstallerStorageDict=2: fallback to default."));

    mgr.productConfig.InstallerStorageDirectory = L"3";
    mgr.saveFolder = Download(volumes, L'D', L"Brand");
    mgr.runConfig.InstallPath = volumes.Root(L'C') + L"Apps\\";
    CapturedLog skipped;
    mgr.UpdateInstallerStorageFolder();
    EXPECT_EQ(mgr.saveFolder, Download(volumes, L'D', L"Brand"));
    EXPECT_TRUE(skipped.Contains("[WARN] UpdateInstallerStorageFolder: folder=[" + UnicodeToAnsi(system) +
                                 "] not used: other users can change it"))
        << skipped.Text();

    const std::wstring largest = Download(volumes, L'D', L"Brand");
    ASSERT_TRUE(testsupport::OpenToEveryone(largest));
    mgr.saveFolder = Download(volumes, L'E', L"Brand");
    mgr.packageSize = 5 * kGiB;  // more than E has: a move to the largest drive, which is open
    CapturedLog kept;
    mgr.UpdateSaveFolder();
    EXPECT_EQ(mgr.saveFolder, Download(volumes, L'E', L"Brand"));
    EXPECT_TRUE(kept.Contains("[ERROR] update save folder, not enough disk space.")) << kept.Text();
}

TEST_F(StoragePolicy, UpdateSaveFolderMovesWhenThePackageDoesNotFitAndPointsEveryTaskThere) {
    mgr.saveFolder = Download(volumes, L'E', L"Brand");
    mgr.tasks.resize(2);
    mgr.packageSize = 3 * kGiB;
    mgr.UpdateSaveFolder();  // fits on E (4 GiB free)
    EXPECT_EQ(mgr.saveFolder, Download(volumes, L'E', L"Brand"));
    EXPECT_EQ(mgr.tasks[1].saveDir, mgr.saveFolder);

    mgr.packageSize = 5 * kGiB;
    CapturedLog log;
    mgr.UpdateSaveFolder();
    EXPECT_EQ(mgr.saveFolder, Download(volumes, L'D', L"Brand"));
    EXPECT_EQ(mgr.tasks[0].saveDir, mgr.saveFolder);
    EXPECT_EQ(mgr.tasks[1].saveDir, mgr.saveFolder);
    EXPECT_TRUE(log.Contains("[WARN] update save folder, dir=["));
}

TEST(UpdateSaveFolder, KeepsTheOldFolderWhenNoNewOneCanBeMade) {
    MappedVolumes volumes({}, 0);
    IxoMgr mgr(nullptr);
    mgr.saveFolder = L"Q:\\Brand\\Download\\";
    mgr.tasks.resize(1);
    mgr.packageSize = 1;
    CapturedLog log;
    mgr.UpdateSaveFolder();
    EXPECT_EQ(mgr.saveFolder, L"Q:\\Brand\\Download\\");
    EXPECT_EQ(mgr.tasks[0].saveDir, L"Q:\\Brand\\Download\\");
    EXPECT_TRUE(log.Contains("[ERROR] update save folder, not enough disk space."));
}

TEST_F(StoragePolicy, UpdateInstallerStorageFolderFollowsTheInstallDrive) {
    mgr.productConfig.InstallerStorageDirectory = L"3";
    mgr.saveFolder = Download(volumes, L'D', L"Brand");
    mgr.tasks.resize(1);
    mgr.tasks[0].saveDir = mgr.saveFolder;

    mgr.runConfig.InstallPath = L"Q:\\Apps\\";
    CapturedLog missing;
    mgr.UpdateInstallerStorageFolder();
    EXPECT_TRUE(missing.Contains("[WARN] UpdateInstallerStorageFolder: disk=[Q:\\] not exist, skip."));
    EXPECT_EQ(mgr.saveFolder, Download(volumes, L'D', L"Brand"));

    mgr.runConfig.InstallPath = volumes.Root(L'E') + L"Apps\\";
    CapturedLog moved;
    mgr.UpdateInstallerStorageFolder();
    EXPECT_EQ(mgr.saveFolder, Download(volumes, L'E', L"Brand"));
    EXPECT_EQ(mgr.tasks[0].saveDir, mgr.saveFolder);
    EXPECT_TRUE(moved.Contains("[INFO] UpdateInstallerStorageFolder: old=["));

    CapturedLog unchanged;
    mgr.UpdateInstallerStorageFolder();
    EXPECT_TRUE(unchanged.Contains("[INFO] UpdateInstallerStorageFolder: folder unchanged=["));

    // Other policies leave the folder alone.
    mgr.productConfig.InstallerStorageDirectory = L"1";
    mgr.runConfig.InstallPath = volumes.Root(L'C') + L"Apps\\";
    mgr.UpdateInstallerStorageFolder();
    EXPECT_EQ(mgr.saveFolder, Download(volumes, L'E', L"Brand"));
}

// "%localappdata%", written in any case, names the local application-data
// folder of the user at the desktop (the shell's owner), whoever the installer
// runs as. Wine runs no shell: the test gives it one of this process's user.
TEST_F(StoragePolicy, ResolveInstallPathTakesLocalAppDataOfTheDesktopUserInAnyCase) {
    const testsupport::ShellWindowStandIn shell;
    ASSERT_TRUE(shell.Ready());
    wchar_t localAppData[MAX_PATH] = {};
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, localAppData)));
    const std::wstring expected = std::wstring(localAppData) + L"\\";
    struct Case {
        std::wstring server;
        std::wstring local;
        std::wstring expected;
    };
    const Case cases[] = {
        {L"", L"%LOCALAPPDATA%", expected},
        {L"", L"%LocalAppData%", expected},
        {L"%LOCALAPPDATA%", volumes.Root(L'E') + L"Local", expected},
        // Only the whole text counts; anything longer is a path like any other.
        {L"", L"%LOCALAPPDATA%\\Quillory", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(UnicodeToAnsi(c.server + L" | " + c.local));
        mgr.serverConfig.custom_install_path = c.server;
        mgr.productConfig.CustomInstallPath = c.local;
        EXPECT_EQ(mgr.ResolveInstallPath(), c.expected);
    }
}

TEST_F(StoragePolicy, InstallSpaceNeedsFourPackagesAndAFifthOnThePackageDrive) {
    struct Case {
        wchar_t installOn;
        bool withInstall;
        uint64_t free;
        bool enough;
    };
    const uint64_t package = 100 * kMiB;
    const Case cases[] = {
        {L'E', true, 4 * package, true},      {L'E', true, 4 * package - 1, false},
        {L'D', true, 5 * package, true},      {L'D', true, 5 * package - 1, false},
        {L'E', false, package, true},         {L'E', false, package - 1, false},
        {L'D', false, package, true},
    };
    mgr.saveFolder = Download(volumes, L'D', L"Brand");
    mgr.packageSize = package;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "drive " << char(c.installOn) << " free " << c.free << " with install "
                                        << c.withInstall);
        volumes.SetFree(c.installOn, c.free);
        CapturedLog log;
        EXPECT_EQ(mgr.CheckInstallSpace(volumes.Root(c.installOn) + L"Apps\\Brand\\Quillory\\", c.withInstall), c.enough);
        EXPECT_EQ(log.Contains("[WARN] check install space size failed! dir=["), !c.enough);
    }
}

TEST_F(StoragePolicy, ResolveInstallPathPrefersTheServerThenTheLocalPathOnAnExistingDrive) {
    struct Case {
        std::wstring server;
        std::wstring local;
        std::wstring expected;
    };
    const std::wstring e = volumes.Root(L'E');
    const Case cases[] = {
        {L"", L"", L""},
        {L"", e + L"Local", e + L"Local\\"},
        {e + L"Server\\", e + L"Local", e + L"Server\\"},
        // A drive that does not exist counts as no path.
        {L"Q:\\Server", e + L"Local", L""},
        {L"", L"Q:\\Local", L""},
    };
    for (const Case& c : cases) {
        mgr.serverConfig.custom_install_path = c.server;
        mgr.productConfig.CustomInstallPath = c.local;
        EXPECT_EQ(mgr.ResolveInstallPath(), c.expected);
    }
}

}  // namespace
