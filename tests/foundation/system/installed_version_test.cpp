/*
 * Checks the lookup of a product's version by its PID against real uninstall entries under
 * HKEY_LOCAL_MACHINE. Seed writes an entry into one registry view and notes it in m_entries, from
 * which TearDown deletes it again. The tests then read back which entry the lookup settles on.
 */
#include "foundation/system/installed_version.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/foundation/system/registry_test_util.h"

namespace {

const std::wstring kUninstall = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// Seeds Uninstall entries in either view of the prefix and removes them again.
class UninstallVersionTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (const auto& entry : m_entries)
            regtest::DeleteTree(HKEY_LOCAL_MACHINE, entry.first, entry.second);
    }

    void Seed(REGSAM view, const std::wstring& pid, const wchar_t* version)
    {
        const std::wstring subKey = kUninstall + regtest::UniqueName(L"IxoTest_");
        // Noted before the writes: a failed ASSERT returns from Seed at once, and TearDown must
        // still delete a half-written key.
        m_entries.emplace_back(subKey, view);
        ASSERT_TRUE(regtest::SetString(HKEY_LOCAL_MACHINE, subKey, view, L"DisplayName", L"Test product"));
        ASSERT_TRUE(regtest::SetString(HKEY_LOCAL_MACHINE, subKey, view, L"PID", pid));
        if (version) {
            ASSERT_TRUE(regtest::SetString(HKEY_LOCAL_MACHINE, subKey, view, L"Version", version));
        }
    }

    std::wstring Pid(const wchar_t* tag) { return L"9" + regtest::UniqueName(tag); }

    std::vector<std::pair<std::wstring, REGSAM>> m_entries;
};

TEST_F(UninstallVersionTest, FindsTheProductInEitherViewThe64BitViewFirst)
{
    const std::wstring only64 = Pid(L"a"), only32 = Pid(L"b"), both = Pid(L"c");
    Seed(KEY_WOW64_64KEY, only64, L"1.0.0.64");
    Seed(KEY_WOW64_32KEY, only32, L"2.0.0.32");
    Seed(KEY_WOW64_32KEY, both, L"3.0.0.32");
    // The same PID as the entry before but another version, so the result tells which view was
    // read.
    Seed(KEY_WOW64_64KEY, both, L"3.0.0.64");

    EXPECT_EQ(GetUninstallVersionByPid(only64), L"1.0.0.64");
    EXPECT_EQ(GetUninstallVersionByPid(only32), L"2.0.0.32");
    EXPECT_EQ(GetUninstallVersionByPid(both), L"3.0.0.64");
}

TEST_F(UninstallVersionTest, ComparesThePidExactlyAndNeedsAVersion)
{
    const std::wstring pid = Pid(L"d");
    Seed(KEY_WOW64_64KEY, pid, nullptr);  // registered without a version: look on
    // This PID ends with the one looked up, so a match on part of the value would give 9.9.
    Seed(KEY_WOW64_32KEY, L"0" + pid, L"9.9");
    EXPECT_EQ(GetUninstallVersionByPid(pid), L"");
    EXPECT_EQ(GetUninstallVersionByPid(pid.substr(1)), L"");
    EXPECT_EQ(GetUninstallVersionByPid(L""), L"");

    // The 64-bit entry without a version is still there, so finding 4.1 shows that it does not end
    // the search.
    Seed(KEY_WOW64_32KEY, pid, L"4.1");
    EXPECT_EQ(GetUninstallVersionByPid(pid), L"4.1");
}

}  // namespace
