/*
 * Converts between UTF-8 bytes and UTF-16 units in buffers supplied by the caller. Two functions
 * handle a single code point; the two buffer functions loop over them and add the surrogate pair
 * arithmetic. Broken input becomes "?" and conversion goes on, except that a sequence cut off by
 * the end of the bytes stops it. With a null output buffer the loops only count, so a caller can
 * measure first; no terminator is written or counted.
 */
#include "foundation/xml/utf8_buffer.h"

// Needs pos < length, as the lead byte is read unchecked. Every result but kUtf8Truncated moves
// pos forward, which keeps the caller's loop going.
int DecodeUtf8Char(const char* bytes, size_t length, size_t& pos)
{
    const unsigned char lead = static_cast<unsigned char>(bytes[pos]);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    size_t extra;
    unsigned int code;
    unsigned int minimum;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1; code = lead & 0x1F; minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2; code = lead & 0x0F; minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3; code = lead & 0x07; minimum = 0x10000;
    } else {
        ++pos;  // a stray continuation byte or a lead byte no encoding uses
        return kUtf8Malformed;
    }
    for (size_t i = 1; i <= extra; ++i) {
        // Leaves pos on the lead byte of the incomplete sequence.
        if (pos + i >= length)
            return kUtf8Truncated;
        const unsigned char next = static_cast<unsigned char>(bytes[pos + i]);
        if ((next & 0xC0) != 0x80) {
            // One "?" for the broken part; the byte that broke it starts over.
            pos += i;
            return kUtf8Malformed;
        }
        // Each continuation byte adds six bits: C3 A9 starts with 0x03 and becomes (0x03 << 6) |
        // 0x29 = 0xE9.
        code = (code << 6) | (next & 0x3F);
    }
    pos += extra + 1;
    // Rejects overlong forms, surrogates and values beyond Unicode. C0 80 decodes to 0, below its
    // minimum of 0x80. The whole sequence is already passed, so it counts as one error.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return kUtf8Malformed;
    return static_cast<int>(code);
}

// Returns the number of bytes stored, or 0 with out untouched when the value is a surrogate or
// above 0x10FFFF.
int EncodeUtf8Char(unsigned int codePoint, char out[4])
{
    if (codePoint < 0x80) {
        out[0] = static_cast<char>(codePoint);
        return 1;
    }
    if (codePoint < 0x800) {
        out[0] = static_cast<char>(0xC0 | (codePoint >> 6));
        out[1] = static_cast<char>(0x80 | (codePoint & 0x3F));
        return 2;
    }
    if (codePoint >= 0xD800 && codePoint <= 0xDFFF)
        return 0;
    if (codePoint < 0x10000) {
        // 0x20AC, for example, becomes E2 82 AC.
        out[0] = static_cast<char>(0xE0 | (codePoint >> 12));
        out[1] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (codePoint & 0x3F));
        return 3;
    }
    if (codePoint > 0x10FFFF)
        return 0;
    out[0] = static_cast<char>(0xF0 | (codePoint >> 18));
    out[1] = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (codePoint & 0x3F));
    return 4;
}

size_t Utf8BufferToWide(const char* bytes, size_t length, wchar_t* target, size_t targetSize)
{
    size_t written = 0;
    size_t pos = 0;
    // A NUL byte ends the text even when length goes further.
    while (pos < length && bytes[pos] != '\0') {
        const int code = DecodeUtf8Char(bytes, length, pos);
        if (code == kUtf8Truncated)
            break;
        wchar_t units[2];
        size_t count = 1;
        if (code == kUtf8Malformed) {
            units[0] = L'?';
        } else if (code >= 0x10000) {
            // 0x1F600 gives v = 0xF600 and the pair D83D DE00.
            const unsigned int v = static_cast<unsigned int>(code) - 0x10000;
            units[0] = static_cast<wchar_t>(0xD800 + (v >> 10));
            units[1] = static_cast<wchar_t>(0xDC00 + (v & 0x3FF));
            count = 2;
        } else {
            units[0] = static_cast<wchar_t>(code);
        }
        if (target) {
            // Stops before a character that does not fit whole, so a surrogate pair is never
            // split.
            if (written + count > targetSize)
                break;
            for (size_t i = 0; i < count; ++i)
                target[written + i] = units[i];
        }
        written += count;
    }
    return written;
}

size_t WideToUtf8Buffer(const wchar_t* text, size_t length, char* buffer, size_t bufferSize)
{
    size_t written = 0;
    for (size_t i = 0; i < length; ++i) {
        unsigned int code = static_cast<unsigned short>(text[i]);
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < length &&
            static_cast<unsigned short>(text[i + 1]) >= 0xDC00 && static_cast<unsigned short>(text[i + 1]) <= 0xDFFF) {
            // Reverses the split above: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
            // extra step of i passes the second unit.
            code = 0x10000 + ((code & 0x3FF) << 10) + (static_cast<unsigned short>(text[i + 1]) & 0x3FF);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = '?';  // an unpaired surrogate has no UTF-8 form
        }
        char sequence[4];
        // The count is at least 1 here, since surrogates are already replaced and a pair reaches
        // 0x10FFFF at most.
        const int count = EncodeUtf8Char(code, sequence);
        if (buffer) {
            // Only complete sequences are stored, so the output never ends inside a character.
            if (written + count > bufferSize)
                break;
            for (int k = 0; k < count; ++k)
                buffer[written + k] = sequence[k];
        }
        written += count;
    }
    return written;
}
