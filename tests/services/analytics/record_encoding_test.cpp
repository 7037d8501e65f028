/*
 * Checks percent-encoding, gzip compression and the form body that EncodeRecords builds, with zlib
 * undoing the compression independently.
 */
#include "services/analytics/record_encoding.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

TEST(RecordEncodingTest, UrlEncodingKeepsOnlyUnreservedCharacters) {
    // The last input states its length of 2, because a plain literal would end at its zero byte.
    const struct {
        std::string in, out;
    } cases[] = {
        {"+", "%2B"},
        {"/", "%2F"},
        {"=", "%3D"},
        {"~", "~"},
        {"aZ09-._", "aZ09-._"},
        {" &%", "%20%26%25"},
        {std::string("\x00\xff", 2), "%00%FF"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.out, analytics_sdk::UrlEncode(c.in)) << c.in;
}

TEST(RecordEncodingTest, GzipOutputInflatesBackToTheInput) {
    // Larger than one 32 KB output step even after compression.
    std::string text;
    // The largest product, 19999 * 7919, is about 158 million and fits an int; the scattered
    // remainders compress poorly.
    for (int i = 0; i < 20000; ++i) text += std::to_string(i * 7919 % 100003) + ",";
    std::string packed;
    ASSERT_TRUE(analytics_sdk::GzipCompress(text, packed));
    ASSERT_GT(packed.size(), 32768u);
    ASSERT_EQ("\x1f\x8b", packed.substr(0, 2));

    z_stream stream = {};
    // 31 is the largest window, 15 bits, plus 16, which makes zlib accept a gzip wrapper only.
    ASSERT_EQ(Z_OK, inflateInit2(&stream, 31));
    // The 16 spare bytes let output that is slightly too long show up in the comparison.
    std::string unpacked(text.size() + 16, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(&packed[0]);
    stream.avail_in = static_cast<uInt>(packed.size());
    stream.next_out = reinterpret_cast<Bytef*>(&unpacked[0]);
    stream.avail_out = static_cast<uInt>(unpacked.size());
    EXPECT_EQ(Z_STREAM_END, inflate(&stream, Z_FINISH));
    unpacked.resize(stream.total_out);
    inflateEnd(&stream);
    EXPECT_EQ(text, unpacked);

    std::string body;
    ASSERT_TRUE(analytics_sdk::EncodeRecords("[]", body));
    EXPECT_EQ(0u, body.find("data_list="));
    EXPECT_EQ(body.size() - 7, body.rfind("&gzip=1"));
    // "data_list=" has 10 characters and "&gzip=1" has 7, so this cuts out the value alone. Base64
    // may produce all three characters searched for, and in a form value they must be
    // percent-encoded.
    EXPECT_EQ(std::string::npos, body.substr(10, body.size() - 17).find_first_of("+/="));
}
