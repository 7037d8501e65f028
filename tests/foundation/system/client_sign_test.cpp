/*
 * Checks how a client sign is generated, stored and read back. The generator tests seed or clear
 * the global g_xorshiftState and compare exact output or the layout; the store tests work on real
 * registry keys under a unique brand. GetClientSign is expected to return a stored sign, or else
 * to create one and write it to both machine keys, while ReadClientSign shows the order of the
 * lookup. Threads and separate processes then race for the first sign and must agree with the
 * stored one.
 */
#include "foundation/system/client_sign.h"

#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <set>
#include <thread>
#include <vector>

#include "tests/foundation/system/registry_test_util.h"
#include "tests/support/test_paths.h"

namespace {

// A version 4 UUID in lower case with a G before the closing brace: 36 characters plus three make
// 39. The third group starts with 4 and the fourth with 8, 9, a or b.
const std::regex kSignPattern("\\{[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}G\\}");
const char kAllZeroSign[] = "{00000000-0000-4000-8000-000000000000G}";

std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

TEST(ClientSignGenerator, FollowsXorShift128PlusAndFillsTheTemplateLowNibbleFirst)
{
    g_xorshiftState[0] = 1;
    g_xorshiftState[1] = 2;
    // Shifts of 23, 18 and 5 give these values. First step: 1 ^ (1 << 23) is 0x800001; xor with 2
    // and with its own value shifted right by 18, 0x20, gives 0x800023, and adding 2 gives
    // 0x800025.
    EXPECT_EQ(XorShift128Plus(), 0x800025u);
    EXPECT_EQ(XorShift128Plus(), 0x2040083u);
    EXPECT_EQ(XorShift128Plus(), 0x4000020c2460u);

    // The three draws moved the state on, so it is set back to the same start.
    g_xorshiftState[0] = 1;
    g_xorshiftState[1] = 2;
    char uuid[37];
    // The filler shows whether FillUuidV4 writes the terminator itself: 36 characters and one zero
    // fill the buffer.
    std::memset(uuid, '#', sizeof(uuid));
    FillUuidV4(uuid);
    // 0x800025 read from its lowest hex digit is 5, 2, 0, 0, 0, 8 and then zeros. Its 16 digits
    // reach to the first digit of the fourth group, where 0 becomes 8; the fixed 4 uses none. The
    // second value, 0x2040083, then gives 380 and 0402 with zeros.
    EXPECT_STREQ(uuid, "52000800-0000-4000-8380-040200000000");
}

TEST(ClientSignGenerator, NewSignsHaveTheLayoutAndDiffer)
{
    std::set<std::string> signs;
    for (int i = 0; i < 20; ++i) {
        const std::string sign = NewClientSign();
        ASSERT_EQ(sign.size(), 39u);
        EXPECT_TRUE(std::regex_match(sign, kSignPattern)) << sign;
        signs.insert(sign);
    }
    EXPECT_EQ(signs.size(), 20u);
    EXPECT_TRUE(std::regex_match(Narrow(NewClientSignW()), kSignPattern));
}

bool NoRandomSource(void*, size_t)
{
    return false;
}

bool ZeroRandomSource(void* bytes, size_t count)
{
    std::memset(bytes, 0, count);
    return true;
}

// Without a random source the state would stay all zero and every machine
// would get the same sign.
TEST(ClientSignGenerator, FallsBackToOtherEntropyWithoutARandomSource)
{
    const std::pair<const char*, RandomBytesSource> sources[] = {{"failing source", &NoRandomSource},
                                                                 {"all-zero source", &ZeroRandomSource}};
    for (const auto& source : sources) {
        SCOPED_TRACE(source.first);
        // Cleared for each source, so that neither an earlier test nor the first source leaves a
        // seeded state behind.
        g_xorshiftState[0] = g_xorshiftState[1] = 0;
        const std::string first = NewClientSignFrom(source.second);
        const std::string second = NewClientSignFrom(source.second);
        EXPECT_TRUE(std::regex_match(first, kSignPattern)) << first;
        EXPECT_TRUE(std::regex_match(second, kSignPattern)) << second;
        EXPECT_NE(first, kAllZeroSign);
        EXPECT_NE(first, second);
    }
}

// Each test owns a brand of its own, so its keys never meet the maker's.
class ClientSignStoreTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
            regtest::DeleteTree(HKEY_LOCAL_MACHINE, MachineKey(), view);
            regtest::DeleteTree(HKEY_LOCAL_MACHINE, SharedKey(), view);
            regtest::DeleteTree(HKEY_LOCAL_MACHINE, L"Software\\" + m_brand, view);
        }
        regtest::DeleteTree(HKEY_CURRENT_USER, MachineKey(), 0);
        regtest::DeleteTree(HKEY_CURRENT_USER, L"Software\\" + m_brand, 0);
    }

    // The brand appears twice: brand X gives Software\X\X Keelstone\.
    std::wstring MachineKey() const { return L"Software\\" + m_brand + L"\\" + m_brand + L" Keelstone\\"; }
    std::wstring SharedKey() const { return L"Software\\" + m_brand + L"\\ULV\\"; }
    regtest::RawValue Stored(HKEY root, const std::wstring& key, REGSAM view) const
    {
        return regtest::GetRaw(root, key, view, L"ClientSign");
    }

    std::wstring m_brand = regtest::UniqueName(L"IxoTestBrand");
};

TEST_F(ClientSignStoreTest, FirstCallStoresOneSignInBothMachineKeys)
{
    const std::wstring sign = GetClientSign(m_brand);
    ASSERT_TRUE(std::regex_match(Narrow(sign), kSignPattern)) << Narrow(sign);

    for (const std::wstring& key : {MachineKey(), SharedKey()}) {
        regtest::RawValue value = Stored(HKEY_LOCAL_MACHINE, key, KEY_WOW64_32KEY);
        ASSERT_TRUE(value.present);
        EXPECT_EQ(value.type, static_cast<DWORD>(REG_SZ));
        EXPECT_EQ(regtest::AsText(value), sign);
        EXPECT_FALSE(Stored(HKEY_LOCAL_MACHINE, key, KEY_WOW64_64KEY).present) << "32-bit view only";
    }
    EXPECT_FALSE(regtest::KeyExists(HKEY_CURRENT_USER, L"Software\\" + m_brand, 0)) << "the user's key is not written";

    // The second call must find the stored sign; a newly made one would differ.
    EXPECT_EQ(GetClientSign(m_brand), sign);
    EXPECT_EQ(ReadClientSign(m_brand), sign);
}

TEST_F(ClientSignStoreTest, ReadsTheUsersKeyThenTheMachineKeys)
{
    const std::wstring user = L"{11111111-1111-4111-8111-111111111111G}";
    const std::wstring machine = L"{22222222-2222-4222-9222-222222222222G}";
    const std::wstring shared = L"{33333333-3333-4333-a333-333333333333G}";

    // Values are added from the lowest priority to the highest, so each new one must win over
    // those already there.
    ASSERT_TRUE(regtest::SetString(HKEY_LOCAL_MACHINE, SharedKey(), KEY_WOW64_32KEY, L"ClientSign", shared));
    EXPECT_EQ(ReadClientSign(m_brand), shared);
    EXPECT_EQ(GetClientSign(m_brand), shared);
    EXPECT_FALSE(Stored(HKEY_LOCAL_MACHINE, MachineKey(), KEY_WOW64_32KEY).present) << "a found sign is not copied";

    ASSERT_TRUE(regtest::SetString(HKEY_LOCAL_MACHINE, MachineKey(), KEY_WOW64_32KEY, L"ClientSign", machine));
    EXPECT_EQ(ReadClientSign(m_brand), machine);

    ASSERT_TRUE(regtest::SetString(HKEY_CURRENT_USER, MachineKey(), 0, L"ClientSign", user));
    EXPECT_EQ(ReadClientSign(m_brand), user);
    EXPECT_EQ(GetClientSign(m_brand), user);

    // An empty user value does not hide the machine's sign.
    ASSERT_TRUE(regtest::SetString(HKEY_CURRENT_USER, MachineKey(), 0, L"ClientSign", L""));
    EXPECT_EQ(ReadClientSign(m_brand), machine);
}

TEST_F(ClientSignStoreTest, ConcurrentFirstCallsGetTheSameSign)
{
    const int kThreads = 8;
    // Sized before the threads start, so each writes its own element and nothing moves.
    std::vector<std::wstring> signs(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] { signs[i] = GetClientSign(m_brand); });
    for (std::thread& thread : threads)
        thread.join();

    for (const std::wstring& sign : signs)
        EXPECT_EQ(sign, signs[0]);
    EXPECT_EQ(regtest::AsText(Stored(HKEY_LOCAL_MACHINE, MachineKey(), KEY_WOW64_32KEY)), signs[0]);
    EXPECT_EQ(regtest::AsText(Stored(HKEY_LOCAL_MACHINE, SharedKey(), KEY_WOW64_32KEY)), signs[0]);
}

// The maker's programs may start at the same moment on a machine that has no
// sign yet: each must end up with the one that stays stored.
TEST_F(ClientSignStoreTest, ProgramsStartingAtOnceGetTheSameSign)
{
    const int kPrograms = 8;
    const std::wstring helper = testsupport::WinePath(IXO_HELPER_STORE_CLIENT_SIGN);
    testsupport::ScratchDir dir;
    std::vector<PROCESS_INFORMATION> programs;
    for (int i = 0; i < kPrograms; ++i) {
        // CreateProcessW may write to its command line, so it gets a buffer that can be changed.
        std::wstring commandLine =
            L"\"" + helper + L"\" \"" + m_brand + L"\" \"" + dir.File(L"sign" + std::to_wstring(i)) + L"\"";
        STARTUPINFOW startup = {sizeof(startup)};
        PROCESS_INFORMATION program = {};
        // Suspended, the programs wait until the loop is done and then start close together.
        const bool started = CreateProcessW(helper.c_str(), &commandLine[0], nullptr, nullptr, FALSE,
                                            CREATE_SUSPENDED, nullptr, nullptr, &startup, &program) != FALSE;
        // An ASSERT would return here and leave the programs made so far suspended.
        EXPECT_TRUE(started) << GetLastError();
        if (!started)
            break;  // the ones already started still run and end below
        // The loop ends at the first failure, so an index into programs still matches the number
        // in the sign file's name.
        programs.push_back(program);
    }
    ASSERT_FALSE(programs.empty());
    for (const PROCESS_INFORMATION& program : programs)
        ResumeThread(program.hThread);
    for (const PROCESS_INFORMATION& program : programs) {
        EXPECT_EQ(WaitForSingleObject(program.hProcess, 120000), WAIT_OBJECT_0);
        // Starts as a failure, so a call that can't fetch the code doesn't pass for success.
        DWORD code = 1;
        GetExitCodeProcess(program.hProcess, &code);
        EXPECT_EQ(code, 0u);
        CloseHandle(program.hThread);
        CloseHandle(program.hProcess);
    }

    const std::string stored = Narrow(regtest::AsText(Stored(HKEY_LOCAL_MACHINE, MachineKey(), KEY_WOW64_32KEY)));
    EXPECT_TRUE(std::regex_match(stored, kSignPattern)) << stored;
    EXPECT_EQ(Narrow(regtest::AsText(Stored(HKEY_LOCAL_MACHINE, SharedKey(), KEY_WOW64_32KEY))), stored);
    for (size_t i = 0; i < programs.size(); ++i)
        EXPECT_EQ(testsupport::ReadFileBytes(dir.File(L"sign" + std::to_wstring(i))), stored) << "program " << i;
}

}  // namespace
