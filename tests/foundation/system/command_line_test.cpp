/*
 * Pins how a command line is turned into a map: an argument is split into key and value, one
 * without an equals sign becomes a key with an empty value, and the program path is stored like
 * any other argument.
 */
#include "foundation/system/command_line.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using Pairs = std::map<std::wstring, std::wstring>;

TEST(ParseCommandLineTest, SplitsArgumentsIntoKeysAndValues) {
    struct Case {
        const wchar_t* commandLine;
        Pairs expected;
    };
    // Only the first equals sign splits, so B=x=y gives B and x=y. A repeated key keeps its last
    // value, and quotes join text with spaces but are themselves dropped.
    const Case cases[] = {
        {L"setup.exe A=1 B=x=y", {{L"setup.exe", L""}, {L"A", L"1"}, {L"B", L"x=y"}}},
        {L"setup.exe A=1 A=2", {{L"setup.exe", L""}, {L"A", L"2"}}},
        {L"\"C:\\My Apps\\setup.exe\"  HostLang=en   OnlyForkInstallDependent",
         {{L"C:\\My Apps\\setup.exe", L""}, {L"HostLang", L"en"}, {L"OnlyForkInstallDependent", L""}}},
        {L"setup.exe \"Dir=C:\\Program Files\\Q\" Name=\"a b\" Empty=",
         {{L"setup.exe", L""}, {L"Dir", L"C:\\Program Files\\Q"}, {L"Name", L"a b"}, {L"Empty", L""}}},
        {L"setup.exe =v HostHwnd=0x1A2B", {{L"setup.exe", L""}, {L"", L"v"}, {L"HostHwnd", L"0x1A2B"}}},
    };
    for (const Case& c : cases) {
        Pairs pairs;
        EXPECT_TRUE(ParseCommandLine(c.commandLine, pairs));
        EXPECT_EQ(c.expected, pairs) << c.commandLine;
    }
}

TEST(ParseCommandLineTest, AddsToPairsAlreadyThere) {
    // Kept shows that the map is not cleared first, A that an existing value is overwritten.
    Pairs pairs = {{L"Kept", L"1"}, {L"A", L"old"}};
    ParseCommandLine(L"setup.exe A=new", pairs);
    EXPECT_EQ((Pairs{{L"Kept", L"1"}, {L"A", L"new"}, {L"setup.exe", L""}}), pairs);
}
