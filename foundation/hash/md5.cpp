/*
 * Computes MD5 digests of memory, C streams, named files and Windows handles. The sources all feed
 * an Md5Context through Md5Update, which passes full 64-byte blocks to Md5Transform and keeps the
 * remainder in the context; Md5Final pads, extracts the digest and resets the context. The file
 * readers return an empty string on a failed read rather than the digest of the part they got. A
 * context belongs to one message at a time and has no locking.
 */
#include "foundation/hash/md5.h"

#include <windows.h>

#include <cstring>
#include <vector>

#include "foundation/hash/hex_text.h"
#include "foundation/log/simple_log.h"
#include "foundation/system/string_util.h"
#include "foundation/system/text_convert.h"

namespace {

// n must lie between 1 and 31, since shifting a 32-bit value by 32 is undefined; kShifts stays
// within 4 to 23.
inline uint32_t RotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Assembling the word from single bytes works for unaligned input and does not depend on the
// machine's byte order.
inline uint32_t LoadLe32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Per-step shift amounts and sine-derived constants of RFC 1321, in step order.
const int kShifts[64] = {
    7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
    5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
    4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
    6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21,
};

const uint32_t kSines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// Closes the file on every way out.
struct FileCloser {
    // Owns the stream; a null pointer from a failed open is skipped on destruction.
    FILE* file;
    ~FileCloser() {
        if (file) fclose(file);
    }
};

}  // namespace

// Updates state in place, block after block, so each block starts from the result of the one
// before. The caller must supply 64 * blockCount readable bytes.
void Md5Transform(uint32_t state[4], const uint8_t* blocks, size_t blockCount) {
    for (size_t b = 0; b < blockCount; ++b) {
        const uint8_t* block = blocks + 64 * b;
        uint32_t m[16];
        for (int i = 0; i < 16; ++i) m[i] = LoadLe32(block + 4 * i);

        uint32_t a = state[0], bb = state[1], c = state[2], d = state[3];
        for (int i = 0; i < 64; ++i) {
            uint32_t f;
            int g;
            if (i < 16) {
                f = (bb & c) | (~bb & d);
                // g picks the message word for the step. Each group of 16 steps visits all 16
                // words once in its own order: the second starts with (5 * 16 + 1) & 15 = 1, then
                // 6, then 11.
                g = i;
            } else if (i < 32) {
                f = (d & bb) | (~d & c);
                g = (5 * i + 1) & 15;
            } else if (i < 48) {
                f = bb ^ c ^ d;
                g = (3 * i + 5) & 15;
            } else {
                f = c ^ (bb | ~d);
                g = (7 * i) & 15;
            }
            // next must be computed before the variables shift, because it needs the old values of
            // all four.
            const uint32_t next = bb + RotateLeft(a + f + kSines[i] + m[g], kShifts[i]);
            a = d;
            d = c;
            c = bb;
            bb = next;
        }
        // The block's result is added to the incoming state, not stored over it, which chains the
        // blocks together; overflow wraps modulo 2^32 as the algorithm requires.
        state[0] += a;
        state[1] += bb;
        state[2] += c;
        state[3] += d;
    }
}

void Md5Update(Md5Context* context, const void* bytes, size_t length) {
    if (!context || !bytes || length == 0) return;
    const uint8_t* input = static_cast<const uint8_t*>(bytes);
    // The low six bits of the byte count tell how full the buffer is, so no separate fill level is
    // stored. Read it before count grows.
    size_t used = size_t(context->count & 63);
    context->count += length;

    if (used > 0) {
        const size_t room = 64 - used;
        // With 60 bytes buffered and 10 arriving, room is 4: four bytes complete the block, and
        // the other six end up at the start of the buffer. Exactly room bytes complete the block
        // too and leave nothing behind.
        if (length < room) {
            memcpy(context->buffer + used, input, length);
            return;
        }
        memcpy(context->buffer + used, input, room);
        Md5Transform(context->state, context->buffer, 1);
        input += room;
        length -= room;
    }
    // Whole blocks are hashed straight from the input without passing through the buffer.
    const size_t whole = length / 64;
    if (whole > 0) {
        Md5Transform(context->state, input, whole);
        input += whole * 64;
        length -= whole * 64;
    }
    // Any earlier partial block has been consumed by now, so the remainder of under 64 bytes
    // belongs at offset 0.
    if (length > 0) memcpy(context->buffer, input, length);
}

void Md5Final(uint8_t digest[16], Md5Context* context) {
    // Taken before padding, because the Md5Update calls below raise count as well.
    const uint64_t bitCount = context->count * 8;
    // The first byte is the 0x80 marker and the rest are zeros. The longest padding is 64 bytes,
    // at used = 56, so 72 is enough.
    uint8_t tail[72] = {0x80};
    const size_t used = size_t(context->count & 63);
    // Pad so that 8 bytes remain in the last block for the bit count.
    const size_t padLength = (used < 56) ? (56 - used) : (120 - used);
    // For 3 buffered bytes the padding is 53 long; for 60 it is also 60, running into an extra
    // block since the bit count no longer fits.
    Md5Update(context, tail, padLength);
    // The padding has been consumed, so tail can be reused for the bit count, low byte first.
    // These 8 bytes complete the last block, which gets it hashed before state is read.
    for (int i = 0; i < 8; ++i) tail[i] = uint8_t(bitCount >> (8 * i));
    Md5Update(context, tail, 8);

    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) digest[4 * i + j] = uint8_t(context->state[i] >> (8 * j));
    }
    *context = Md5Context();
}

// Md5Update ignores null or empty input, so both give the digest of an empty message, not an empty
// string.
std::string GetBufferMd5(const void* bytes, size_t length) {
    Md5Context context;
    Md5Update(&context, bytes, length);
    uint8_t digest[16];
    Md5Final(digest, &context);
    return ToLowerHexText(digest, sizeof(digest));
}

std::string GetStreamMd5(FILE* file) {
    // The stream is read from its current position and stays open; closing it is the caller's job.
    if (!file) return std::string();
    Md5Context context;
    uint8_t chunk[512];
    size_t got;
    while ((got = fread(chunk, 1, sizeof(chunk), file)) > 0) Md5Update(&context, chunk, got);
    // A digest of half a file would pass for the digest of a different file.
    if (ferror(file)) {
        if (g_simpleLog) g_simpleLog->Write(LOG_ERROR, "[ERROR] GetStreamMd5, read failed after [%llu] bytes.",
                                            static_cast<unsigned long long>(context.count));
        return std::string();
    }
    uint8_t digest[16];
    Md5Final(digest, &context);
    return ToLowerHexText(digest, sizeof(digest));
}

std::string GetFileMd5(const std::wstring& path) {
    FileCloser file{_wfopen(path.c_str(), L"rb")};
    if (!file.file) {
        if (g_simpleLog) g_simpleLog->Write(LOG_ERROR, "[ERROR] GetFileMd5, open failed, path=[%s].",
                                            UnicodeToAnsi(path).c_str());
        return std::string();
    }
    return GetStreamMd5(file.file);
}

std::string GetHandleMd5(void* file) {
    LARGE_INTEGER start = {};
    // Moving to the start makes the result independent of earlier reads through the same handle.
    // The handle is not closed here.
    if (file == nullptr || file == INVALID_HANDLE_VALUE || !SetFilePointerEx(file, start, nullptr, FILE_BEGIN))
        return std::string();
    Md5Context context;
    // The 64 KB chunk lives on the heap to keep it off the stack.
    std::vector<uint8_t> chunk(65536);
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr)) {
            if (g_simpleLog) g_simpleLog->Write(LOG_ERROR, "[ERROR] GetHandleMd5, read failed after [%llu] bytes, err=[%lu].",
                                                static_cast<unsigned long long>(context.count), GetLastError());
            return std::string();
        }
        // A successful read of zero bytes marks the end of the file.
        if (got == 0) break;
        Md5Update(&context, chunk.data(), got);
    }
    uint8_t digest[16];
    Md5Final(digest, &context);
    return ToLowerHexText(digest, sizeof(digest));
}

bool Md5ListHolds(const std::string& list, const std::string& digest) {
    // The list is searched as plain text, so separators need no parsing; raising both sides to
    // upper case makes the match ignore case.
    return !digest.empty() && ToUpperText(list).find(ToUpperText(digest)) != std::string::npos;
}
