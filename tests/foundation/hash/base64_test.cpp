#include "foundation/hash/base64.h"

#include <string>

#include <gtest/gtest.h>

namespace {

struct Base64Case {
    std::string bytes;
    std::string text;
};

// RFC 4648 section 10.
const Base64Case kRfcCases[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
};

TEST(Base64Test, EncodesAndDecodesRfcVectors) {
    for (const Base64Case& c : kRfcCases) {
        EXPECT_EQ(c.text, Base64Encode(c.bytes)) << c.bytes;
        EXPECT_EQ(c.bytes, Base64Decode(c.text)) << c.text;
    }
}

// Every byte value, NUL and the high half included, survives the round trip.
TEST(Base64Test, AllByteValuesRoundTrip) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    for (size_t cut = 0; cut < 3; ++cut) {
        const std::string input = bytes.substr(cut);
        const std::string text = Base64Encode(input);
        EXPECT_EQ(0u, text.size() % 4);
        EXPECT_EQ(std::string::npos, text.find_first_not_of(std::string(g_base64Alphabet) + "="));
        EXPECT_EQ(input, Base64Decode(text));
    }
}

TEST(Base64Test, DecodingOddInputStaysWithinTheText) {
    const Base64Case cases[] = {
        {"foob", "Zm9vYg"},                    // unpadded final group of 2
        {"fooba", "Zm9vYmE"},                  // unpadded final group of 3
        {"foo", "Zm9vY"},                      // a lone last character carries no byte
        {"", "Z"},
        {"A", "QQ==QUJD"},                     // "=" ends decoding
        {"AB", "QUI=QUJD"},
        {"foo\xff\xff\xff", "Zm9v!!!!"},       // outside the alphabet: all six bits set
        {"\xfb\xef\xfe", "++ ++"},             // blanks are not skipped
    };
    for (const Base64Case& c : cases) {
        EXPECT_EQ(c.bytes, Base64Decode(c.text)) << c.text;
    }
}

TEST(Base64Test, EncodeTextGoesThroughTheAnsiCodePage) {
    std::wstring out = L"stale";
    EXPECT_EQ(8u, Base64EncodeText(L"foobar", out));
    EXPECT_EQ(L"Zm9vYmFy", out);
    EXPECT_EQ(0u, Base64EncodeText(L"", out));
    EXPECT_EQ(L"", out);
}

}  // namespace
