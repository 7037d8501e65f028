/*
 * Creates desktop shortcuts and checks the link files that land on disk. The fixture points the
 * user's Desktop entry in the registry at a scratch folder before each test and restores the
 * earlier entry afterwards, so expected link paths are built from m_desktop. The tests read a
 * saved link back through COM, make a save fail, and call the shortcut functions from threads that
 * have already initialised COM in one model or the other.
 */
#include "foundation/system/shortcut.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "foundation/system/exe_path.h"
#include "foundation/system/string_util.h"
#include "tests/support/test_paths.h"

using testsupport::ScratchDir;

namespace {

const wchar_t kUserShellFolders[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

// Folders count as well as files, which the failed-save test needs when it looks for a folder.
bool PathExists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Asks for the folder's current path, not its default, so a changed registry entry shows up here.
std::wstring DesktopFolder() {
    wchar_t path[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

// The prefix links the user's Desktop to the build machine's home folder, so
// the tests move the desktop into a scratch folder of the prefix and put the
// registry back afterwards.
class ShortcutTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, kUserShellFolders, 0, nullptr, 0,
                                                 KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &m_key, nullptr));
        // The size goes in as the buffer's 2048 bytes and comes back as the bytes read, which
        // TearDown writes back under the same type.
        DWORD size = sizeof(m_previous);
        m_hadPrevious = RegQueryValueExW(m_key, L"Desktop", nullptr, &m_previousType,
                                         reinterpret_cast<BYTE*>(m_previous), &size) == ERROR_SUCCESS;
        m_previousSize = size;
        // Drops the last character of the scratch path, because LinkPath adds its own backslash
        // and the comparison below is exact.
        m_desktop = m_scratch.Path().substr(0, m_scratch.Path().size() - 1);
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(m_key, L"Desktop", 0, REG_SZ, reinterpret_cast<const BYTE*>(m_desktop.c_str()),
                                                static_cast<DWORD>((m_desktop.size() + 1) * sizeof(wchar_t))));
        // A fatal failure in SetUp keeps the test body from running, so no link is written unless
        // the shell reports the scratch folder as the desktop.
        ASSERT_EQ(m_desktop, DesktopFolder()) << "the desktop could not be moved for the test";
    }
    void TearDown() override {
        // TearDown runs even when SetUp failed, so the key may never have been opened.
        if (!m_key) return;
        if (m_hadPrevious) {
            RegSetValueExW(m_key, L"Desktop", 0, m_previousType, reinterpret_cast<const BYTE*>(m_previous), m_previousSize);
        } else {
            // With no earlier value, removing the entry is what restores the old state.
            RegDeleteValueW(m_key, L"Desktop");
        }
        RegCloseKey(m_key);
    }

    std::wstring LinkPath(const std::wstring& fileName) const { return m_desktop + L"\\" + fileName + L".lnk"; }

    ScratchDir m_scratch;
    std::wstring m_desktop;

private:
    HKEY m_key = nullptr;
    bool m_hadPrevious = false;
    DWORD m_previousType = REG_SZ;
    DWORD m_previousSize = 0;
    wchar_t m_previous[1024] = {};
};

// The target and working folder stored in a shortcut file.
bool ReadLink(const std::wstring& linkPath, std::wstring& target, std::wstring& workingFolder) {
    // Needs COM initialised on the calling thread; if the link object cannot be created, the out
    // strings keep their old contents.
    bool ok = false;
    IShellLinkW* link = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link)))) {
        IPersistFile* file = nullptr;
        if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
            wchar_t path[MAX_PATH] = {};
            wchar_t folder[MAX_PATH] = {};
            // The file must be loaded before the link object has anything to report, and the &&
            // chain stops at the first failure. SLGP_RAWPATH gives the path as stored, with
            // environment variables unexpanded.
            ok = SUCCEEDED(file->Load(linkPath.c_str(), STGM_READ)) &&
                 SUCCEEDED(link->GetPath(path, MAX_PATH, nullptr, SLGP_RAWPATH)) &&
                 SUCCEEDED(link->GetWorkingDirectory(folder, MAX_PATH));
            target = path;
            workingFolder = folder;
            file->Release();
        }
        link->Release();
    }
    return ok;
}

// The result has no trailing backslash: C:\\tools\\app.exe gives C:\\tools.
std::wstring ExeFolder() {
    std::wstring path = GetExePath();
    return path.substr(0, path.find_last_of(L'\\'));
}

}  // namespace

TEST_F(ShortcutTest, CreatesAndDeletesTheProgramsDesktopShortcut) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // The link keeps the program's extension, so app.exe becomes app.exe.lnk.
    std::wstring link = LinkPath(GetExeFileName());

    ASSERT_TRUE(CreateDesktopShortcut(GetExeFileName(), ExeFolder()));
    ASSERT_TRUE(PathExists(link));
    std::wstring target;
    std::wstring workingFolder;
    ASSERT_TRUE(ReadLink(link, target, workingFolder));
    EXPECT_TRUE(EqualsNoCase(target, GetExePath())) << target;
    EXPECT_TRUE(EqualsNoCase(workingFolder, ExeFolder())) << workingFolder;

    EXPECT_TRUE(DeleteDesktopShortcut());
    EXPECT_FALSE(PathExists(link));
    // Nothing left to delete: reported, and no box waits for an answer.
    EXPECT_FALSE(DeleteDesktopShortcut());
    CoUninitialize();
}

TEST_F(ShortcutTest, ReportsAFailedSave) {
    // The name leads into a folder that does not exist under the moved desktop, so the save has
    // nowhere to go; the next check shows that the folder was not created on the way.
    EXPECT_FALSE(CreateDesktopShortcut(L"no such folder\\setup.exe", ExeFolder()));
    EXPECT_FALSE(PathExists(m_scratch.File(L"no such folder")));
}

// Each call balances its own COM initialisation: the caller's apartment is
// still there afterwards, whatever model it has.
TEST_F(ShortcutTest, LeavesTheCallersComInitialisationAsItWas) {
    for (DWORD model : {COINIT_APARTMENTTHREADED, COINIT_MULTITHREADED}) {
        bool created = false;
        // Starts as a failure so that a worker that returns early cannot pass the S_FALSE check.
        HRESULT afterwards = E_FAIL;
        // Each model gets a fresh thread, since a thread cannot change its apartment model while
        // COM is initialised on it.
        std::thread worker([&] {
            ASSERT_EQ(S_OK, CoInitializeEx(nullptr, model));
            created = CreateDesktopShortcut(L"balance.exe", L"C:\\tools");
            // Takes no name, and the balance.exe link is still expected below; the call is here
            // for its effect on the COM count.
            DeleteDesktopShortcut();
            // S_FALSE: the thread's own initialisation is still in place.
            afterwards = CoInitializeEx(nullptr, model);
            // One release for the probe and one for the worker's first initialisation. Had a
            // shortcut call released once too often, the probe would have returned S_OK.
            if (SUCCEEDED(afterwards)) CoUninitialize();
            CoUninitialize();
        });
        worker.join();
        EXPECT_EQ(S_FALSE, afterwards) << "model " << model;
        if (model == COINIT_APARTMENTTHREADED) {
            EXPECT_TRUE(created);
            EXPECT_TRUE(PathExists(LinkPath(L"balance.exe")));
        } else {
            // A thread already in another apartment model gets no shortcut.
            EXPECT_FALSE(created);
            EXPECT_FALSE(PathExists(LinkPath(L"balance.exe")));
        }
        // Clears the link before the next model, whose check expects none.
        DeleteFileW(LinkPath(L"balance.exe").c_str());
    }
}
