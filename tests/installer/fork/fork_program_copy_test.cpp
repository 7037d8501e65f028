#include "installer/fork_program_copy.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "foundation/system/own_program_file.h"
#include "tests/support/open_access.h"
#include "tests/support/test_paths.h"

namespace {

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
    EXPECT_EQ(reason.rfind("no folder for the copy: the run folders' parent is open to others: ", 0), 0u) << reason;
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
