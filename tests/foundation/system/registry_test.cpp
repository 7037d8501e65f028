/*
 * Runs the registry helpers against real keys of the current user and compares what they return
 * with what was stored. String tests put raw characters into one value and read them back under a
 * small length limit, while number tests write and read through the helpers themselves. The walk
 * tests hand ForEachSubKey a replacement enumeration function, so that calls can be counted or
 * their answers scripted through globals, which have to be reset before a walk. The last test
 * reads settings whose keys are absent and then checks that looking for them created nothing.
 */
#include "foundation/system/registry.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/system/client_sign.h"
#include "foundation/system/lumahub_install.h"
#include "foundation/system/os_version.h"
#include "foundation/system/ulvcx_registry.h"
#include "tests/foundation/system/registry_test_util.h"

namespace {

// Gives a test a key with a unique name, so leftovers of another run cannot supply a value. Store
// writes through m_key and the helper under test reads through the same handle, hence the full
// access asked for in SetUp.
class RegistryStringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_subKey = regtest::UniqueName(L"Software\\IxoTest\\strings");
        ASSERT_TRUE(m_key.Create(HKEY_CURRENT_USER, m_subKey, KEY_ALL_ACCESS));
    }
    void TearDown() override
    {
        // Closing comes before deleting because Windows keeps a deleted key in being until its
        // last handle is closed.
        m_key.Close();
        regtest::DeleteTree(HKEY_CURRENT_USER, m_subKey, 0);
    }

    // Stores exactly these characters. A non-NUL character follows them in
    // memory: the system adds a terminator that the caller left out whenever
    // the memory after the data holds one.
    void Store(DWORD type, const std::wstring& chars)
    {
        const std::wstring memory = chars + L"#";
        ASSERT_EQ(RegSetValueExW(m_key.Get(), L"v", 0, type, reinterpret_cast<const BYTE*>(memory.data()),
                                 static_cast<DWORD>(chars.size() * sizeof(wchar_t))),
                  ERROR_SUCCESS);
        // Reads the value back raw to prove that no terminator was added. Without this check a
        // case meant to be unterminated could pass on terminated data: L"abc" has to occupy 6
        // bytes, not 8.
        ASSERT_EQ(regtest::GetRaw(HKEY_CURRENT_USER, m_subKey, 0, L"v").data.size(), chars.size() * sizeof(wchar_t));
    }

    std::wstring m_subKey;
    RegKey m_key;
};

// Values are stored byte for byte (the terminator only when listed); a limit
// of 4 characters stands for the helpers' fixed lengths.
TEST_F(RegistryStringTest, ReadsOnlyTheStoredTextWithinTheLimit)
{
    struct Case {
        const char* what;
        DWORD type;
        std::wstring stored;
        bool ok;
        std::wstring text;
    };
    // The limit counts characters without the terminator: "abcd" with its NUL is 5 characters
    // stored and still fits, while "abcde" is refused with or without one. Text that is too long
    // is refused whole, not cut to 4.
    const Case cases[] = {
        {"terminated", REG_SZ, std::wstring(L"abc\0", 4), true, L"abc"},
        {"without terminator", REG_SZ, L"abc", true, L"abc"},
        {"limit, terminated", REG_SZ, std::wstring(L"abcd\0", 5), true, L"abcd"},
        {"limit + 1 without terminator fills the buffer", REG_SZ, L"abcde", false, L""},
        {"limit + 1 with terminator", REG_SZ, std::wstring(L"abcde\0", 6), false, L""},
        {"far too long", REG_SZ, L"abcdefghijklmnop", false, L""},
        {"empty", REG_SZ, L"", true, L""},
        {"stops at the first NUL", REG_SZ, std::wstring(L"ab\0cd", 5), true, L"ab"},
        {"expand string", REG_EXPAND_SZ, std::wstring(L"%x%\0", 4), true, L"%x%"},
        {"binary", REG_BINARY, L"abc", false, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Store(c.type, c.stored);
        // A marker value shows that a refused read leaves the caller's string as it was, rather
        // than emptying it.
        std::wstring text = L"unchanged";
        EXPECT_EQ(ReadRegStringValue(m_key.Get(), L"v", 4, text), c.ok);
        EXPECT_EQ(text, c.ok ? c.text : std::wstring(L"unchanged"));
    }

    // The table accepted this type with the default arguments; the extra true narrows the read to
    // REG_SZ, so the same kind of value is now refused.
    Store(REG_EXPAND_SZ, L"abc");
    std::wstring text;
    EXPECT_FALSE(ReadRegStringValue(m_key.Get(), L"v", 4, text, true)) << "REG_SZ only";
    EXPECT_FALSE(ReadRegStringValue(m_key.Get(), L"missing", 4, text));
}

TEST_F(RegistryStringTest, OddByteCountDropsTheHalfCharacter)
{
    // Five bytes make two whole UTF-16 characters, "a" and "b", and half of a third. The read
    // still succeeds and returns the two.
    const char bytes[] = {'a', 0, 'b', 0, 'c'};
    ASSERT_EQ(RegSetValueExW(m_key.Get(), L"v", 0, REG_SZ, reinterpret_cast<const BYTE*>(bytes), sizeof(bytes)),
              ERROR_SUCCESS);
    std::wstring text;
    ASSERT_TRUE(ReadRegStringValue(m_key.Get(), L"v", 4, text));
    EXPECT_EQ(text, L"ab");
}

TEST(RegistryDword, WritesAndReadsUnderTheUsersKey)
{
    const std::wstring subKey = regtest::UniqueName(L"Software\\IxoTest\\dword");
    // Writing to an absent key fails and does not create it, and reading from it gives 0.
    EXPECT_FALSE(WriteRegDword(subKey, L"Flags", 5)) << "the key must exist";
    EXPECT_FALSE(regtest::KeyExists(HKEY_CURRENT_USER, subKey, 0));
    EXPECT_EQ(ReadRegDword(subKey, L"Flags"), 0);

    // Storing a string also brings the key into being, which the writes below depend on.
    ASSERT_TRUE(regtest::SetString(HKEY_CURRENT_USER, subKey, 0, L"Text", L"12"));
    EXPECT_TRUE(WriteRegDword(subKey, L"Flags", 0xA00 | 0x80));
    EXPECT_EQ(ReadRegDword(subKey, L"Flags"), 0xA80);
    // A DWORD has no sign of its own: -1 is stored as 0xFFFFFFFF and has to come back as -1.
    EXPECT_TRUE(WriteRegDword(subKey, L"Negative", -1));
    EXPECT_EQ(ReadRegDword(subKey, L"Negative"), -1);
    EXPECT_EQ(ReadRegDword(subKey, L"Missing"), 0);
    EXPECT_EQ(ReadRegDword(subKey, L"Text"), 0) << "a string is not a DWORD";
    regtest::DeleteTree(HKEY_CURRENT_USER, subKey, 0);
}

// The walk goes through this stand-in for RegEnumKeyExW: it counts the calls
// and, past a limit no sound walk of these keys reaches, answers "no more
// items", so a walk that goes on after a lasting failure fails the test at
// once instead of running through four billion indices.
const int kEnumCallLimit = 100;
int g_enumCalls = 0;
LONG g_scripted[3] = {};  // for ScriptedEnum: the answer at index 0, 1, 2

LONG WINAPI CountingEnum(HKEY key, DWORD index, LPWSTR name, LPDWORD nameChars, LPDWORD reserved, LPWSTR cls,
                         LPDWORD classChars, PFILETIME written)
{
    // Counts before comparing, so calls 1 to 100 reach the system and call 101 is the first to be
    // cut off.
    if (++g_enumCalls > kEnumCallLimit)
        return ERROR_NO_MORE_ITEMS;
    return RegEnumKeyExW(key, index, name, nameChars, reserved, cls, classChars, written);
}

LONG WINAPI ScriptedEnum(HKEY, DWORD index, LPWSTR name, LPDWORD nameChars, LPDWORD, LPWSTR, LPDWORD, PFILETIME)
{
    // The index test also keeps the lookups below inside the three scripted answers; index 3 ends
    // a walk that got that far.
    if (++g_enumCalls > kEnumCallLimit || index >= 3)
        return ERROR_NO_MORE_ITEMS;
    // A name is handed over only with a success: index 1 gives "b". As with the real function, the
    // length reported leaves out the terminator.
    if (g_scripted[index] == ERROR_SUCCESS) {
        name[0] = static_cast<wchar_t>(L'a' + index);
        name[1] = L'\0';
        *nameChars = 1;
    }
    return g_scripted[index];
}

// Sets up a key with the children a, b and c and an open handle to it. The call counter is global
// because the enumeration function has no parameter for a test's own data.
class SubKeyWalkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_enumCalls = 0;
        m_subKey = regtest::UniqueName(L"Software\\IxoTest\\walk");
        for (const wchar_t* child : {L"\\a", L"\\b", L"\\c"})
            ASSERT_TRUE(regtest::SetString(HKEY_CURRENT_USER, m_subKey + child, 0, L"", L""));
        ASSERT_TRUE(m_key.Open(HKEY_CURRENT_USER, m_subKey, KEY_READ));
    }
    void TearDown() override
    {
        m_key.Close();
        regtest::DeleteTree(HKEY_CURRENT_USER, m_subKey, 0);
    }

    // Walks m_key, stopping after stopAfter names, and collects what it saw.
    bool Walk(RegEnumKeyFn enumerate, size_t stopAfter = 100, const std::function<void()>& onFirst = nullptr)
    {
        return ForEachSubKey(
            m_key.Get(),
            [&](const std::wstring& name) {
                m_seen.push_back(name);
                if (m_seen.size() == 1 && onFirst)
                    onFirst();
                // Returning false ends the walk. With stopAfter 2, the first name gives 1 < 2 and
                // goes on, the second gives 2 < 2 and stops.
                return m_seen.size() < stopAfter;
            },
            enumerate);
    }

    std::wstring m_subKey;
    RegKey m_key;
    std::vector<std::wstring> m_seen;
};

TEST_F(SubKeyWalkTest, VisitsEveryNameUntilTheVisitorStops)
{
    EXPECT_TRUE(Walk(CountingEnum));
    EXPECT_EQ(m_seen, (std::vector<std::wstring>{L"a", L"b", L"c"}));
    // Three calls deliver names and the fourth learns that there are no more.
    EXPECT_EQ(g_enumCalls, 4);

    m_seen.clear();
    g_enumCalls = 0;
    // A stop asked for by the visitor still counts as success, and no further call is made after
    // the second name.
    EXPECT_TRUE(Walk(CountingEnum, 2));
    EXPECT_EQ(m_seen.size(), 2u);
    EXPECT_EQ(g_enumCalls, 2);
}

TEST_F(SubKeyWalkTest, StopsWhenTheKeyIsDeletedBeforeOrDuringTheWalk)
{
    // The open handle outlives its key: every index then fails alike.
    const std::wstring subKey = m_subKey;
    // The key goes away while "a" is being visited, so the second call fails and the walk reports
    // false with one name seen.
    EXPECT_FALSE(Walk(CountingEnum, 100, [&] { regtest::DeleteTree(HKEY_CURRENT_USER, subKey, 0); }));
    EXPECT_FALSE(regtest::KeyExists(HKEY_CURRENT_USER, m_subKey, 0));
    EXPECT_EQ(g_enumCalls, 2) << "the walk went on after the key was deleted";
    EXPECT_EQ(m_seen.size(), 1u);

    m_seen.clear();
    g_enumCalls = 0;
    EXPECT_FALSE(Walk(CountingEnum));
    EXPECT_EQ(g_enumCalls, 1) << "the walk went on over a deleted key";
    EXPECT_TRUE(m_seen.empty());
}

TEST_F(SubKeyWalkTest, SkipsOnlyANameTooLongAndStopsOnAnyOtherFailure)
{
    // A name too long costs one index and the walk stays complete: in the second case indices 0
    // and 2 are skipped, "b" is seen, and the fourth call ends it. After another failure, later
    // answers are not asked for, so "access lost" makes 2 calls although index 2 would succeed.
    struct Case {
        const char* what;
        LONG answers[3];
        bool complete;
        std::vector<std::wstring> seen;
        int calls;
    } cases[] = {
        {"all names", {ERROR_SUCCESS, ERROR_SUCCESS, ERROR_SUCCESS}, true, {L"a", L"b", L"c"}, 4},
        {"a name too long", {ERROR_MORE_DATA, ERROR_SUCCESS, ERROR_MORE_DATA}, true, {L"b"}, 4},
        {"access lost", {ERROR_SUCCESS, ERROR_ACCESS_DENIED, ERROR_SUCCESS}, false, {L"a"}, 2},
        {"key deleted", {ERROR_KEY_DELETED, ERROR_SUCCESS, ERROR_SUCCESS}, false, {}, 1},
        {"bad handle", {ERROR_INVALID_HANDLE, ERROR_SUCCESS, ERROR_SUCCESS}, false, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::copy(std::begin(c.answers), std::end(c.answers), g_scripted);
        g_enumCalls = 0;
        m_seen.clear();
        EXPECT_EQ(Walk(ScriptedEnum), c.complete);
        EXPECT_EQ(m_seen, c.seen);
        EXPECT_EQ(g_enumCalls, c.calls);
    }
}

// Reading must leave the machine as it was: no key appears in HKLM (or in the
// user's hive) because a helper looked for a value.
TEST(RegistryReadOnlyHelpers, CreateNoKeys)
{
    const std::wstring brand = regtest::UniqueName(L"IxoTestBrand");
    const REGSAM views[] = {KEY_WOW64_32KEY, KEY_WOW64_64KEY};
    // The expectations below need these keys to be absent. Software keys under HKEY_LOCAL_MACHINE
    // have separate 32-bit and 64-bit views, so a helper could create one in either.
    regtest::SavedKey ulvcx32(HKEY_LOCAL_MACHINE, L"Software\\UlvCX", KEY_WOW64_32KEY);
    regtest::SavedKey ulvcx64(HKEY_LOCAL_MACHINE, L"Software\\UlvCX", KEY_WOW64_64KEY);
    regtest::SavedKey lumahub32(HKEY_LOCAL_MACHINE, L"Software\\Talvenor\\Talvenor Lumahub", KEY_WOW64_32KEY);
    regtest::SavedKey lumahub64(HKEY_LOCAL_MACHINE, L"Software\\Talvenor\\Talvenor Lumahub", KEY_WOW64_64KEY);
    regtest::SavedKey ie32(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Internet Explorer", KEY_WOW64_32KEY);

    EXPECT_EQ(ReadClientSign(brand), L"");
    EXPECT_EQ(ReadUlvCXDefault(), L"");
    EXPECT_EQ(GetLumahubInstallPath(), L"");
    EXPECT_FALSE(IsLumahubInstalled());
    // An unknown version is reported as a dash, unlike the empty strings above.
    EXPECT_EQ(GetIeVersion(), L"-");

    for (REGSAM view : views) {
        EXPECT_FALSE(regtest::KeyExists(HKEY_LOCAL_MACHINE, L"Software\\" + brand, view));
        EXPECT_FALSE(regtest::KeyExists(HKEY_LOCAL_MACHINE, L"Software\\UlvCX", view));
        EXPECT_FALSE(regtest::KeyExists(HKEY_LOCAL_MACHINE, L"Software\\Talvenor\\Talvenor Lumahub", view));
    }
    EXPECT_FALSE(regtest::KeyExists(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Internet Explorer", KEY_WOW64_32KEY));
    EXPECT_FALSE(regtest::KeyExists(HKEY_CURRENT_USER, L"Software\\" + brand, 0));
}

}  // namespace
