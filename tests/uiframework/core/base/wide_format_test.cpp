#include "uiframework/core/base/wide_format.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cwchar>

namespace {

int Format(wchar_t* buffer, size_t count, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    int length = SkinUI::FormatWideV(buffer, count, format, args);
    va_end(args);
    return length;
}

}  // namespace

// The build uses MinGW's C99 printf, where "%s" in a wide format means a
// narrow text; this is why the framework has a formatter of its own, and why
// the tests below must give "%s" its wide meaning on both targets.
TEST(WideFormatTest, TheBuildsPrintfIsTheC99One) {
#if defined(__USE_MINGW_ANSI_STDIO)
    EXPECT_EQ(1, __USE_MINGW_ANSI_STDIO);
#else
    ADD_FAILURE() << "the build no longer selects MinGW's C99 printf";
#endif
}

TEST(WideFormatTest, TextConversionsTakeTheWindowsMeaning) {
    wchar_t out[64];
    EXPECT_EQ(3, Format(out, 64, L"%s", L"abc"));
    EXPECT_STREQ(L"abc", out);
    EXPECT_EQ(7, Format(out, 64, L"%S|%C|%c", "abc", 'n', L'w'));
    EXPECT_STREQ(L"abc|n|w", out);
    EXPECT_EQ(8, Format(out, 64, L"%-4s|%3s", L"ab", L"c"));
    EXPECT_STREQ(L"ab  |  c", out);
    EXPECT_EQ(4, Format(out, 64, L"%.2s|%ws", L"abcdef", L"x"));
    EXPECT_STREQ(L"ab|x", out);
    EXPECT_EQ(7, Format(out, 64, L"%Iu|%I32d", static_cast<size_t>(12345), 7));
    EXPECT_STREQ(L"12345|7", out);
}

TEST(WideFormatTest, ACutResultIsTerminatedAndTheFullLengthReturned) {
    wchar_t out[4];
    wmemset(out, L'#', 4);
    EXPECT_EQ(6, Format(out, 4, L"%s", L"abcdef"));
    EXPECT_STREQ(L"abc", out);
    EXPECT_EQ(6, Format(nullptr, 0, L"%s", L"abcdef"));
    wchar_t one[1] = {L'#'};
    EXPECT_EQ(2, Format(one, 1, L"%d", 42));
    EXPECT_EQ(L'\0', one[0]);
    wchar_t nulled[4] = {L'#', L'#', 0, 0};
    EXPECT_LT(Format(nulled, 4, nullptr), 0);
    EXPECT_EQ(L'\0', nulled[0]);
}
