/*
 * Checks that a file's version is read as four numbers joined by dots, and that such text is split
 * into exactly four integers.
 */
#include "foundation/system/file_version.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "tests/support/test_paths.h"

namespace {

std::wstring SystemFile(const wchar_t* name)
{
    wchar_t folder[MAX_PATH];
    UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    return std::wstring(folder, length) + L"\\" + name;
}

TEST(FileVersion, ReadsTheFixedFileVersion)
{
    std::wstring version;
    // The version of kernel32.dll differs between systems, so no number is fixed: joining the
    // parsed parts again must give the same text.
    ASSERT_TRUE(GetFileVersion(SystemFile(L"kernel32.dll"), version));
    std::vector<int> parts;
    ParseVersion(version, parts);
    EXPECT_EQ(version, std::to_wstring(parts[0]) + L"." + std::to_wstring(parts[1]) + L"." +
                           std::to_wstring(parts[2]) + L"." + std::to_wstring(parts[3]));
    EXPECT_GT(parts[0], 0);
}

TEST(FileVersion, FailsWithoutAVersionResource)
{
    testsupport::ScratchDir dir;
    ASSERT_TRUE(testsupport::WriteFileBytes(dir.File(L"plain.txt"), "no resources here"));
    // The preset text shows that a failed read leaves the output as it was.
    std::wstring version = L"unchanged";
    EXPECT_FALSE(GetFileVersion(dir.File(L"plain.txt"), version));
    EXPECT_FALSE(GetFileVersion(dir.File(L"missing.dll"), version));
    EXPECT_EQ(version, L"unchanged");
    EXPECT_EQ(GetExeFileVersion(), L"") << "the test program carries no version resource";
}

TEST(FileVersion, ParseVersionFillsMissingPartsWithZero)
{
    struct Case {
        const wchar_t* text;
        std::vector<int> parts;
    };
    // Parsing ends at the first part that is not a number, so 2.x.5 loses its 5 as well. A fifth
    // part is dropped, and a number too large becomes INT_MAX while the part after it is still
    // read.
    const Case cases[] = {
        {L"1.2.3.4", {1, 2, 3, 4}},
        {L"10.0.19045", {10, 0, 19045, 0}},
        {L"7", {7, 0, 0, 0}},
        {L"", {0, 0, 0, 0}},
        {L"abc", {0, 0, 0, 0}},
        {L"2.x.5", {2, 0, 0, 0}},
        {L"1.2.3.4.5", {1, 2, 3, 4}},
        {L"99999999999.1", {INT_MAX, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        // Two nines are put in first, so old contents that survive would show in the result.
        std::vector<int> parts = {9, 9};
        ParseVersion(c.text, parts);
        EXPECT_EQ(parts, c.parts) << std::string(c.text, c.text + wcslen(c.text));
    }
}

}  // namespace
