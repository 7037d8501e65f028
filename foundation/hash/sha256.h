#pragma once
// SHA-256 (FIPS 180-4). Used to sign DNS-over-HTTPS queries; inputs are short
// texts, so the whole message is padded in memory. Hexadecimal output is
// lower-case.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The 8 initial hash words and the 64 per-round constants.
extern const uint32_t kSha256InitialHash[8];
extern const uint32_t kSha256RoundConstants[64];

class Sha256 {
public:
    using Block = std::array<uint8_t, 64>;

    virtual ~Sha256() = default;

    // The 32-byte digest of input into *output. False (output untouched) for
    // an empty input or a null output.
    static bool Digest(const std::vector<uint8_t>& input, std::vector<uint8_t>* output);

    // The digest of the text's bytes as 64 lower-case hexadecimal characters;
    // empty for an empty text.
    static std::string HexDigest(const std::string& text);

    // Appends 0x80, zeros and the 64-bit big-endian bit length of the original
    // message so that the length becomes a multiple of 64.
    static void Pad(std::vector<uint8_t>& message);

    // Cuts a padded message into 64-byte blocks (replacing *blocks). False when
    // the length is not a multiple of 64 or blocks is null.
    static bool SplitBlocks(const std::vector<uint8_t>& padded, std::vector<Block>* blocks);

    // The 64-word message schedule of one block (big-endian loads).
    static void ExpandBlock(const Block& block, uint32_t schedule[64]);

    // The 64 rounds of one scheduled block over the 8 hash words.
    static void CompressBlock(const uint32_t schedule[64], uint32_t hash[8]);
};
