/*
 * Writes and reads values of one registry key under HKEY_LOCAL_MACHINE, then compares the stored
 * type and text with what was asked for. The fixture clears the key in both registry views before
 * each test and restores it afterwards, so each test seeds just the values it needs.
 */
#include "foundation/system/ulvcx_registry.h"

#include <gtest/gtest.h>

#include "tests/foundation/system/registry_test_util.h"

namespace {

const wchar_t kUlvCXKey[] = L"Software\\UlvCX\\";

// The key lives in the 32-bit view; the 64-bit view is watched to show that
// nothing lands there.
class UlvCXTest : public ::testing::Test {
protected:
    // Members are built before the test body and destroyed after it, which gives the save and
    // restore without SetUp or TearDown.
    regtest::SavedKey m_saved32{HKEY_LOCAL_MACHINE, L"Software\\UlvCX", KEY_WOW64_32KEY};
    regtest::SavedKey m_saved64{HKEY_LOCAL_MACHINE, L"Software\\UlvCX", KEY_WOW64_64KEY};

    static regtest::RawValue Get(const wchar_t* name)
    {
        return regtest::GetRaw(HKEY_LOCAL_MACHINE, kUlvCXKey, KEY_WOW64_32KEY, name);
    }
};

TEST_F(UlvCXTest, FirstWriteSetsTheDefaultAndTheNamedValue)
{
    EXPECT_TRUE(WriteUlvCXValue(L"Fallback", L"Channel", L"abc"));
    regtest::RawValue named = Get(L"Channel");
    ASSERT_TRUE(named.present);
    EXPECT_EQ(named.type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(regtest::AsText(named), L"abc");
    // A null name addresses the key's default value, which the first write fills along with the
    // named one.
    EXPECT_EQ(regtest::AsText(Get(nullptr)), L"abc");
    EXPECT_FALSE(Get(L"Fallback").present);
    EXPECT_EQ(ReadUlvCXDefault(), L"abc");
    EXPECT_FALSE(regtest::KeyExists(HKEY_LOCAL_MACHINE, kUlvCXKey, KEY_WOW64_64KEY));

    // The default stays; an empty value name falls back.
    EXPECT_TRUE(WriteUlvCXValue(L"Fallback", L"", L"xyz"));
    EXPECT_EQ(regtest::AsText(Get(L"Fallback")), L"xyz");
    EXPECT_EQ(ReadUlvCXDefault(), L"abc");
}

TEST_F(UlvCXTest, KeepsTheTypeOfADifferentValueOfAnotherType)
{
    ASSERT_TRUE(regtest::SetString(HKEY_LOCAL_MACHINE, kUlvCXKey, KEY_WOW64_32KEY, L"Expand", L"%old%", REG_EXPAND_SZ));
    ASSERT_TRUE(regtest::SetString(HKEY_LOCAL_MACHINE, kUlvCXKey, KEY_WOW64_32KEY, L"Plain", L"old"));
    // This value exists but holds zero bytes. Writing text turns it into REG_SZ, whereas the
    // REG_EXPAND_SZ value with data keeps its type.
    ASSERT_TRUE(regtest::SetRaw(HKEY_LOCAL_MACHINE, kUlvCXKey, KEY_WOW64_32KEY, L"EmptyBinary", REG_BINARY, "", 0));

    EXPECT_TRUE(WriteUlvCXValue(L"", L"Expand", L"new"));
    EXPECT_TRUE(WriteUlvCXValue(L"", L"Plain", L"new"));
    EXPECT_TRUE(WriteUlvCXValue(L"", L"EmptyBinary", L"new"));

    EXPECT_EQ(Get(L"Expand").type, static_cast<DWORD>(REG_EXPAND_SZ));
    EXPECT_EQ(Get(L"Plain").type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(Get(L"EmptyBinary").type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(regtest::AsText(Get(L"Expand")), L"new");
}

TEST_F(UlvCXTest, DefaultLongerThan49CharactersReadsAsNone)
{
    // Checks both sides of the limit: 49 characters and the terminator take 50 wide characters and
    // are read, while 50 characters need 51 and read as empty.
    ASSERT_TRUE(regtest::SetString(HKEY_LOCAL_MACHINE, kUlvCXKey, KEY_WOW64_32KEY, nullptr, std::wstring(49, L'd')));
    EXPECT_EQ(ReadUlvCXDefault(), std::wstring(49, L'd'));
    ASSERT_TRUE(regtest::SetString(HKEY_LOCAL_MACHINE, kUlvCXKey, KEY_WOW64_32KEY, nullptr, std::wstring(50, L'd')));
    EXPECT_EQ(ReadUlvCXDefault(), L"");
}

}  // namespace
