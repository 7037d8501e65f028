/*
 * Computes SHA-256 over a message held completely in memory. Digest runs the stages in a fixed
 * order: Pad extends a copy of the input, SplitBlocks cuts it up, and for every block ExpandBlock
 * fills the schedule that CompressBlock mixes into the running hash. The stages are static and
 * share nothing but their arguments and the constant tables.
 */
#include "foundation/hash/sha256.h"

#include <algorithm>

#include "foundation/hash/hex_text.h"

// The extern declarations in the header give these const arrays external linkage; without them
// they would be private to one source file.
const uint32_t kSha256InitialHash[8] = {
    0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19,
};

const uint32_t kSha256RoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

namespace {

inline uint32_t RotateRight(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

}  // namespace

void Sha256::Pad(std::vector<uint8_t>& message) {
    // The length must be taken before the marker byte is added, as it describes the original
    // message only.
    const uint64_t bitLength = uint64_t(message.size()) * 8;
    // A 3-byte message gets 0x80 and 52 zeros to reach 56, then 8 length bytes, 64 in all. A
    // 60-byte message has no room left for the length and grows to 128.
    message.push_back(0x80);
    while (message.size() % 64 != 56) message.push_back(0);
    // Most significant byte first, the opposite of MD5's length field.
    for (int i = 7; i >= 0; --i) message.push_back(uint8_t(bitLength >> (8 * i)));
}

bool Sha256::SplitBlocks(const std::vector<uint8_t>& padded, std::vector<Block>* blocks) {
    // An empty message passes this check and yields zero blocks.
    if (!blocks || padded.size() % 64 != 0) return false;
    blocks->assign(padded.size() / 64, Block());
    for (size_t b = 0; b < blocks->size(); ++b) {
        std::copy(padded.begin() + 64 * b, padded.begin() + 64 * (b + 1), (*blocks)[b].begin());
    }
    return true;
}

void Sha256::ExpandBlock(const Block& block, uint32_t schedule[64]) {
    for (int t = 0; t < 16; ++t) {
        schedule[t] = (uint32_t(block[4 * t]) << 24) | (uint32_t(block[4 * t + 1]) << 16) |
                      (uint32_t(block[4 * t + 2]) << 8) | uint32_t(block[4 * t + 3]);
    }
    // Each word depends on words up to 16 places back, the nearest being t - 2, so the schedule
    // has to be filled in ascending order.
    for (int t = 16; t < 64; ++t) {
        const uint32_t s0 = RotateRight(schedule[t - 15], 7) ^ RotateRight(schedule[t - 15], 18) ^ (schedule[t - 15] >> 3);
        const uint32_t s1 = RotateRight(schedule[t - 2], 17) ^ RotateRight(schedule[t - 2], 19) ^ (schedule[t - 2] >> 10);
        schedule[t] = schedule[t - 16] + s0 + schedule[t - 7] + s1;
    }
}

// Works on copies of the hash words and adds them back at the end, so hash must hold the initial
// values for the first block and the previous result for later ones.
void Sha256::CompressBlock(const uint32_t schedule[64], uint32_t hash[8]) {
    uint32_t a = hash[0], b = hash[1], c = hash[2], d = hash[3];
    uint32_t e = hash[4], f = hash[5], g = hash[6], h = hash[7];
    for (int t = 0; t < 64; ++t) {
        const uint32_t sum1 = RotateRight(e, 6) ^ RotateRight(e, 11) ^ RotateRight(e, 25);
        // Takes each bit from f where e has a 1 and from g where it has a 0.
        const uint32_t choose = (e & f) ^ (~e & g);
        const uint32_t t1 = h + sum1 + choose + kSha256RoundConstants[t] + schedule[t];
        const uint32_t sum0 = RotateRight(a, 2) ^ RotateRight(a, 13) ^ RotateRight(a, 22);
        // Each bit is the value that at least two of a, b and c share.
        const uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
        const uint32_t t2 = sum0 + majority;
        // The shift runs from h down to a so that each value is read before it is overwritten; e
        // in particular needs d before d takes over c.
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    hash[0] += a;
    hash[1] += b;
    hash[2] += c;
    hash[3] += d;
    hash[4] += e;
    hash[5] += f;
    hash[6] += g;
    hash[7] += h;
}

bool Sha256::Digest(const std::vector<uint8_t>& input, std::vector<uint8_t>* output) {
    if (input.empty() || !output) return false;
    // Padding works on a copy, and output is written only at the end, so input and output may be
    // the same vector.
    std::vector<uint8_t> padded(input);
    Pad(padded);
    std::vector<Block> blocks;
    if (!SplitBlocks(padded, &blocks)) return false;

    uint32_t hash[8];
    // The running hash starts from a local copy because the shared constants must survive for the
    // next message.
    std::copy(kSha256InitialHash, kSha256InitialHash + 8, hash);
    uint32_t schedule[64];
    for (const Block& block : blocks) {
        ExpandBlock(block, schedule);
        CompressBlock(schedule, hash);
    }
    output->resize(32);
    for (int i = 0; i < 8; ++i) {
        // Each word is written high byte first: j = 0 shifts by 24, j = 3 by 0.
        for (int j = 0; j < 4; ++j) (*output)[4 * i + j] = uint8_t(hash[i] >> (24 - 8 * j));
    }
    return true;
}

std::string Sha256::HexDigest(const std::string& text) {
    std::vector<uint8_t> digest;
    // The bytes are hashed as they stand, without any conversion of the text's encoding.
    if (!Digest(std::vector<uint8_t>(text.begin(), text.end()), &digest)) return std::string();
    return ToLowerHexText(digest.data(), digest.size());
}
