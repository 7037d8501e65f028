#include "foundation/system/os_version.h"

#include <gtest/gtest.h>

#include <regex>

#include "tests/foundation/system/registry_test_util.h"

namespace {

TEST(OsVersion, IsMajorMinorBuild)
{
    EXPECT_TRUE(std::regex_match(GetOsVersion(), std::regex("[0-9]+\\.[0-9]+\\.[0-9]+")));
}

// The 32-bit program reads Internet Explorer's key in its own view; the 64-bit
// view holds another version to show which one is read.
TEST(IeVersion, ReadsThe32BitViewOrGivesADash)
{
    const wchar_t kKey[] = L"Software\\Microsoft\\Internet Explorer";
    regtest::SavedKey saved32(HKEY_LOCAL_MACHINE, kKey, KEY_WOW64_32KEY);
    regtest::SavedKey saved64(HKEY_LOCAL_MACHINE, kKey, KEY_WOW64_64KEY);
    ASSERT_TRUE(regtest::SetString(HKEY_LOCAL_MACHINE, kKey, KEY_WOW64_64KEY, L"Version", L"64.0"));
    EXPECT_EQ(GetIeVersion(), L"-");

    ASSERT_TRUE(regtest::SetString(HKEY_LOCAL_MACHINE, kKey, KEY_WOW64_32KEY, L"Version", L""));
    EXPECT_EQ(GetIeVersion(), L"-");
    ASSERT_TRUE(regtest::SetString(HKEY_LOCAL_MACHINE, kKey, KEY_WOW64_32KEY, L"Version", L"9.11.9600.18376"));
    EXPECT_EQ(GetIeVersion(), L"9.11.9600.18376");
}

}  // namespace
