#include "foundation/system/folders.h"

#include <windows.h>
#include <shlobj.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/system/exe_path.h"
#include "foundation/system/paths.h"
#include "foundation/system/string_util.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/shell_window.h"
#include "tests/support/test_paths.h"

using testsupport::ReadFileBytes;
using testsupport::ScopedEnvironment;
using testsupport::ScratchDir;
using testsupport::WriteFileBytes;

namespace {

std::wstring Environment(const wchar_t* name) {
    wchar_t value[1024] = {};
    DWORD length = GetEnvironmentVariableW(name, value, 1024);
    return length > 0 && length < 1024 ? std::wstring(value, length) : std::wstring();
}

std::vector<std::wstring> FolderEntries(const std::wstring& folder) {
    std::vector<std::wstring> entries;
    ListFiles(folder, entries, false, true);
    std::sort(entries.begin(), entries.end());
    return entries;
}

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
    const Case cases[] = {
        {"temp", GetTempWorkFolder, GetTempDir()},
        {"documents", GetDocumentsWorkFolder, std::wstring(documents) + L"\\"},
        {"exe", GetExeWorkFolder, exePath.substr(0, exePath.find_last_of(L'\\') + 1)},
    };
    std::wstring top = L"ixo-work-" + std::to_wstring(GetCurrentProcessId());
    for (const Case& c : cases) {
        std::wstring folder = c.make(top + L"\\IXO");
        EXPECT_EQ(c.base + top + L"\\IXO\\", folder) << c.name;
        EXPECT_TRUE(IsDirectory(folder)) << c.name;
        RemoveDirectoryW((c.base + top + L"\\IXO").c_str());
        RemoveDirectoryW((c.base + top).c_str());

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

    ScopedEnvironment trailing(L"ProgramFiles(x86)", L"D:\\Apps (x86)\\\\");
    ASSERT_TRUE(GetProgramFilesDirs(x86, native));
    EXPECT_EQ(L"D:\\Apps (x86)\\", x86);
    EXPECT_EQ(L"D:\\Apps\\", native);
}

TEST(FoldersTest, ProgramFilesDirsFalseWithoutTheVariable) {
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
    std::wstring drive = windir.substr(0, 3);
    std::wstring otherDrive = drive[0] == L'D' ? L"E:\\" : L"D:\\";
    struct Case {
        std::wstring path;
        bool admin;
    };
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

    ScopedEnvironment missing(L"windir", nullptr);
    EXPECT_FALSE(IsAdminPath(windir));
}

// A file of the probe's old fixed name belongs to someone else: it stays as it
// was, and the probe leaves nothing behind.
TEST(FoldersTest, WritableProbeLeavesExistingFilesAlone) {
    ScratchDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.File(L"ixo.tmp"), "not ours"));
    const std::vector<std::wstring> before = FolderEntries(dir.Path());

    EXPECT_TRUE(IsFolderWritable(dir.Path()));
    EXPECT_TRUE(IsFolderWritable(dir.Path().substr(0, dir.Path().size() - 1)));

    EXPECT_EQ("not ours", ReadFileBytes(dir.File(L"ixo.tmp")));
    EXPECT_EQ(before, FolderEntries(dir.Path()));
}

TEST(FoldersTest, NotWritableWhereNothingCanBeCreated) {
    ScratchDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.File(L"file"), "x"));
    for (const std::wstring& folder : std::vector<std::wstring>{L"", dir.File(L"missing\\"), dir.File(L"file")}) {
        EXPECT_FALSE(IsFolderWritable(folder)) << folder;
    }
    EXPECT_EQ("x", ReadFileBytes(dir.File(L"file")));
}

TEST(FoldersTest, FreeSpaceOfAnExistingFolderOnly) {
    ScratchDir dir;
    ULARGE_INTEGER expected = {};
    ASSERT_TRUE(GetDiskFreeSpaceExW(dir.Path().c_str(), &expected, nullptr, nullptr));
    uint64_t free = GetFreeDiskSpace(dir.Path());
    EXPECT_GT(free, 0u);
    // Others write to the same disk meanwhile: the two readings are close, not equal.
    uint64_t difference = free > expected.QuadPart ? free - expected.QuadPart : expected.QuadPart - free;
    EXPECT_LT(difference, 1024ull * 1024 * 1024);

    EXPECT_EQ(0u, GetFreeDiskSpace(dir.File(L"missing\\deeper\\")));
}

TEST(FoldersTest, FixedDrivesAreAppended) {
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
    if (!GetShellWindow()) {
        EXPECT_EQ(L"", GetShellUserLocalAppData());
    }
    const testsupport::ShellWindowStandIn shell;
    ASSERT_TRUE(shell.Ready());

    wchar_t expected[MAX_PATH] = {};
    EXPECT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, expected)));
    EXPECT_EQ(expected, GetShellUserLocalAppData());
}

namespace {

// Answers the folder picker from another thread: selects the folder (when
// given) and presses OK, or presses Cancel.
class PickerAnswer {
public:
    explicit PickerAnswer(std::wstring folder) : m_folder(std::move(folder)), m_thread([this] { Run(); }) {}
    ~PickerAnswer() {
        m_stop = true;
        m_thread.join();
    }

private:
    void Run() {
        for (int i = 0; i < 200 && !m_stop; ++i) {
            HWND dialog = nullptr;
            EnumWindows(FindOurDialog, reinterpret_cast<LPARAM>(&dialog));
            if (dialog) {
                if (m_folder.empty()) {
                    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
                } else {
                    // The dialog may still be filling its tree when it shows: ask
                    // again until the tree's caret rests on our folder, then OK.
                    for (int tries = 0; tries < 100 && !m_stop; ++tries) {
                        SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(m_folder.c_str()));
                        if (TreeSelectionIs(dialog, LeafName(m_folder))) break;
                        Sleep(50);
                    }
                    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
                }
                return;
            }
            Sleep(50);
        }
    }
    static std::wstring LeafName(const std::wstring& path) {
        size_t slash = path.find_last_of(L'\\');
        return slash == std::wstring::npos ? path : path.substr(slash + 1);
    }
    static bool TreeSelectionIs(HWND dialog, const std::wstring& name) {
        HWND tree = FindWindowExW(dialog, nullptr, WC_TREEVIEWW, nullptr);
        if (!tree) {
            HWND child = nullptr;
            while (!tree && (child = FindWindowExW(dialog, child, nullptr, nullptr)) != nullptr)
                tree = FindWindowExW(child, nullptr, WC_TREEVIEWW, nullptr);
        }
        if (!tree) return false;
        HTREEITEM caret = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
        if (!caret) return false;
        wchar_t text[MAX_PATH] = {};
        TVITEMW item = {};
        item.mask = TVIF_TEXT;
        item.hItem = caret;
        item.pszText = text;
        item.cchTextMax = MAX_PATH;
        return SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)) && EqualsNoCase(text, name);
    }
    static BOOL CALLBACK FindOurDialog(HWND window, LPARAM found) {
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        wchar_t className[16] = {};
        GetClassNameW(window, className, 16);
        if (pid != GetCurrentProcessId() || !IsWindowVisible(window) || std::wstring(className) != L"#32770") {
            return TRUE;
        }
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }

    std::wstring m_folder;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace

TEST(FoldersTest, BrowseForFolderGivesTheChosenFolderOrNothing) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ScratchDir dir;
    std::wstring folder = dir.Path().substr(0, dir.Path().size() - 1);
    {
        PickerAnswer answer(folder);
        EXPECT_TRUE(EqualsNoCase(folder, BrowseForFolder(nullptr, L"Choose a folder")));
    }
    {
        PickerAnswer answer(L"");
        EXPECT_EQ(L"", BrowseForFolder(nullptr, L"Choose a folder"));
    }
    CoUninitialize();
}
