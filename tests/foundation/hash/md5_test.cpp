/*
 * Checks the MD5 functions against known digests at three levels: a whole buffer, a context fed in
 * pieces, and a stream or file read from a scratch folder. Pattern supplies the same bytes to the
 * vector table, the piecewise test and the stream test, so a digest from one can serve as the
 * expected value in another. The file tests also fix that unreadable input gives an empty text and
 * that a large file is hashed without being held in memory.
 */
#include "foundation/hash/md5.h"

#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/test_paths.h"

namespace {

// Bytes whose pattern does not repeat at block boundaries.
std::string Pattern(size_t length) {
    // 31 is odd, so the low byte of i * 31 + 7 repeats only after 256 positions and the four
    // 64-byte blocks of a period all differ. The bytes begin 7, 38, 69.
    std::string bytes(length, '\0');
    for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>((i * 31 + 7) & 0xff);
    return bytes;
}

struct DigestCase {
    std::string input;
    const char* md5;
};

// The RFC 1321 test suite, then lengths around the padding boundaries (55 fits
// the length in one block, 56 needs a second one), checked with md5sum.
const DigestCase kDigestCases[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
    {Pattern(55), "c9e512626618c9980ef21a96597af94c"},
    {Pattern(56), "ecde7caa08e9f5657c863df107cac60a"},
    {Pattern(57), "b17b1a018dd6a4d1edda8aca15f17846"},
    {Pattern(63), "2f0301069e1c40af7f6c8f843b1b13f2"},
    {Pattern(64), "b6bf87c24b1bc334e2541387a92b981b"},
    {Pattern(65), "f168246f08b6134d66bd2a10343fa9f1"},
    {Pattern(119), "d5dc3d8264de3aa24dee105910ee27fe"},
    {Pattern(120), "bcc139b3848923904860d1eefd6e5923"},
    {Pattern(1000), "2b1e78d5765de9e10495a01412a1cf22"},
};

TEST(Md5Test, BufferDigestsMatchKnownVectors) {
    for (const DigestCase& c : kDigestCases) {
        EXPECT_EQ(c.md5, GetBufferMd5(c.input.data(), c.input.size())) << "length " << c.input.size();
    }
}

// Feeding in pieces that straddle block boundaries gives the one-shot digest,
// and a finished context starts the next message afresh.
TEST(Md5Test, PiecewiseUpdatesAndContextReuse) {
    const std::string message = Pattern(1000);
    // The first two pieces leave 63 bytes pending and the next byte completes a block. 64 is then
    // a whole block on a boundary, 65 leaves one byte over, and 0 must change nothing.
    const size_t pieces[] = {1, 62, 1, 64, 65, 7, 128, 200, 0, 472};
    Md5Context context;
    size_t offset = 0;
    for (size_t piece : pieces) {
        Md5Update(&context, message.data() + offset, piece);
        offset += piece;
    }
    // Guards the list of pieces: were its sum not 1000, the digest below would belong to another
    // message.
    ASSERT_EQ(message.size(), offset);
    uint8_t digest[16];
    Md5Final(digest, &context);
    // First and last byte of the digest listed above for Pattern(1000).
    EXPECT_EQ(0x2b, digest[0]);
    EXPECT_EQ(0x22, digest[15]);

    // No call resets the context in between, so Md5Final itself must leave it ready for a new
    // message.
    Md5Update(&context, "abc", 3);
    Md5Final(digest, &context);
    EXPECT_EQ(0x90, digest[0]);
    EXPECT_EQ(0x72, digest[15]);
}

TEST(Md5Test, StreamDigestCoversTheRestOfTheFile) {
    testsupport::ScratchDir dir;
    const std::wstring path = dir.File(L"part.bin");
    const std::string bytes = Pattern(1500);
    ASSERT_TRUE(testsupport::WriteFileBytes(path, bytes));

    FILE* file = _wfopen(path.c_str(), L"rb");
    ASSERT_NE(nullptr, file);
    ASSERT_EQ(0, fseek(file, 700, SEEK_SET));
    // Hashing starts at the stream's current position, so only the last 800 of the 1500 bytes
    // count.
    EXPECT_EQ(GetBufferMd5(bytes.data() + 700, bytes.size() - 700), GetStreamMd5(file));
    fclose(file);

    EXPECT_EQ("", GetStreamMd5(nullptr));
}

TEST(Md5Test, MissingFileOrFolderGivesEmptyText) {
    testsupport::ScratchDir dir;
    EXPECT_EQ("", GetFileMd5(dir.File(L"absent.bin")));
    // The scratch folder itself: a path that exists but is not a file.
    EXPECT_EQ("", GetFileMd5(dir.Path()));
    EXPECT_EQ("", GetFileMd5(L""));
}

// Fills a 200 MiB + 333 byte file from a fixed generator; md5sum of the same
// stream on Linux gave the expected digest. The process's peak working set
// must not grow by anything near the file's size.
TEST(Md5Test, LargeFileIsStreamed) {
    // The extra 333 bytes make the file end inside a 64-byte block, 13 bytes past a boundary (333
    // = 5 * 64 + 13).
    const uint64_t total = 200ull * 1024 * 1024 + 333;
    testsupport::ScratchDir dir;
    const std::wstring path = dir.File(L"large.bin");
    {
        FILE* file = _wfopen(path.c_str(), L"wb");
        ASSERT_NE(nullptr, file);
        std::string chunk(1 << 20, '\0');
        uint64_t state = 0x1234567887654321ull;
        uint64_t written = 0;
        while (written < total) {
            size_t n = 0;
            while (n < chunk.size() && written + n < total) {
                state = state * 6364136223846793005ull + 1442695040888963407ull;
                const uint64_t word = state >> 16;
                // Eight bytes per word, low byte first; the expected digest depends on this order
                // and on the starting state. The chunk size is a multiple of 8, so a word never
                // runs past its end, and the file's last word gives only 5 bytes (333 = 41 * 8 +
                // 5).
                for (int k = 0; k < 8 && written + n < total; ++k) chunk[n++] = static_cast<char>(word >> (8 * k));
            }
            ASSERT_EQ(n, fwrite(chunk.data(), 1, n, file));
            written += n;
        }
        // Closing writes out what is still buffered, so it must succeed before the file is hashed.
        ASSERT_EQ(0, fclose(file));
    }

    PROCESS_MEMORY_COUNTERS before = {};
    ASSERT_TRUE(GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof(before)));
    EXPECT_EQ("5e838e4135dccb7976cd1fe155e542e3", GetFileMd5(path));
    PROCESS_MEMORY_COUNTERS after = {};
    ASSERT_TRUE(GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof(after)));
    EXPECT_LT(after.PeakWorkingSetSize, before.PeakWorkingSetSize + 32u * 1024 * 1024);
}

}  // namespace
