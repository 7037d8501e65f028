/*
 * Checks the detection of installed .NET versions, and the running of a check program that depends
 * on it, against registry keys the tests write themselves. A test seeds keys below NDP or
 * .NETFramework, then asks the detection functions and compares the answers. The fixture's
 * SavedKey members cover those keys for the length of each test, so a test that writes to a
 * further key or view needs a member for it. The tests write to HKEY_LOCAL_MACHINE and so need the
 * rights to do that.
 */
#include "foundation/system/dotnet_detect.h"
#include "foundation/system/system_programs.h"

#include <gtest/gtest.h>

#include "tests/foundation/system/registry_test_util.h"

namespace {

const std::wstring kNdp = L"Software\\Microsoft\\NET Framework Setup\\NDP";
const std::wstring kFramework = L"SOFTWARE\\Microsoft\\.NETFramework";
// The 32-bit program reads the .NET keys in its own view, the 32-bit one.
const REGSAM kView = KEY_WOW64_32KEY;

// One key below NDP and the values to put in it. The type of the Install value is chosen apart
// from its number, so that a flag of the wrong type can be written too.
struct NdpEntry {
    const wchar_t* subKey;  // below NDP, "\Full" included for version 4
    DWORD installType;      // REG_NONE: no "Install" value
    DWORD install;
    const wchar_t* version;  // nullptr: no "Version" value
};

// Writes the entries into one registry view. A failed ASSERT leaves only this function, so the
// calling test still goes on to its own expectations.
void Seed(const std::vector<NdpEntry>& entries, REGSAM view = kView)
{
    for (const NdpEntry& e : entries) {
        const std::wstring key = kNdp + L"\\" + e.subKey;
        // Writing the unnamed default value creates the key itself, so it exists even when an
        // entry has no Install or Version value.
        ASSERT_TRUE(regtest::SetString(HKEY_LOCAL_MACHINE, key, view, L"", L""));
        if (e.installType == REG_DWORD_BIG_ENDIAN) {
            // A big-endian DWORD keeps its lowest byte last: 1 is stored as 0, 0, 0, 1. The cast
            // keeps only that byte, which is enough for the flags 0 and 1.
            const BYTE bigEndian[4] = {0, 0, 0, static_cast<BYTE>(e.install)};
            ASSERT_TRUE(regtest::SetRaw(HKEY_LOCAL_MACHINE, key, view, L"Install", e.installType, bigEndian, 4));
        } else if (e.installType == REG_SZ) {
            ASSERT_TRUE(regtest::SetString(HKEY_LOCAL_MACHINE, key, view, L"Install", std::to_wstring(e.install)));
        } else if (e.installType != REG_NONE) {
            ASSERT_TRUE(regtest::SetDword(HKEY_LOCAL_MACHINE, key, view, L"Install", e.install, e.installType));
        }
        if (e.version) {
            ASSERT_TRUE(regtest::SetString(HKEY_LOCAL_MACHINE, key, view, L"Version", e.version));
        }
    }
}

struct Query {
    const wchar_t* minimum;
    bool installed;
};

// Asks for each minimum against the same seeded registry. The machine text only labels failures,
// and the minimum is narrowed character by character, which suits plain ASCII versions.
void ExpectAll(const char* machine, const std::vector<Query>& queries)
{
    for (const Query& q : queries)
        EXPECT_EQ(IsDotNetInstalled(q.minimum), q.installed)
            << machine << ", minimum " << std::string(q.minimum, q.minimum + wcslen(q.minimum));
}

class DotNetTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so these members exist before the body seeds
    // anything and are destroyed after it ends. NDP is held in both views because one test seeds
    // the 64-bit one.
    regtest::SavedKey m_ndp32{HKEY_LOCAL_MACHINE, kNdp, KEY_WOW64_32KEY};
    regtest::SavedKey m_ndp64{HKEY_LOCAL_MACHINE, kNdp, KEY_WOW64_64KEY};
    regtest::SavedKey m_framework32{HKEY_LOCAL_MACHINE, kFramework, KEY_WOW64_32KEY};
};

TEST_F(DotNetTest, Version4SatisfiesOnlyAMinimumOfMajor4)
{
    // The three decoys carry 4.9.0, above the real 4.8: if one of them counted, the query for 4.9
    // below would turn true.
    Seed({{L"v4\\Full", REG_DWORD, 1, L"4.8.04084"},
          {L"v4\\Client", REG_DWORD, 1, L"4.9.0"},  // only "Full" counts
          {L"v4.0", REG_DWORD, 1, L"4.9.0"},        // has no "Full" below it
          {L"CDF", REG_DWORD, 1, L"4.9.0"}});
    // The major must be equal, so 3.5 and 2.0 fail although 4.8 is higher. Within major 4 the
    // minimum may be lower or the same, a bare 4 is enough, and an empty minimum is never met.
    ExpectAll("4.8", {{L"4.0", true},
                      {L"4.5", true},
                      {L"4.8", true},
                      {L"4", true},
                      {L"4.9", false},
                      {L"3.5", false},
                      {L"2.0", false},
                      {L"5.0", false},
                      {L"1.1", false},
                      {L"", false}});
}

TEST_F(DotNetTest, Versions2And3SatisfyLowerMajors)
{
    Seed({{L"v2.0.50727", REG_DWORD, 1, L"2.0.50727.4927"}, {L"v3.5", REG_DWORD, 1, L"3.5.30729.4926"}});
    // No v3.0 key exists, so 3.0 is met by the 3.5 entry. 3.6 is above everything seeded, and 1.0
    // is refused although both entries are newer.
    ExpectAll("2.0 and 3.5", {{L"2.0", true},
                              {L"3.0", true},
                              {L"3.5", true},
                              {L"3.6", false},
                              {L"4.0", false},
                              {L"1.0", false}});
}

TEST_F(DotNetTest, NeedsTheInstallFlagAndAVersion)
{
    struct Case {
        const char* what;
        NdpEntry entry;
        bool installed;
    };
    // The minimum is 3.5 for every row. The flag counts as a number in either byte order but not
    // as text, and 3.0.30729 fails because minor 0 is below 5, whatever the build number.
    const Case cases[] = {
        {"installed", {L"v3.5", REG_DWORD, 1, L"3.5.30729"}, true},
        {"big-endian flag", {L"v3.5", REG_DWORD_BIG_ENDIAN, 1, L"3.5.30729"}, true},
        {"flag 0", {L"v3.5", REG_DWORD, 0, L"3.5.30729"}, false},
        {"flag as text", {L"v3.5", REG_SZ, 1, L"3.5.30729"}, false},
        {"no flag", {L"v3.5", REG_NONE, 0, L"3.5.30729"}, false},
        {"no version", {L"v3.5", REG_DWORD, 1, nullptr}, false},
        {"minor too low", {L"v3.0", REG_DWORD, 1, L"3.0.30729"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rows share the v3.5 key, so it is removed before and after each one: a leftover Install
        // or Version value would make the rows without a flag or a version look installed.
        regtest::DeleteTree(HKEY_LOCAL_MACHINE, kNdp + L"\\" + c.entry.subKey, kView);
        Seed({c.entry});
        EXPECT_EQ(IsDotNetInstalled(L"3.5"), c.installed);
        regtest::DeleteTree(HKEY_LOCAL_MACHINE, kNdp + L"\\" + c.entry.subKey, kView);
    }
}

TEST_F(DotNetTest, The64BitViewAloneDoesNotCount)
{
    // The same entry satisfies 4.0 when it lies in the 32-bit view, so only the view can make the
    // answer false.
    Seed({{L"v4\\Full", REG_DWORD, 1, L"4.8.04084"}}, KEY_WOW64_64KEY);
    EXPECT_FALSE(IsDotNetInstalled(L"4.0"));
}

TEST_F(DotNetTest, DotNet20NeedsThePolicyKeyAndAnInstallRoot)
{
    const std::wstring root = L"C:\\windows\\Microsoft.NET\\Framework\\";
    EXPECT_FALSE(IsDotNet20Installed());
    ASSERT_TRUE(regtest::SetString(HKEY_LOCAL_MACHINE, kFramework, kView, L"InstallRoot", root));
    EXPECT_FALSE(IsDotNet20Installed()) << "no policy key";

    ASSERT_TRUE(regtest::SetString(HKEY_LOCAL_MACHINE, kFramework + L"\\policy\\v2.0.50727", kView, L"", L""));
    EXPECT_TRUE(IsDotNet20Installed());
    // The first policy key goes away before the second is written, which shows that v2.0 is enough
    // alone.
    regtest::DeleteTree(HKEY_LOCAL_MACHINE, kFramework + L"\\policy\\v2.0.50727", kView);
    ASSERT_TRUE(regtest::SetString(HKEY_LOCAL_MACHINE, kFramework + L"\\policy\\v2.0", kView, L"", L""));
    EXPECT_TRUE(IsDotNet20Installed());

    // The v2.0 policy key stays in place from here on, so only the install root decides. 130
    // characters is the shortest length that is refused.
    ASSERT_TRUE(regtest::SetString(HKEY_LOCAL_MACHINE, kFramework, kView, L"InstallRoot", L""));
    EXPECT_FALSE(IsDotNet20Installed()) << "empty install root";
    ASSERT_TRUE(regtest::SetString(HKEY_LOCAL_MACHINE, kFramework, kView, L"InstallRoot", std::wstring(130, L'r')));
    EXPECT_FALSE(IsDotNet20Installed()) << "install root longer than 129 characters";
}

// The check runs "reg query" for "NoGuiFromShim": its exit code shows whether
// the value was set while the check program ran.
TEST_F(DotNetTest, CheckerRunsWithNoGuiFromShimAndPutsItBack)
{
    wchar_t system[MAX_PATH];
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    // The /reg:32 switch makes reg.exe look in the same view as kView, whatever its own bitness.
    const std::wstring query = L"\"" + std::wstring(system, length) +
                               L"\\reg.exe\" query \"HKLM\\" + kFramework + L"\" /v NoGuiFromShim /reg:32";
    const std::wstring fails = L"\"" + std::wstring(system, length) + L"\\reg.exe\" query \"HKLM\\Software\\NoSuchIxoKey\"";

    // The order matters: this command succeeds further down, so here only the missing .NET 2.0 can
    // be the cause of the refusal.
    EXPECT_FALSE(RunDotNetChecker(query, SystemFolder())) << "without .NET 2.0";
    ASSERT_TRUE(regtest::SetString(HKEY_LOCAL_MACHINE, kFramework, kView, L"InstallRoot", L"C:\\windows\\"));
    ASSERT_TRUE(regtest::SetString(HKEY_LOCAL_MACHINE, kFramework + L"\\policy\\v2.0", kView, L"", L""));
    EXPECT_FALSE(RunDotNetChecker(L"", SystemFolder()));

    EXPECT_TRUE(RunDotNetChecker(query, SystemFolder())) << "the value was missing and is set during the run";
    EXPECT_FALSE(regtest::GetRaw(HKEY_LOCAL_MACHINE, kFramework, kView, L"NoGuiFromShim").present);

    // With the value already set to 1 before the run, the checker must not remove it afterwards,
    // neither here nor after the failing program below.
    ASSERT_TRUE(regtest::SetDword(HKEY_LOCAL_MACHINE, kFramework, kView, L"NoGuiFromShim", 1));
    EXPECT_TRUE(RunDotNetChecker(query, SystemFolder()));
    regtest::RawValue kept = regtest::GetRaw(HKEY_LOCAL_MACHINE, kFramework, kView, L"NoGuiFromShim");
    ASSERT_TRUE(kept.present) << "a value found set stays";
    EXPECT_EQ(*reinterpret_cast<const DWORD*>(kept.data.data()), 1u);

    EXPECT_FALSE(RunDotNetChecker(fails, SystemFolder())) << "a failing check program";
    EXPECT_TRUE(regtest::GetRaw(HKEY_LOCAL_MACHINE, kFramework, kView, L"NoGuiFromShim").present);
}

}  // namespace
