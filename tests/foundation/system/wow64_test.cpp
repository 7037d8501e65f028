#include "foundation/system/wow64.h"

#include <gtest/gtest.h>

namespace {

// The tests run on 64-bit Windows, where the 32-bit program is a WOW64 process
// that sees the native architecture and reads "its own" keys in the 32-bit view.
TEST(Wow64, AnswersAsThe32BitProgramOn64BitWindows)
{
    EXPECT_TRUE(IsWow64());
    std::wstring architecture;
    ASSERT_TRUE(GetArchitectureW6432(architecture));
    EXPECT_TRUE(architecture == L"AMD64" || architecture == L"ARM64");
    EXPECT_EQ(Registry32ViewOn64BitWindows(), static_cast<REGSAM>(KEY_WOW64_32KEY));
    EXPECT_EQ(OwnRegistryView(), static_cast<REGSAM>(KEY_WOW64_32KEY));
}

}  // namespace
