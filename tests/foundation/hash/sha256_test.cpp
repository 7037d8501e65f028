/*
 * Checks the SHA-256 class from its hex digest down to the padding and block-splitting steps
 * beneath it. Known vectors go through HexDigest, Digest is checked for its raw 32 bytes, and Pad
 * is examined alone so that a wrong length field shows up directly. Empty input is refused here,
 * not hashed.
 */
#include "foundation/hash/sha256.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Bytes 7, 38, 69 and so on, repeating only after 256 positions, so neighbouring 64-byte blocks
// differ and a skipped or swapped block changes the digest.
std::string Sha256Pattern(size_t length) {
    std::string bytes(length, '\0');
    for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>((i * 31 + 7) & 0xff);
    return bytes;
}

struct Sha256Case {
    std::string input;
    const char* sha256;
};

// The FIPS 180-4 examples, then lengths around the padding boundaries,
// checked with sha256sum.
const Sha256Case kSha256Cases[] = {
    {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
     "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
    {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    {Sha256Pattern(55), "8aa994584139d128848eeebc4e815639ba5ab6e6e39574195a63ac4f14f7c43b"},
    {Sha256Pattern(56), "ad574708f75c044c9b85de64cb568ee7711ff4f36448c6242f053ba8f6cc2b63"},
    {Sha256Pattern(63), "280ed3e8ff1df845b2e7dfe6ac6cee817bef20e783cc65abc41b818b4d2fe076"},
    {Sha256Pattern(64), "c6ab9724ade5b6a7a1edfffb12f3aa9181351355af8fd08c919952ad211339dd"},
    {Sha256Pattern(65), "788367c73c7ddf4c53f65e68cc0d943e6227ab55b0e78ba63ace822b1c6301c0"},
    {Sha256Pattern(120), "1f80156a804cb7862ad113e8200e9d74499723e7c7854d5f48776d3148e09656"},
};

TEST(Sha256Test, HexDigestsMatchKnownVectors) {
    for (const Sha256Case& c : kSha256Cases) {
        EXPECT_EQ(c.sha256, Sha256::HexDigest(c.input)) << "length " << c.input.size();
    }
}

TEST(Sha256Test, DigestGivesTheRawBytes) {
    std::vector<uint8_t> digest;
    ASSERT_TRUE(Sha256::Digest({'a', 'b', 'c'}, &digest));
    ASSERT_EQ(32u, digest.size());
    // First and last byte of the "abc" digest in the table above.
    EXPECT_EQ(0xba, digest[0]);
    EXPECT_EQ(0xad, digest[31]);
}

TEST(Sha256Test, RejectsEmptyInputAndNullOutput) {
    EXPECT_EQ("", Sha256::HexDigest(""));
    std::vector<uint8_t> digest = {1, 2, 3};
    EXPECT_FALSE(Sha256::Digest({}, &digest));
    // A refused call must not clear or resize what the caller's vector already held.
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3}), digest);
    EXPECT_FALSE(Sha256::Digest({'a'}, nullptr));

    std::vector<Sha256::Block> blocks;
    // Blocks are 64 bytes, so 65 cannot be split. 64 can, which leaves the null output as the only
    // reason for the second call to fail.
    EXPECT_FALSE(Sha256::SplitBlocks(std::vector<uint8_t>(65), &blocks));
    EXPECT_FALSE(Sha256::SplitBlocks(std::vector<uint8_t>(64), nullptr));
}

TEST(Sha256Test, PaddingEndsWithTheBigEndianBitLength) {
    // 56 is the shortest length that needs a second block: the 0x80 byte and the 8-byte length
    // bring it to 65, so padding goes on to 128. The length then fills bytes 120 to 127.
    std::vector<uint8_t> message(56, 'x');
    Sha256::Pad(message);
    ASSERT_EQ(128u, message.size());
    EXPECT_EQ(0x80, message[56]);
    EXPECT_EQ(0x00, message[125]);
    EXPECT_EQ(0x01, message[126]);  // 448 bits = 0x01c0
    EXPECT_EQ(0xc0, message[127]);
}

}  // namespace
