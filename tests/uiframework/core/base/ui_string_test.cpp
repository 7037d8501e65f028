/*
 * Checks a wide string that keeps short texts inside the object and longer ones on the heap. Many
 * cases sit at the boundary of 62 characters, since assignment, appending and replacing must carry
 * the text across it in either direction. Other tests cover sources that point into the string
 * itself, clamped or rejected positions, and formatting. Results are mostly compared with
 * std::wstring or literals, which keeps the expected text independent of the class under test.
 */
#include "uiframework/core/base/ui_string.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/uiframework/support/message_pump.h"

using SkinUI::CUIString;

namespace {

// Tells where the text lives by testing whether its data pointer falls within the bytes of the
// object itself.
bool IsInline(const CUIString& s) {
    const char* data = reinterpret_cast<const char*>(s.GetData());
    const char* self = reinterpret_cast<const char*>(&s);
    return data >= self && data < self + sizeof(s);
}

std::wstring Repeat(wchar_t c, size_t n) {
    return std::wstring(n, c);
}

}  // namespace

TEST(UIStringTest, InlineBufferHoldsUpTo62CharactersAndHeapTakesLongerOnes) {
    struct Case {
        size_t length;
        bool inlineExpected;
    } cases[] = {{0, true}, {1, true}, {62, true}, {63, false}, {64, false}, {500, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        std::wstring text = Repeat(L'x', c.length);
        CUIString built(text.c_str());
        EXPECT_EQ(c.inlineExpected, IsInline(built));
        EXPECT_EQ(text, built.GetData());
        EXPECT_EQ(static_cast<int>(c.length), built.GetLength());

        CUIString assigned;
        // Starting from 100 characters puts the old text on the heap, so the next assignment also
        // tests going back to the inline buffer for short lengths.
        assigned = Repeat(L'y', 100).c_str();  // from the heap...
        assigned = text.c_str();               // ...to this length
        EXPECT_EQ(c.inlineExpected, IsInline(assigned));
        EXPECT_EQ(text, assigned.GetData());

        CUIString copied(built);
        EXPECT_EQ(text, copied.GetData());
    }
    CUIString s(Repeat(L'a', 63).c_str());
    s = L"0123456789";
    EXPECT_TRUE(IsInline(s));
    EXPECT_STREQ(L"0123456789", s.GetData());
}

TEST(UIStringTest, AppendCrossesIntoTheHeapAndKeepsTheText) {
    struct Case {
        size_t first, second;
        bool inlineExpected;
    } cases[] = {{60, 2, true}, {60, 3, false}, {62, 1, false}, {70, 5, false}, {0, 0, true}};
    for (const Case& c : cases) {
        // Packs both lengths into one number for failure messages: 60 and 3 give 60003.
        SCOPED_TRACE(c.first * 1000 + c.second);
        CUIString s(Repeat(L'a', c.first).c_str());
        s += Repeat(L'b', c.second).c_str();
        EXPECT_EQ(c.inlineExpected, IsInline(s));
        EXPECT_EQ(Repeat(L'a', c.first) + Repeat(L'b', c.second), s.GetData());
    }
    CUIString chars;
    chars += L'x';
    chars += CUIString(L"yz");
    chars.Append(nullptr);
    EXPECT_STREQ(L"xyz", chars.GetData());
    EXPECT_STREQ(L"xyz!", (chars + L"!").GetData());
}

TEST(UIStringTest, AssignAndAppendFromTheStringsOwnText) {
    // The lengths cover three situations when the text is doubled: 10 stays inline at 20, 40 moves
    // from inline to heap at 80, and 100 starts on the heap.
    for (size_t length : {10u, 40u, 100u}) {
        SCOPED_TRACE(length);
        std::wstring text;
        // Neighbouring letters differ, so a copy shifted by overlapping memory cannot pass for the
        // right text.
        for (size_t i = 0; i < length; ++i) text.push_back(static_cast<wchar_t>(L'a' + i % 26));
        CUIString tail(text.c_str());
        // The source lies inside the buffer being assigned to. Releasing or overwriting that
        // buffer before the text is copied would destroy the source.
        tail = tail.GetData() + 5;
        EXPECT_EQ(text.substr(5), tail.GetData());

        CUIString twice(text.c_str());
        // Growing may move the buffer while the argument still points at the old one, so the old
        // text must stay readable until it has been appended.
        twice += twice.GetData();
        EXPECT_EQ(text + text, twice.GetData());
    }
}

TEST(UIStringTest, NullAndShortSourcesCountAsTheirOwnText) {
    CUIString fromNull(nullptr);
    EXPECT_TRUE(fromNull.IsEmpty());
    CUIString s(L"abc");
    s = static_cast<const wchar_t*>(nullptr);
    EXPECT_TRUE(s.IsEmpty());
    CUIString limited(L"abcdef", 3);
    EXPECT_STREQ(L"abc", limited.GetData());
    // A length beyond the source's terminator copies only the source.
    CUIString longer(L"ab", 80);
    EXPECT_STREQ(L"ab", longer.GetData());
    s.Assign(Repeat(L'q', 70).c_str());
    // Emptying a string of 70 characters must also return it to the inline buffer, not just set
    // its length to zero.
    s.Empty();
    EXPECT_TRUE(IsInline(s));
    EXPECT_EQ(0, s.GetLength());
}

// Counts are clamped to the text instead of failing: Left(-2) is empty and Left(9) gives all six
// characters. A negative start in Mid counts as 0 without shortening the count, so Mid(-3, 2)
// gives "ab".
TEST(UIStringTest, Substrings) {
    const CUIString s(L"abcdef");
    struct Case {
        const wchar_t* expected;
        CUIString actual;
    } cases[] = {
        {L"abc", s.Left(3)},   {L"", s.Left(-2)},      {L"abcdef", s.Left(9)}, {L"ef", s.Right(2)},
        {L"abcdef", s.Right(10)}, {L"", s.Right(-1)},  {L"cde", s.Mid(2, 3)},  {L"cdef", s.Mid(2)},
        {L"ef", s.Mid(4, 10)}, {L"", s.Mid(6)},        {L"", s.Mid(20, 2)},    {L"ab", s.Mid(-3, 2)},
    };
    for (const Case& c : cases) EXPECT_STREQ(c.expected, c.actual.GetData());
}

TEST(UIStringTest, FindAtTheEndAndOutsideTheText) {
    const CUIString s(L"abcabc");
    // A start equal to the length, 6, is still valid: an empty needle is found there, while "c" is
    // not. Starts of 7 and -1 lie outside the text and give -1, as does a null needle.
    struct TextCase {
        const wchar_t* needle;
        int start, expected;
    } textCases[] = {
        {L"bc", 0, 1}, {L"bc", 2, 4}, {L"bc", 5, -1}, {L"c", 6, -1}, {L"", 6, 6},
        {L"abc", 3, 3}, {L"x", 0, -1}, {L"bc", 7, -1}, {L"bc", -1, -1}, {nullptr, 0, -1},
    };
    for (const TextCase& c : textCases) {
        SCOPED_TRACE(c.start);
        EXPECT_EQ(c.expected, s.Find(c.needle, c.start));
    }
    // Searching for the null character gives -1, so the terminator does not count as part of the
    // text.
    struct CharCase {
        wchar_t ch;
        int start, expected;
    } charCases[] = {{L'c', 0, 2}, {L'c', 5, 5}, {L'c', 6, -1}, {L'a', 1, 3}, {L'z', 0, -1}, {L'a', -1, -1}, {0, 0, -1}};
    for (const CharCase& c : charCases) {
        SCOPED_TRACE(c.start);
        EXPECT_EQ(c.expected, s.Find(c.ch, c.start));
    }
    EXPECT_EQ(-1, CUIString().Find(L'a', 0));
    EXPECT_EQ(5, s.ReverseFind(L'c'));
    EXPECT_EQ(-1, s.ReverseFind(L'q'));
}

TEST(UIStringTest, ReplaceNeverSearchesTheInsertedText) {
    struct Case {
        const wchar_t* text;
        const wchar_t* from;
        const wchar_t* to;
        // The number of replacements made. Replacing "a" by "aa" in "aaa" makes 3, because the
        // search goes on after the inserted text. An empty or null search text makes none, while a
        // null replacement deletes the hits.
        int count;
        const wchar_t* expected;
    } cases[] = {
        {L"aaa", L"a", L"aa", 3, L"aaaaaa"},
        {L"abcabc", L"bc", L"X", 2, L"aXaX"},
        {L"hello", L"l", L"", 2, L"heo"},
        {L"hello", L"l", nullptr, 2, L"heo"},
        {L"abc", L"", L"x", 0, L"abc"},
        {L"abc", nullptr, L"x", 0, L"abc"},
        {L"abc", L"abcd", L"x", 0, L"abc"},
        {L"a\\b\\c", L"\\", L"/", 2, L"a/b/c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CUIString s(c.text);
        EXPECT_EQ(c.count, s.Replace(c.from, c.to));
        EXPECT_STREQ(c.expected, s.GetData());
    }
    // Across the inline-to-heap boundary.
    CUIString grows(Repeat(L'x', 40).c_str());
    // Doubling 40 characters to 80 passes the inline limit while the replacement is under way.
    EXPECT_EQ(40, grows.Replace(L"x", L"yz"));
    std::wstring expected;
    for (int i = 0; i < 40; ++i) expected += L"yz";
    EXPECT_EQ(expected, grows.GetData());
    EXPECT_FALSE(IsInline(grows));
}

// A text holding the search text a million times is rebuilt once, not once
// per hit (which would take hours): the line-break tag of control texts and
// the quote entity of attribute lists come in such numbers in hostile skins.
TEST(UIStringTest, ReplaceTakesOnePassOverALongText) {
    skinuitest::Watchdog watchdog(120000, "Replace over a million hits");
    std::wstring text;
    // Each tag is four characters long and becomes one, so 4,000,000 characters shrink to
    // 1,000,000.
    for (int i = 0; i < 1000000; ++i) text += L"{\\n}";
    CUIString s(text.c_str());
    EXPECT_EQ(1000000, s.Replace(L"{\\n}", L"\n"));
    EXPECT_EQ(1000000, s.GetLength());
    EXPECT_EQ(std::wstring(1000000, L'\n'), s.GetData());
}

TEST(UIStringTest, CompareAndLowerCase) {
    CUIString s(L"Button");
    EXPECT_EQ(0, s.Compare(L"Button"));
    EXPECT_GT(s.Compare(L"ABC"), 0);
    // A null argument compares like a text that sorts before "Button", and must not be read.
    EXPECT_GT(s.Compare(nullptr), 0);
    EXPECT_EQ(0, s.CompareNoCase(L"bUTTON"));
    EXPECT_TRUE(s == L"Button");
    EXPECT_TRUE(s != L"button");
    EXPECT_TRUE(CUIString(L"a") < CUIString(L"b"));
    EXPECT_FALSE(CUIString(L"b") < CUIString(L"a"));
    s.MakeLower();
    EXPECT_STREQ(L"button", s.GetData());
}

TEST(UIStringTest, FormatGivesPercentSTheWideMeaningAndHasNoLengthLimit) {
    std::wstring long500 = Repeat(L'w', 500);
    CUIString a, b, c, d, e, f;
    int ra = a.Format(L"%s", long500.c_str());
    int rb = b.Format(L"%s is %d%%", L"Quillory", 42);
    // Narrow arguments need %S or %hs here; a plain %s would read their bytes as wide characters.
    int rc = c.Format(L"[%S] [%hs] [%ls] [%c]", "narrow", "also", L"wide", L'x');
    // Covers 64-bit values beyond the 32-bit range, 2 to the power 40 and minus 2 to the power 33,
    // and width padding: 2.5 fills five columns.
    int rd = d.Format(L"%lld %I64d %5.1f %04X", 1LL << 40, -(1LL << 33), 2.5, 0xBEEFu);
    int re = e.Format(L"%%s");
    int rf = f.Format(L"%s-%s", L"", Repeat(L'z', 70).c_str());
    EXPECT_EQ(long500, a.GetData());
    EXPECT_EQ(500, ra);
    EXPECT_STREQ(L"Quillory is 42%", b.GetData());
    EXPECT_EQ(15, rb);
    EXPECT_STREQ(L"[narrow] [also] [wide] [x]", c.GetData());
    EXPECT_EQ(26, rc);
    EXPECT_STREQ(L"1099511627776 -8589934592   2.5 BEEF", d.GetData());
    EXPECT_EQ(36, rd);
    EXPECT_STREQ(L"%s", e.GetData());
    EXPECT_EQ(2, re);
    EXPECT_EQ(L"-" + Repeat(L'z', 70), f.GetData());
    // The return value is the length of the text written: one dash and 70 letters give 71.
    EXPECT_EQ(71, rf);
}

TEST(UIStringTest, FormatShortKeepsAtMost63CharactersAndAlwaysTerminates) {
    struct Case {
        size_t length;
        size_t kept;
    } cases[] = {{0, 0}, {10, 10}, {63, 63}, {64, 63}, {100, 63}, {500, 63}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        // Old text makes the zero-length case meaningful: an empty result must replace it, not
        // leave it standing.
        CUIString s(L"previous text that must go");
        int returned = s.FormatShort(L"%s", Repeat(L'n', c.length).c_str());
        // The full formatted length is returned even when the text is cut: 64 characters return 64
        // but keep 63. A caller can detect the cut by comparing the two.
        EXPECT_EQ(static_cast<int>(c.length), returned);
        EXPECT_EQ(Repeat(L'n', c.kept), s.GetData());
    }
    CUIString percent;
    percent.FormatShort(L"%d%%", 42);
    EXPECT_STREQ(L"42%", percent.GetData());
}
