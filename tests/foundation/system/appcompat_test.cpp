/*
 * Sets and removes a program's compatibility layer under HKEY_LOCAL_MACHINE and reads the result
 * back from the raw registry, so it needs the right to write there. The layer is a REG_SZ value
 * whose name is the program's path, and it is expected in both the 32-bit and the 64-bit view. The
 * tests work on the real Layers key, so they use unique paths and delete their values afterwards.
 */
#include "foundation/system/appcompat.h"

#include <gtest/gtest.h>

#include "tests/foundation/system/registry_test_util.h"

namespace {

const wchar_t kLayers[] = L"Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Layers\\";

class AppCompatTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
            HKEY key = nullptr;
            if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kLayers, 0, KEY_SET_VALUE | view, &key) == ERROR_SUCCESS) {
                // Deletes the value alone, because the key also holds the layers of other
                // programs.
                RegDeleteValueW(key, m_program.c_str());
                RegCloseKey(key);
            }
        }
    }

    std::wstring m_program = L"C:\\IxoTest\\" + regtest::UniqueName(L"setup") + L".exe";
};

TEST_F(AppCompatTest, WritesTheLayerInBothViews)
{
    EXPECT_TRUE(SetAppCompatLayer(L"~ RUNASADMIN", m_program));
    for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
        regtest::RawValue value = regtest::GetRaw(HKEY_LOCAL_MACHINE, kLayers, view, m_program.c_str());
        ASSERT_TRUE(value.present) << view;
        EXPECT_EQ(value.type, static_cast<DWORD>(REG_SZ));
        EXPECT_EQ(regtest::AsText(value), L"~ RUNASADMIN");
    }
}

TEST_F(AppCompatTest, RefusesALayerLongerThan50CharactersAndWritesNothing)
{
    // The limit is inclusive: 50 characters go in, 51 are refused and the 50 stored before stay
    // untouched.
    EXPECT_TRUE(SetAppCompatLayer(std::wstring(50, L'L'), m_program));
    EXPECT_FALSE(SetAppCompatLayer(std::wstring(51, L'X'), m_program));
    EXPECT_FALSE(SetAppCompatLayer(L"~ RUNASADMIN", L"")) << "no program: the key's default would be set";
    for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
        EXPECT_EQ(regtest::AsText(regtest::GetRaw(HKEY_LOCAL_MACHINE, kLayers, view, m_program.c_str())),
                  std::wstring(50, L'L'));
        // A null name reads the key's default value.
        EXPECT_FALSE(regtest::GetRaw(HKEY_LOCAL_MACHINE, kLayers, view, nullptr).present);
    }
}

TEST_F(AppCompatTest, RemovesTheLayerFromBothViewsAndNothingElse)
{
    // This name begins with the first program's whole path, so a removal that matched by prefix
    // would show.
    const std::wstring other = m_program + L".other.exe";
    ASSERT_TRUE(SetAppCompatLayer(L"RUNASADMIN", m_program));
    ASSERT_TRUE(SetAppCompatLayer(L"WIN7RTM", other));
    EXPECT_TRUE(RemoveAppCompatLayer(m_program));
    EXPECT_TRUE(RemoveAppCompatLayer(m_program)) << "a value that is gone already";
    EXPECT_FALSE(RemoveAppCompatLayer(L"")) << "no program: nothing to name";
    for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
        EXPECT_FALSE(regtest::GetRaw(HKEY_LOCAL_MACHINE, kLayers, view, m_program.c_str()).present) << view;
        EXPECT_EQ(regtest::AsText(regtest::GetRaw(HKEY_LOCAL_MACHINE, kLayers, view, other.c_str())), L"WIN7RTM");
    }
    // TearDown deletes m_program's value alone, so this one is removed here.
    RemoveAppCompatLayer(other);
}

}  // namespace
