/*
 * Runs the folder functions against the real disk, environment and shell, and compares their
 * answers with what the Windows API reports or with fixed paths. The helpers at the top read an
 * environment variable, list a folder in a stable order and change letter case for the expected
 * values. Changed environment variables, scratch folders, the shell window and the picker's answer
 * are held by local objects, so they last only for the enclosing scope. The work folder test makes
 * folders in real locations and removes them by hand.
 */
#include "foundation/system/folders.h"

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "foundation/system/exe_path.h"
#include "foundation/system/paths.h"
#include "foundation/system/string_util.h"
#include "tests/support/folder_picker_answer.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/shell_window.h"
#include "tests/support/test_paths.h"

using testsupport::ReadFileBytes;
using testsupport::ScopedEnvironment;
using testsupport::ScratchDir;
using testsupport::WriteFileBytes;

namespace {

// GetEnvironmentVariableW returns 0 for a missing variable and the needed size when the buffer is
// too small. Both give an empty string here, so the longest value returned has 1023 characters.
std::wstring Environment(const wchar_t* name) {
    wchar_t value[1024] = {};
    DWORD length = GetEnvironmentVariableW(name, value, 1024);
    return length > 0 && length < 1024 ? std::wstring(value, length) : std::wstring();
}

// Sorted, so that two listings of the same folder compare equal whatever order the files were
// found in.
std::vector<std::wstring> FolderEntries(const std::wstring& folder) {
    std::vector<std::wstring> entries;
    ListFiles(folder, entries, false, true);
    std::sort(entries.begin(), entries.end());
    return entries;
}

// Takes the text by value and converts that copy in place, so the caller's string keeps its case.
std::wstring LowerCase(std::wstring text) {
    CharLowerBuffW(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

std::wstring UpperCase(std::wstring text) {
    CharUpperBuffW(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

}  // namespace

TEST(FoldersTest, TempDirEndsWithBackslash) {
    wchar_t expected[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, expected);
    std::wstring temp = GetTempDir();
    EXPECT_EQ(expected, temp);
    // Stops the test here because back() on an empty string is undefined.
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(L'\\', temp.back());
}

TEST(FoldersTest, WorkFoldersAreCreatedWithAllLevels) {
    wchar_t documents[MAX_PATH] = {};
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_COMMON_DOCUMENTS, nullptr, SHGFP_TYPE_CURRENT, documents)));
    std::wstring exePath = GetExePath();
    struct Case {
        const char* name;
        std::function<std::wstring(const std::wstring&)> make;
        std::wstring base;
    };
    // The +1 keeps the backslash in the program's folder: C:\a\b.exe gives C:\a\.
    const Case cases[] = {
        {"temp", GetTempWorkFolder, GetTempDir()},
        {"documents", GetDocumentsWorkFolder, std::wstring(documents) + L"\\"},
        {"exe", GetExeWorkFolder, exePath.substr(0, exePath.find_last_of(L'\\') + 1)},
    };
    // The process id keeps simultaneous runs apart. Process 1234 asks for ixo-work-1234\IXO, so
    // two levels have to be created below each base.
    std::wstring top = L"ixo-work-" + std::to_wstring(GetCurrentProcessId());
    for (const Case& c : cases) {
        std::wstring folder = c.make(top + L"\\IXO");
        EXPECT_EQ(c.base + top + L"\\IXO\\", folder) << c.name;
        EXPECT_TRUE(IsDirectory(folder)) << c.name;
        // RemoveDirectoryW removes only empty folders, so the inner level must go before the outer
        // one.
        RemoveDirectoryW((c.base + top + L"\\IXO").c_str());
        RemoveDirectoryW((c.base + top).c_str());

        // An empty name gives the Talvenor folder, which is not unique to this run. Whether it was
        // there is noted before the call creates it, and only a folder made here is removed.
        bool existedBefore = IsDirectory(c.base + L"Talvenor");
        folder = c.make(L"");
        EXPECT_EQ(c.base + L"Talvenor\\", folder) << c.name;
        EXPECT_TRUE(IsDirectory(folder)) << c.name;
        if (!existedBefore) RemoveDirectoryW((c.base + L"Talvenor").c_str());
    }
}

// The 64-bit test build answers as the 32-bit program does on 64-bit Windows.
TEST(FoldersTest, ProgramFilesDirsAsThe32BitProgramSeesThem) {
    std::wstring x86 = L"unchanged";
    std::wstring native = L"unchanged";
    ASSERT_TRUE(GetProgramFilesDirs(x86, native));
    EXPECT_EQ(Environment(L"ProgramFiles(x86)") + L"\\", x86);
    EXPECT_TRUE(EqualsNoCase(L"C:\\Program Files (x86)\\", x86)) << x86;
    EXPECT_TRUE(EqualsNoCase(L"C:\\Program Files\\", native)) << native;

    // The value ends in two backslashes and the result must end in one. The native folder follows
    // from the same variable by dropping " (x86)": D:\Apps (x86) gives D:\Apps\.
    ScopedEnvironment trailing(L"ProgramFiles(x86)", L"D:\\Apps (x86)\\\\");
    ASSERT_TRUE(GetProgramFilesDirs(x86, native));
    EXPECT_EQ(L"D:\\Apps (x86)\\", x86);
    EXPECT_EQ(L"D:\\Apps\\", native);
}

TEST(FoldersTest, ProgramFilesDirsFalseWithoutTheVariable) {
    // On failure both output strings must keep what the caller had in them.
    ScopedEnvironment missing(L"ProgramFiles(x86)", nullptr);
    std::wstring x86 = L"unchanged";
    std::wstring native = L"unchanged";
    EXPECT_FALSE(GetProgramFilesDirs(x86, native));
    EXPECT_EQ(L"unchanged", x86);
    EXPECT_EQ(L"unchanged", native);
}

TEST(FoldersTest, AdminPathsInAnyLetterCase) {
    std::wstring windir = Environment(L"windir");
    ASSERT_FALSE(windir.empty());
    // The first three characters are the drive root: C:\Windows gives C:\.
    std::wstring drive = windir.substr(0, 3);
    std::wstring otherDrive = drive[0] == L'D' ? L"E:\\" : L"D:\\";
    struct Case {
        std::wstring path;
        bool admin;
    };
    // A match must end at a whole folder name: C:\WindowsApps and C:\Program Files Backup begin
    // with the right text but are other folders. Program Files counts only on the drive that holds
    // Windows.
    const Case cases[] = {
        {windir, true},
        {UpperCase(windir) + L"\\System32", true},
        {LowerCase(windir) + L"\\temp\\", true},
        {drive + L"Program Files\\Quillory", true},
        {LowerCase(drive + L"PROGRAM FILES (X86)\\Talvenor\\Quillory"), true},
        {UpperCase(drive + L"Program Files"), true},
        {otherDrive + L"Program Files (x86)\\Quillory", false},
        {drive + L"Program Files Backup\\Quillory", false},
        {windir + L"Apps\\Quillory", false},
        {drive + L"Users\\me\\Quillory", false},
        {L"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.admin, IsAdminPath(c.path)) << c.path;

    // The local windir still holds the path read earlier, so even the Windows folder itself is
    // refused once the variable is gone.
    ScopedEnvironment missing(L"windir", nullptr);
    EXPECT_FALSE(IsAdminPath(windir));
}

// A file of the probe's old fixed name belongs to someone else: it stays as it
// was, and the probe leaves nothing behind.
TEST(FoldersTest, WritableProbeLeavesExistingFilesAlone) {
    ScratchDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.File(L"ixo.tmp"), "not ours"));
    // Listed after the file is planted, so the later comparison shows both a lost file and a
    // leftover one. Names alone would not reveal changed contents, which are checked separately.
    const std::vector<std::wstring> before = FolderEntries(dir.Path());

    EXPECT_TRUE(IsFolderWritable(dir.Path()));
    // The same folder without its trailing backslash must give the same answer.
    EXPECT_TRUE(IsFolderWritable(dir.Path().substr(0, dir.Path().size() - 1)));

    EXPECT_EQ("not ours", ReadFileBytes(dir.File(L"ixo.tmp")));
    EXPECT_EQ(before, FolderEntries(dir.Path()));
}

TEST(FoldersTest, NotWritableWhereNothingCanBeCreated) {
    ScratchDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.File(L"file"), "x"));
    // An empty path, a folder that does not exist, and a file standing where a folder is expected.
    for (const std::wstring& folder : std::vector<std::wstring>{L"", dir.File(L"missing\\"), dir.File(L"file")}) {
        EXPECT_FALSE(IsFolderWritable(folder)) << folder;
    }
    EXPECT_EQ("x", ReadFileBytes(dir.File(L"file")));
}

TEST(FoldersTest, FreeSpaceOfAnExistingFolderOnly) {
    ScratchDir dir;
    ULARGE_INTEGER expected = {};
    // The first output is the space available to the calling user, which a quota can make smaller
    // than the free space of the disk.
    ASSERT_TRUE(GetDiskFreeSpaceExW(dir.Path().c_str(), &expected, nullptr, nullptr));
    uint64_t free = GetFreeDiskSpace(dir.Path());
    EXPECT_GT(free, 0u);
    // Others write to the same disk meanwhile: the two readings are close, not equal.
    uint64_t difference = free > expected.QuadPart ? free - expected.QuadPart : expected.QuadPart - free;
    // The smaller reading was subtracted from the larger because unsigned values would wrap below
    // zero. Up to 1 GiB of drift is tolerated.
    EXPECT_LT(difference, 1024ull * 1024 * 1024);

    // A missing folder gives 0, although the scratch folder above it exists and has space.
    EXPECT_EQ(0u, GetFreeDiskSpace(dir.File(L"missing\\deeper\\")));
}

TEST(FoldersTest, FixedDrivesAreAppended) {
    // The entry already present shows that the list is extended, not replaced. The returned count
    // includes it: with C: as the only fixed drive, both the size and the count are 2.
    std::vector<std::wstring> drives = {L"kept"};
    int count = GetFixedDrives(drives);
    EXPECT_EQ(static_cast<int>(drives.size()), count);
    ASSERT_GE(drives.size(), 2u);
    EXPECT_EQ(L"kept", drives.front());
    EXPECT_NE(drives.end(), std::find(drives.begin(), drives.end(), L"C:\\"));
}

// Wine runs no shell of its own: without one there is no answer; with a shell
// window of this process (this user) the answer is this user's folder.
TEST(FoldersTest, ShellUserLocalAppDataComesFromTheShellsOwner) {
    // Checked only where no shell is running; a desktop session goes straight on to the window
    // made below.
    if (!GetShellWindow()) {
        EXPECT_EQ(L"", GetShellUserLocalAppData());
    }
    const testsupport::ShellWindowStandIn shell;
    ASSERT_TRUE(shell.Ready());

    wchar_t expected[MAX_PATH] = {};
    EXPECT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, expected)));
    EXPECT_EQ(expected, GetShellUserLocalAppData());
}

TEST(FoldersTest, BrowseForFolderGivesTheChosenFolderOrNothing) {
    // The shell's folder dialogs need a single-threaded apartment on the calling thread, so COM is
    // set up before the first dialog and released after the last.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ScratchDir dir(testsupport::PickerDrive());
    std::wstring folder = dir.Path().substr(0, dir.Path().size() - 1);
    {
        // Each answer has its own block, so the first is gone before the second is set up.
        testsupport::FolderPickerAnswer answer(folder);
        EXPECT_TRUE(EqualsNoCase(folder, BrowseForFolder(nullptr, L"Choose a folder"))) << answer.Why();
    }
    {
        testsupport::FolderPickerAnswer answer(L"");
        EXPECT_EQ(L"", BrowseForFolder(nullptr, L"Choose a folder"));
    }
    CoUninitialize();
}
