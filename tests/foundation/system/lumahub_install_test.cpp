/*
 * Checks which path is taken from the InstallName value when the 32-bit view, the 64-bit view or
 * both hold one, and when the program counts as installed. Each Set changes one view and leaves
 * the other as it was, so the steps within a test build on each other.
 */
#include "foundation/system/lumahub_install.h"

#include <gtest/gtest.h>

#include "tests/foundation/system/registry_test_util.h"
#include "tests/support/test_paths.h"

namespace {

const wchar_t kKey[] = L"Software\\Talvenor\\Talvenor Lumahub";

class LumahubInstallTest : public ::testing::Test {
protected:
    void Set(REGSAM view, const std::wstring& path)
    {
        ASSERT_TRUE(regtest::SetString(HKEY_LOCAL_MACHINE, kKey, view, L"InstallName", path));
    }

    regtest::SavedKey m_saved32{HKEY_LOCAL_MACHINE, kKey, KEY_WOW64_32KEY};
    regtest::SavedKey m_saved64{HKEY_LOCAL_MACHINE, kKey, KEY_WOW64_64KEY};
    testsupport::ScratchDir m_dir;
};

TEST_F(LumahubInstallTest, PrefersAnExistingFileThe64BitViewFirst)
{
    const std::wstring exe64 = m_dir.File(L"lumahub64.exe"), exe32 = m_dir.File(L"lumahub32.exe");
    ASSERT_TRUE(testsupport::WriteFileBytes(exe64, "MZ"));
    ASSERT_TRUE(testsupport::WriteFileBytes(exe32, "MZ"));

    Set(KEY_WOW64_32KEY, exe32);
    EXPECT_EQ(GetLumahubInstallPath(), exe32);
    EXPECT_TRUE(IsLumahubInstalled());

    Set(KEY_WOW64_64KEY, exe64);
    EXPECT_EQ(GetLumahubInstallPath(), exe64);

    // The 32-bit value from the first step still names a real file, so the lookup must pass over
    // the missing one and return it.
    Set(KEY_WOW64_64KEY, m_dir.File(L"gone.exe"));
    EXPECT_EQ(GetLumahubInstallPath(), exe32) << "the 64-bit entry names no file";
}

TEST_F(LumahubInstallTest, WithoutAnExistingFileGivesTheLastValueRead)
{
    Set(KEY_WOW64_64KEY, m_dir.File(L"gone64.exe"));
    EXPECT_EQ(GetLumahubInstallPath(), m_dir.File(L"gone64.exe"));
    // Neither file exists now. The 32-bit view is read second, so its value replaces the 64-bit
    // one.
    Set(KEY_WOW64_32KEY, m_dir.File(L"gone32.exe"));
    EXPECT_EQ(GetLumahubInstallPath(), m_dir.File(L"gone32.exe"));
    // A path that is not empty does not prove an installation; the file must exist too.
    EXPECT_FALSE(IsLumahubInstalled());

    Set(KEY_WOW64_32KEY, m_dir.Path());  // a folder is not the program
    Set(KEY_WOW64_64KEY, m_dir.Path());
    EXPECT_FALSE(IsLumahubInstalled());
}

}  // namespace
