#include "installer/fork_program_copy.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "foundation/system/own_program_file.h"
#include "tests/support/open_access.h"
#include "tests/support/test_paths.h"
#include "tests/support/unix_links.h"

namespace {

bool CopyPathExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A copy folder's name as a run of the program makes it.
std::wstring LeftoverName(unsigned int which)
{
    wchar_t text[40];
    swprintf(text, 40, L"%ls0123abcd%08x", kForkCopyPrefix, which);
    return text;
}

// Copies that earlier runs left behind go when they are no longer in use; a
// copy still held stays, and neither a link of the prefix's name nor a name
// of another shape is touched.
TEST(ForkProgramCopy, LeftoversGoUnlessInUseAndNoLinkIsFollowed)
{
    testsupport::ScratchDir scratch;
    const std::wstring parent = scratch.File(L"Temp\\");
    const std::wstring outside = scratch.File(L"outside\\");
    ASSERT_TRUE(CreateDirectoryW(parent.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(outside.c_str(), nullptr));
    const std::wstring leftover = parent + LeftoverName(1) + L"\\";
    const std::wstring inUse = parent + LeftoverName(2) + L"\\";
    const std::wstring otherShape = parent + kForkCopyPrefix + L"short\\";
    const std::wstring link = parent + LeftoverName(3);
    ASSERT_TRUE(testsupport::WriteFileBytes(outside + L"QuilloryInstaller.exe", "kept"));
    for (const std::wstring& folder : {leftover, inUse, otherShape}) {
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr)) << GetLastError();
        ASSERT_TRUE(testsupport::WriteFileBytes(folder + L"QuilloryInstaller.exe", "copy"));
    }
    // Removed before the scratch folder, whose removal would follow it.
    struct LinkGone {
        std::wstring link;
        ~LinkGone() { testsupport::RemoveUnixLink(link); }
    } linkGone{link};
    ASSERT_TRUE(testsupport::MakeUnixLink(outside, link));
    // A running fork holds its own file so.
    const HANDLE running = CreateFileW((inUse + L"QuilloryInstaller.exe").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(running, INVALID_HANDLE_VALUE);

    RemoveLeftoverForkCopies(parent);

    EXPECT_FALSE(CopyPathExists(leftover));
    EXPECT_TRUE(CopyPathExists(inUse + L"QuilloryInstaller.exe"));
    EXPECT_TRUE(CopyPathExists(otherShape + L"QuilloryInstaller.exe"));
    EXPECT_EQ(testsupport::ReadFileBytes(outside + L"QuilloryInstaller.exe"), "kept");
    CloseHandle(running);
    RemoveLeftoverForkCopies(parent);
    EXPECT_FALSE(CopyPathExists(inUse));
}

// Under a folder that others may change, no copy is made and nothing starts:
// the reason says why, and nothing is left there.
TEST(ForkProgramCopy, AFolderOnAnOpenRoadStartsNothingAndKeepsNothing)
{
    ASSERT_TRUE(HoldOwnProgramFile());
    testsupport::ScratchDir open;
    ASSERT_TRUE(testsupport::OpenToEveryone(open.Path()));
    std::string reason;
    // Were it started, the copy would run no test.
    EXPECT_FALSE(StartForkFromProgramCopy(open.Path(), L"--gtest_filter=NoTest.None", open.Path(), &reason));
    EXPECT_EQ(reason.rfind("the copy's folder is open to others: ", 0), 0u) << reason;
    WIN32_FIND_DATAW entry = {};
    const HANDLE find = FindFirstFileW((open.Path() + L"*").c_str(), &entry);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    int entries = 0;
    do {
        const std::wstring name = entry.cFileName;
        if (name != L"." && name != L"..") ++entries;
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    EXPECT_EQ(entries, 0);
}

}  // namespace
