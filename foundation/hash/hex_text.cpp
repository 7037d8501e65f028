/*
 * Turns digest bytes into hexadecimal text by filling a presized string, high four bits first.
 */
#include "foundation/hash/hex_text.h"

std::string ToLowerHexText(const uint8_t* bytes, size_t length) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text(length * 2, '0');
    for (size_t i = 0; i < length; ++i) {
        text[2 * i] = kDigits[bytes[i] >> 4];
        text[2 * i + 1] = kDigits[bytes[i] & 0x0f];
    }
    return text;
}
