/*
 * Covers how a command line becomes key and value pairs, and which value marks the fork instance.
 * Tables of literal command lines exercise the splitter directly. The last two tests form a pair:
 * the parent starts this same program again with real arguments, and the child reads them through
 * ReadCommandLineArgs and answers only through its exit code.
 */
#include "app/startup/command_line_args.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/app/startup/self_child.h"

namespace {

const wchar_t kHostLang[] = L"\u65e5\u672c\u8a9e";  // "Japanese", outside every Western code page

// Cuts each wide character down to a char, so text outside ASCII comes out garbled; use it only
// for failure messages, not for comparisons.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

}  // namespace

TEST(CommandLineArgs, SplitsKeyValueArgumentsAsTheShellDoes) {
    struct Case {
        const wchar_t* commandLine;
        CommandLineArgs expected;
    };
    // Only the first equals sign splits, so a=b=c gives a the value b=c. A repeated key keeps its
    // last value: k=1 k=2 leaves one entry, k with 2.
    const Case cases[] = {
        {L"setup.exe OnlyForkInstallDependent=1 HostLang=\u65e5\u672c\u8a9e HostVersion=2.1.0",
         {{L"setup.exe", L""}, {L"OnlyForkInstallDependent", L"1"}, {L"HostLang", kHostLang},
          {L"HostVersion", L"2.1.0"}}},
        {L"\"C:\\Program Files\\setup.exe\" Flag", {{L"C:\\Program Files\\setup.exe", L""}, {L"Flag", L""}}},
        {L"setup.exe HostLang= HostHwnd=", {{L"setup.exe", L""}, {L"HostLang", L""}, {L"HostHwnd", L""}}},
        {L"setup.exe \"HostLang=Deutsch (Schweiz)\" a=b=c", {{L"setup.exe", L""}, {L"HostLang", L"Deutsch (Schweiz)"},
                                                            {L"a", L"b=c"}}},
        {L"setup.exe HostLang=\"Fran\u00e7ais canadien\"", {{L"setup.exe", L""}, {L"HostLang", L"Fran\u00e7ais canadien"}}},
        {L"setup.exe k=1 k=2", {{L"setup.exe", L""}, {L"k", L"2"}}},
        {L"setup.exe =orphan", {{L"setup.exe", L""}, {L"", L"orphan"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, SplitCommandLineArgs(c.commandLine)) << Narrow(c.commandLine);
    }
}

TEST(CommandLineArgs, OnlyAOneMakesTheCompanionInstance) {
    struct Case {
        const wchar_t* commandLine;
        bool fork;
    };
    // The match is exact in both key and value: true, a 1 after a space and a lower-case key all
    // give false.
    const Case cases[] = {
        {L"setup.exe OnlyForkInstallDependent=1", true},
        {L"setup.exe OnlyForkInstallDependent=true", false},
        {L"setup.exe OnlyForkInstallDependent=0", false},
        {L"setup.exe OnlyForkInstallDependent=", false},
        {L"setup.exe \"OnlyForkInstallDependent= 1\"", false},
        {L"setup.exe onlyforkinstalldependent=1", false},
        {L"setup.exe", false},
    };
    for (const Case& c : cases) {
        const CommandLineArgs args = SplitCommandLineArgs(c.commandLine);
        EXPECT_EQ(c.fork, IsForkInstance(args)) << Narrow(c.commandLine);
    }
    // A missing key reads as empty, just like HostLang= with nothing after it.
    EXPECT_EQ(L"", ArgValue(SplitCommandLineArgs(L"setup.exe"), L"HostLang"));
}

// Runs only as the child of the test below: its own command line, read as
// the program reads it.
TEST(CommandLineArgsChild, ReadsItsOwnCommandLine) {
    if (startuptest::ChildMode() != L"command-line") GTEST_SKIP() << "runs only as a child";
    const CommandLineArgs args = ReadCommandLineArgs();
    // Each failure has its own exit code, which the parent's message decodes.
    if (ArgValue(args, L"HostLang") != kHostLang) exit(2);
    if (ArgValue(args, L"HostVersion") != L"2.1.0") exit(3);
    if (!IsForkInstance(args)) exit(4);
    exit(0);
}

TEST(CommandLineArgs, ALanguageNameOutsideTheCodePageArrivesIntact) {
    const startuptest::ChildRun run =
        startuptest::RunChild(L"command-line", L"CommandLineArgsChild.*",
                              std::wstring(L"OnlyForkInstallDependent=1 HostLang=") + kHostLang + L" HostVersion=2.1.0",
                              60000);
    ASSERT_TRUE(run.started);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(0u, run.exitCode) << "2: HostLang, 3: HostVersion, 4: fork flag";
}
