#pragma once
// MD5 (RFC 1321). Checks downloaded packages and builds identifiers. Digest
// texts are lower-case hexadecimal; callers that want upper case convert.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

struct Md5Context {
    uint64_t count = 0;                                       // bytes fed so far
    uint32_t state[4] = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};
    uint8_t buffer[64] = {};                                  // the unfinished block
};

// Feeds length bytes into the digest.
void Md5Update(Md5Context* context, const void* bytes, size_t length);
// Pads, writes the 16-byte digest and resets the context to its initial state,
// so that it holds nothing of the message and can start another one.
void Md5Final(uint8_t digest[16], Md5Context* context);
// The compression function over blockCount whole 64-byte blocks.
void Md5Transform(uint32_t state[4], const uint8_t* blocks, size_t blockCount);

// 32 lower-case hexadecimal characters.
std::string GetBufferMd5(const void* bytes, size_t length);
// The MD5 of the rest of an open file, read in 512-byte chunks; empty when the
// file is null or a read fails.
std::string GetStreamMd5(FILE* file);
// The MD5 of a file; empty when it cannot be opened or read.
std::string GetFileMd5(const std::wstring& path);
// The MD5 of a whole file read from its start through an open handle (one
// with read access); empty when a read fails. The file pointer is moved.
std::string GetHandleMd5(void* file);

// Whether an expected MD5 text (one digest or several, in any separator and
// case) holds the digest; an empty digest is never held.
bool Md5ListHolds(const std::string& list, const std::string& digest);
