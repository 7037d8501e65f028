/*
 * Checks that the running program's path ends in its file name and leads to an existing file.
 */
#include "foundation/system/exe_path.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

TEST(ExePath, NamesTheRunningProgram)
{
    const std::wstring path = GetExePath();
    EXPECT_EQ(GetExeFileName(), L"foundation_system_tests.exe");
    ASSERT_GT(path.size(), GetExeFileName().size());
    // Starts one character before the name to include the backslash; the size check above keeps
    // the subtraction from wrapping.
    EXPECT_EQ(path.substr(path.size() - GetExeFileName().size() - 1), L"\\foundation_system_tests.exe");
    EXPECT_NE(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
