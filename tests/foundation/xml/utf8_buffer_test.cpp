/*
 * Converts between UTF-8 and wide characters in caller-supplied buffers. Decode and Encode call
 * the converter twice, first without a buffer to learn the size and then to write, and require the
 * same count from both. The last test calls the converters directly with a buffer that is too
 * small.
 */
#include "foundation/xml/utf8_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::wstring Decode(const std::string& bytes)
{
    const size_t count = Utf8BufferToWide(bytes.data(), bytes.size(), nullptr, 0);
    // The filler would show up in the comparison if the second call left a unit unwritten. For
    // empty input the second call gets a valid pointer with a capacity of 0.
    std::wstring out(count, L'#');
    EXPECT_EQ(count, Utf8BufferToWide(bytes.data(), bytes.size(), &out[0], count)) << "counting and writing agree";
    return out;
}

std::string Encode(const std::wstring& text)
{
    const size_t count = WideToUtf8Buffer(text.data(), text.size(), nullptr, 0);
    std::string out(count, '#');
    EXPECT_EQ(count, WideToUtf8Buffer(text.data(), text.size(), &out[0], count)) << "counting and writing agree";
    return out;
}

TEST(Utf8Buffer, DecodesAndMarksMalformedSequences)
{
    struct Case {
        std::string bytes;
        std::wstring expected;
    };
    // A complete sequence that encodes a forbidden value gives one mark for all its bytes, so
    // \\xF4\\x90\\x80\\x80 becomes a single question mark.
    const Case cases[] = {
        {"A\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", L"A\x00E9\x4E2D\xD83D\xDE00"},
        {"\x80x", L"?x"},                      // stray continuation byte
        {"\xC3x\xFFz", L"?x?z"},               // missing continuation, unused lead byte
        {"\xE4\xB8x", L"?x"},                  // the byte after the lead starts over
        {"\xC0\xAF|\xED\xA0\x80|\xF4\x90\x80\x80", L"?|?|?"},  // overlong, surrogate, beyond U+10FFFF
        {"ab\xF0\x9F\x98", L"ab"},             // cut off by the end of the input
        {std::string("ab\0cd", 5), L"ab"},     // NUL ends the text
        {"", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Decode(c.bytes)) << c.bytes;
}

TEST(Utf8Buffer, EncodesPairsAndMarksLoneSurrogates)
{
    struct Case {
        std::wstring text;
        std::string expected;
    };
    // A high surrogate followed by a low one becomes four bytes; the same two in reverse order are
    // each marked alone.
    const Case cases[] = {
        {L"A\x00E9\x4E2D\xD83D\xDE00", "A\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80"},
        {L"a\xD800" L"b", "a?b"},   // the unit after a lone surrogate survives
        {L"x\xDC00", "x?"},
        {L"\xDE00\xD83D", "??"},
        {L"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Encode(c.text));
}

TEST(Utf8Buffer, StopsBeforeACharacterThatDoesNotFit)
{
    const std::string bytes = "a\xF0\x9F\x98\x80";
    wchar_t wide[3] = {L'#', L'#', L'#'};
    // The a takes one unit and the emoji needs two, so a capacity of 2 leaves one unit too few and
    // the count is 1.
    EXPECT_EQ(1u, Utf8BufferToWide(bytes.data(), bytes.size(), wide, 2));
    EXPECT_EQ(L'#', wide[1]) << "no half surrogate pair";

    const std::wstring text = L"a\x4E2D";
    char narrow[4] = {'#', '#', '#', '#'};
    // Here the second character needs three bytes: 1 + 3 exceeds the capacity of 3, so again only
    // the a is written.
    EXPECT_EQ(1u, WideToUtf8Buffer(text.data(), text.size(), narrow, 3));
    EXPECT_EQ('#', narrow[1]) << "no partial sequence";
}

}  // namespace
