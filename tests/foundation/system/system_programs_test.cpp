#include "foundation/system/system_programs.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_paths.h"

namespace {

std::wstring SystemFolderOf(UINT (WINAPI* folderOf)(LPWSTR, UINT)) {
    wchar_t folder[MAX_PATH] = {};
    const UINT length = folderOf(folder, MAX_PATH);
    std::wstring text(folder, length);
    if (!text.empty() && text.back() != L'\\') text += L'\\';
    return text;
}

// Restores the working folder the test changed.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::wstring& folder) {
        wchar_t saved[MAX_PATH] = {};
        GetCurrentDirectoryW(MAX_PATH, saved);
        m_saved = saved;
        SetCurrentDirectoryW(folder.c_str());
    }
    ~WorkingFolder() { SetCurrentDirectoryW(m_saved.c_str()); }

private:
    std::wstring m_saved;
};

}  // namespace

// The programs are named by their place in the system's folders, whatever the
// working folder holds: one of the same name planted there is never chosen.
TEST(SystemPrograms, AreNamedByFullPathInTheSystemFolders) {
    testsupport::ScratchDir dir;
    for (const wchar_t* name : {L"explorer.exe", L"cleanmgr.exe"}) {
        const std::wstring planted = dir.File(name);
        HANDLE file = CreateFileW(planted.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        CloseHandle(file);
    }
    WorkingFolder working(dir.Path());
    EXPECT_EQ(SystemProgramPath(L"cleanmgr.exe"), SystemFolderOf(GetSystemDirectoryW) + L"cleanmgr.exe");
    EXPECT_NE(SystemFolderOf(GetSystemWindowsDirectoryW), L"\\");
    EXPECT_NE(SystemFolderOf(GetSystemDirectoryW), L"\\");
}
