#include "tools/fake_installer/install_switches.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase {
    const wchar_t* commandLine;
    std::vector<InstallSwitch> expected;
};

// Read by the system's argument rules, as the real installers read them.
TEST(InstallSwitchesTest, SplitsTheInstallersCommandLines) {
    const SplitCase cases[] = {
        // The product's switches as the installer builds them: folders quoted
        // without their final backslash come back whole.
        {L"/VERYSILENT /NOPAGE /SUPPRESSMSGBOXES /LANG=ENG /LOG=\"C:\\t\\IXO-10.log\" "
         L"/installpath:\"C:\\P F\\Talvenor\\Quillory\" /DIR=\"C:\\P F\\Talvenor\\Quillory\" /IXOWIN=1A2B /PID=10",
         {{L"VERYSILENT", L""}, {L"NOPAGE", L""}, {L"SUPPRESSMSGBOXES", L""}, {L"LANG", L"ENG"},
          {L"LOG", L"C:\\t\\IXO-10.log"}, {L"installpath", L"C:\\P F\\Talvenor\\Quillory"},
          {L"DIR", L"C:\\P F\\Talvenor\\Quillory"}, {L"IXOWIN", L"1A2B"}, {L"PID", L"10"}}},
        // A folder quoted with its final backslash escapes the closing quote:
        // the value runs on into the next switch, and /DIR is lost.
        {L"/installpath:\"C:\\P F\\Q\\\" /DIR=\"C:\\P F\\Q\\\" /IXOWIN=1A2B /PID=10",
         {{L"installpath", L"C:\\P F\\Q\" /DIR=C:\\P"}, {L"IXOWIN", L"1A2B"}, {L"PID", L"10"}}},
        // A dependent's form with a blank after the colon; a flag after an empty colon.
        {L"/installpath: \"C:\\D\" /NOTRUN /x: /PID=7",
         {{L"installpath", L"C:\\D"}, {L"NOTRUN", L""}, {L"x", L""}, {L"PID", L"7"}}},
        // The .NET switches end in a blank; stray words and an open quote are harmless.
        {L"/VERYSILENT /NOPAGE ", {{L"VERYSILENT", L""}, {L"NOPAGE", L""}}},
        {L"word \"quoted /NOT\" /A=\"open", {{L"A", L"open"}}},
        {L"", {}},
    };
    for (const SplitCase& c : cases) {
        std::vector<InstallSwitch> got = SplitInstallSwitches(SplitArguments(c.commandLine));
        ASSERT_EQ(got.size(), c.expected.size()) << c.commandLine;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].name, c.expected[i].name) << c.commandLine;
            EXPECT_EQ(got[i].value, c.expected[i].value) << c.commandLine;
        }
    }
}

TEST(InstallSwitchesTest, SkipsTheProgramNameAndFindsSwitchesWithoutCase) {
    EXPECT_EQ(SkipProgramName(L"\"C:\\a b\\setup.exe\" /PID=3"), L" /PID=3");
    EXPECT_EQ(SkipProgramName(L"setup.exe /PID=3"), L" /PID=3");
    std::vector<InstallSwitch> switches = SplitInstallSwitches(SplitArguments(L"/pid=3 /PID=4"));
    std::wstring value;
    ASSERT_TRUE(FindSwitch(switches, L"PID", value));
    EXPECT_EQ(value, L"3");
    EXPECT_FALSE(FindSwitch(switches, L"LOG", value));
}

}  // namespace
