/*
 * Converts text between wide strings, UTF-8 and the active ANSI code page and compares exact
 * results. Malformed UTF-8 or UTF-16 must give an empty string, not a partial one. The last test
 * converts on one thread while another formats numbers under a French locale.
 */
#include "foundation/system/text_convert.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <clocale>
#include <cstdio>
#include <thread>

namespace {

const std::wstring kMixed = L"a\u00e9\u4e2d\U0001F600z";  // ASCII, Latin-1, CJK, a surrogate pair
// The same five characters take 1, 2, 3, 4 and 1 bytes, 11 in all.
const std::string kMixedUtf8 = "a\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80z";

TEST(TextConvert, Utf8RoundTrips) {
    EXPECT_EQ(WideToUtf8(kMixed), kMixedUtf8);
    EXPECT_EQ(Utf8ToWide(kMixedUtf8), kMixed);
    EXPECT_EQ(UnicodeToUtf8(kMixed), kMixedUtf8);
    EXPECT_EQ(Utf8ToUnicode(kMixedUtf8), kMixed);
    EXPECT_EQ(WideToUtf8(L""), "");
    EXPECT_EQ(Utf8ToUnicode(""), L"");
}

TEST(TextConvert, InvalidInputGivesEmptyText) {
    EXPECT_EQ(WideToUtf8(std::wstring(L"ab") + wchar_t(0xD800) + L"cd"), "");  // unpaired high surrogate
    EXPECT_EQ(WideToUtf8(std::wstring(1, wchar_t(0xDC00))), "");              // lone low surrogate
    // The literal is split because c would otherwise be read as a further digit of the hex escape.
    EXPECT_EQ(Utf8ToWide("ab\xff" "cd"), L"");
    EXPECT_EQ(Utf8ToWide("\xe4\xb8"), L"");  // truncated sequence
}

TEST(TextConvert, AnsiUsesTheActiveCodePage) {
    EXPECT_EQ(UnicodeToAnsi(L"plain text 123"), "plain text 123");
    EXPECT_EQ(AnsiToUnicode("plain text 123"), L"plain text 123");
    // These bytes stand for é in code page 1252, so other systems check plain ASCII only.
    if (GetACP() == 1252) {
        EXPECT_EQ(UnicodeToAnsi(L"caf\u00e9"), "caf\xe9");
        EXPECT_EQ(AnsiToUnicode("caf\xe9"), L"caf\u00e9");
    }
}

TEST(TextConvert, AnsiToUnicodeStopsAtAnEmbeddedTerminator) {
    // The explicit length keeps the NUL and cd inside the string; without it the input would
    // already end at ab.
    EXPECT_EQ(AnsiToUnicode(std::string("ab\0cd", 5)), L"ab");
}

// Converting must not switch the process-wide locale that another thread is
// formatting numbers under.
TEST(TextConvert, AnsiToUnicodeLeavesTheGlobalLocaleAlone) {
    const char* previous = setlocale(LC_ALL, nullptr);
    // Copied at once, because later setlocale calls may overwrite the returned text.
    std::string saved = previous ? previous : "C";
    ASSERT_NE(setlocale(LC_ALL, "French_France.1252"), nullptr) << "the prefix lacks a French locale";
    char expected[32];
    _snprintf(expected, sizeof expected, "%.1f", 1.5);
    // Confirms the decimal comma before the thread starts, so a later mismatch points to a locale
    // change.
    ASSERT_STREQ(expected, "1,5");

    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::thread formatter([&] {
        char text[32];
        while (!stop) {
            _snprintf(text, sizeof text, "%.1f", 1.5);
            if (strcmp(text, "1,5") != 0) ++wrong;
        }
    });
    for (int i = 0; i < 20000; ++i) ASSERT_EQ(AnsiToUnicode("converted text"), L"converted text");
    stop = true;
    formatter.join();
    // Restored only after the join, or the formatter could count the restored locale's output as
    // wrong.
    setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
