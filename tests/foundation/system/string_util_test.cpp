/*
 * Checks the string helpers against small tables and single values. Trim and EraseAll change their
 * argument and also return the result, so both are compared, while SplitString fills a vector and
 * returns its size.
 */
#include "foundation/system/string_util.h"

#include <gtest/gtest.h>

#include <cwctype>

namespace {

// The second column is a set of characters, not a sequence: \\r\\n\\t strips leading \\t\\r\\n in
// whatever order they stand.
TEST(StringUtil, Trim) {
    struct Case {
        std::wstring text, set, expected;
    } cases[] = {
        {L"  word ", L" ", L"word"},
        {L"   ", L" ", L"   "},  // only set characters: unchanged
        {L"", L" ", L""},
        {L"\t\r\nx y\r\n", L"\r\n\t", L"x y"},
        {L"word", L" ", L"word"},
    };
    for (auto& c : cases) {
        std::wstring text = c.text;
        EXPECT_EQ(Trim(text, c.set), c.expected) << "[" << std::string(c.text.begin(), c.text.end()) << "]";
        EXPECT_EQ(text, c.expected) << "trimmed in place";
    }
}

// Empty pieces are dropped, so ,a,b, gives two pieces and empty text gives none.
TEST(StringUtil, SplitString) {
    struct Case {
        std::wstring text, delimiter;
        std::vector<std::wstring> pieces;
    } cases[] = {
        {L"a,,b", L",", {L"a", L"b"}},
        {L"abc", L",", {L"abc"}},
        {L"", L",", {}},
        {L",a,b,", L",", {L"a", L"b"}},
        {L"a::b::c", L"::", {L"a", L"b", L"c"}},
    };
    for (auto& c : cases) {
        // The stale entry shows that old contents are replaced, not appended to.
        std::vector<std::wstring> pieces = {L"stale"};
        EXPECT_EQ(SplitString(c.text, c.delimiter, pieces), c.pieces.size());
        EXPECT_EQ(pieces, c.pieces);
    }
}

TEST(StringUtil, EraseAll) {
    std::string text = "a\r\nb\r\n\r\nc";
    EXPECT_EQ(EraseAll(text, "\r\n"), "abc");
    EXPECT_EQ(text, "abc");
    // The pattern matches only as a whole, so a \\n or \\r on its own stays.
    std::string lone = "a\nb\r";
    EXPECT_EQ(EraseAll(lone, "\r\n"), "a\nb\r");
    std::string overlapping = "aaaa";
    EXPECT_EQ(EraseAll(overlapping, "aa"), "");
}

TEST(StringUtil, CaseFolding) {
    EXPECT_EQ(ToUpper(L"abc-XyZ 09"), L"ABC-XYZ 09");
    EXPECT_EQ(ToUpperText("abc-XyZ 09"), "ABC-XYZ 09");
    EXPECT_TRUE(EqualsNoCase(L"Program Files", L"PROGRAM files"));
    EXPECT_FALSE(EqualsNoCase(L"abc", L"abd"));
    EXPECT_FALSE(EqualsNoCase(L"abc", L"abc "));
}

TEST(StringUtil, NumberTexts) {
    // The cast wraps -1 to 2^32 - 1, the largest 32-bit value.
    EXPECT_EQ(UIntToString(static_cast<uint32_t>(-1)), "4294967295");
    EXPECT_EQ(UIntToString(0), "0");
    EXPECT_EQ(IntToWString(-17), L"-17");
    EXPECT_EQ(IntToHexWString(255), L"FF");
    EXPECT_EQ(IntToHexWString(0), L"0");
    // Negative numbers appear as their 32-bit two's complement, in capitals with no prefix.
    EXPECT_EQ(IntToHexWString(-1), L"FFFFFFFF");
}

TEST(StringUtil, LocalTimeStringHasFourteenDigits) {
    std::wstring text = GetLocalTimeString();
    // The length must hold before the fixed positions below are read: year at 0 to 3, month at 4
    // and 5, day at 6 and 7.
    ASSERT_EQ(text.size(), 14u);
    for (wchar_t c : text) EXPECT_TRUE(iswdigit(c)) << text.c_str();
    EXPECT_GE(std::stoi(text.substr(0, 4)), 2024);
    int month = std::stoi(text.substr(4, 2)), day = std::stoi(text.substr(6, 2));
    EXPECT_TRUE(month >= 1 && month <= 12);
    EXPECT_TRUE(day >= 1 && day <= 31);
}

}  // namespace
