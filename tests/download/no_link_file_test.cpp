#include "download/no_link_file.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "tests/support/test_paths.h"
#include "tests/support/unix_links.h"

using testsupport::ScratchDir;
using testsupport::WriteFileBytes;

// The engine's files are opened as themselves: a link put at a temporary
// file's name is refused for every way the engine opens, before anything is
// written through it. Wine shows a Unix symbolic link to a folder as a
// reparse point (and one to a file as a plain file, so that case is not
// exercised here); plain files open as before.
TEST(CreateFileNoLink, OpensPlainFilesAndRefusesLinks) {
    ScratchDir dir;
    const std::wstring elsewhere = dir.File(L"elsewhere\\");
    ASSERT_TRUE(CreateDirectoryW(elsewhere.c_str(), nullptr));
    const std::wstring plain = dir.File(L"plain.exe.~P2S");
    ASSERT_TRUE(WriteFileBytes(plain, "data"));
    const std::wstring link = dir.File(L"link.exe.~P2S");
    ASSERT_TRUE(testsupport::MakeUnixLink(elsewhere, link));
    struct Case {
        const char* name;
        DWORD access;
        DWORD share;
        DWORD disposition;
    } cases[] = {
        {"created for writing", GENERIC_WRITE, 0, CREATE_ALWAYS},
        {"opened for writing", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING},
        {"opened for the trailer", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HANDLE file = CreateFileNoLink(plain, c.access, c.share, c.disposition, FILE_ATTRIBUTE_NORMAL);
        EXPECT_NE(file, INVALID_HANDLE_VALUE);
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);

        file = CreateFileNoLink(link, c.access, c.share, c.disposition, FILE_ATTRIBUTE_NORMAL);
        EXPECT_EQ(file, INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANT_ACCESS_FILE));
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    }
    EXPECT_NE(GetFileAttributesW(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u) << "the link is still there";
    // A name that does not exist yet is created as a plain file.
    const std::wstring fresh = dir.File(L"fresh.exe.~P2S");
    HANDLE file = CreateFileNoLink(fresh, GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    EXPECT_NE(GetFileAttributesW(fresh.c_str()), INVALID_FILE_ATTRIBUTES);
}
