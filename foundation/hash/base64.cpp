/*
 * Encodes bytes as Base64 text and decodes it again, working on groups of 3 bytes and 4 characters
 * held in one integer or in separate 6-bit values. The encoder reads the exported alphabet, while
 * the decoder uses a reverse table built from a private copy, so both alphabets must stay
 * identical.
 */
#include "foundation/hash/base64.h"

#include <array>
#include <cstdint>

#include "foundation/log/simple_log.h"
#include "foundation/system/text_convert.h"

namespace {

constexpr char kAlphabet[65] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Every byte's 6-bit value, -1 for bytes outside the alphabet.
constexpr std::array<int8_t, 256> MakeDecodeTable() {
    // Filling with -1 first matters because 0 is a real value, that of "A".
    std::array<int8_t, 256> table{};
    for (int i = 0; i < 256; ++i) table[i] = -1;
    for (int i = 0; i < 64; ++i) table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
    return table;
}

// A value outside the alphabet (-1) becomes 0x3f: its six bits all set.
inline uint32_t SixBits(char c) {
    // Built at compile time, so there is no initialization order or locking to care about. The
    // index is cast to uint8_t because a negative char would index before the table.
    static constexpr std::array<int8_t, 256> kDecode = MakeDecodeTable();
    return static_cast<uint32_t>(kDecode[static_cast<uint8_t>(c)]) & 0x3f;
}

}  // namespace

const char g_base64Alphabet[65] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64Encode(const std::string& bytes) {
    std::string text;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    text.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t group = (uint32_t(uint8_t(bytes[i])) << 16) | (uint32_t(uint8_t(bytes[i + 1])) << 8) |
                               uint32_t(uint8_t(bytes[i + 2]));
        text += g_base64Alphabet[(group >> 18) & 0x3f];
        text += g_base64Alphabet[(group >> 12) & 0x3f];
        text += g_base64Alphabet[(group >> 6) & 0x3f];
        text += g_base64Alphabet[group & 0x3f];
    }
    const size_t rest = bytes.size() - i;
    if (rest > 0) {
        // The missing bytes count as zero bits. The single byte 0x41 gives group 0x410000, whose
        // top two 6-bit values are both 16, hence "QQ==".
        uint32_t group = uint32_t(uint8_t(bytes[i])) << 16;
        if (rest == 2) group |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        text += g_base64Alphabet[(group >> 18) & 0x3f];
        text += g_base64Alphabet[(group >> 12) & 0x3f];
        text += (rest == 2) ? g_base64Alphabet[(group >> 6) & 0x3f] : '=';
        text += '=';
    }
    return text;
}

std::string Base64Decode(const std::string& text) {
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3 + 2);
    const size_t length = text.size();
    bool padded = false;
    // A group needs two characters to yield a byte, so the loop stops before a lone last one.
    for (size_t i = 0; i + 1 < length; i += 4) {
        // A short final group is read only as far as the text goes.
        const size_t available = (length - i < 4) ? (length - i) : 4;
        const uint32_t a = SixBits(text[i]);
        const uint32_t b = SixBits(text[i + 1]);
        // For "QUI=" the values are 16, 20 and 8: (16 << 2) | (20 >> 4) is 65, and the next byte
        // is (4 << 4) | (8 >> 2) = 66, giving "AB".
        bytes += static_cast<char>((a << 2) | (b >> 4));
        if (available < 3) break;
        if (text[i + 2] == '=') {
            padded = true;
            break;
        }
        const uint32_t c = SixBits(text[i + 2]);
        bytes += static_cast<char>(((b & 0x0f) << 4) | (c >> 2));
        if (available < 4) break;
        if (text[i + 3] == '=') {
            padded = true;
            break;
        }
        const uint32_t d = SixBits(text[i + 3]);
        bytes += static_cast<char>(((c & 0x03) << 6) | d);
    }
    // After padding the remaining text is ignored on purpose, so its length says nothing about a
    // lost character and no warning is written.
    if (!padded && length % 4 == 1 && g_simpleLog) {
        g_simpleLog->Write(LOG_WARN, "[WARN] Base64Decode, length=[%llu] leaves a lone last character, dropped.",
                           static_cast<unsigned long long>(length));
    }
    return bytes;
}

size_t Base64EncodeText(const std::wstring& text, std::wstring& out) {
    out = AnsiToUnicode(Base64Encode(UnicodeToAnsi(text)));
    return out.size();
}
