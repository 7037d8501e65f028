#include "installer/version_compare.h"

#include <gtest/gtest.h>

namespace {

struct VersionCase {
    const wchar_t* server;
    const wchar_t* installed;
    int expected;
};

TEST(CompareVersions, ComparesFourNumbersFromTheLeft)
{
    const VersionCase cases[] = {
        {L"1.2.3.4", L"1.2.3.4", 0},   // the same version: the cover box
        {L"1.2.3.5", L"1.2.3.4", 1},   // newer on the server: no box
        {L"1.2.3.4", L"1.2.3.5", -1},  // newer installed
        {L"2.0.0.0", L"1.9.9.9", 1},   // the leftmost difference decides
        {L"1.10.0.0", L"1.9.0.0", 1},  // numbers, not text
        {L"1.2", L"1.2.0.0", 0},       // missing parts count as 0
        {L"1.2.3.4", L"", 1},          // nothing installed
        {L"", L"1.0.0.0", -1},         // no server version
    };
    for (const VersionCase& c : cases) {
        EXPECT_EQ(CompareVersions(c.server, c.installed), c.expected) << "server " << c.server << ", installed "
                                                                        << c.installed;
    }
}

}  // namespace
