#include "uiframework/core/render/jpeg_tables.h"

namespace SkinUI {

namespace {

const unsigned char kStartOfImage = 0xD8;
const unsigned char kEndOfImage = 0xD9;
const unsigned char kDefineHuffmanTables = 0xC4;
const unsigned char kProgressiveFrame = 0xC2;
const unsigned char kStartOfScan = 0xDA;
// A table holds at most this many codes (the symbols of one byte).
const size_t kMaxCodes = 256;

bool Refuse(std::string* reason, const char* why) {
    if (reason != nullptr) *reason = why;
    return false;
}

bool IsRestart(unsigned char marker) { return marker >= 0xD0 && marker <= 0xD7; }

// Just past the entropy-coded data that starts at at: the next marker's 0xFF.
size_t SkipScanData(const unsigned char* data, size_t size, size_t at) {
    for (; at + 1 < size; ++at) {
        if (data[at] == 0xFF && data[at + 1] != 0x00 && data[at + 1] != 0xFF && !IsRestart(data[at + 1])) return at;
    }
    return size;
}

}  // namespace

bool CheckJpegTables(const unsigned char* data, size_t size, std::string* reason) {
    // The decoder takes a file for a JPEG when its first marker, after any
    // fill bytes, is the start of an image.
    if (data == nullptr || size < 2 || data[0] != 0xFF) return true;
    size_t at = 1;
    while (at < size && data[at] == 0xFF) ++at;
    if (at >= size || data[at] != kStartOfImage) return true;
    ++at;
    // The decoder reads zeros past the end of the file, and so does this walk.
    auto byte = [data, size](size_t at) -> unsigned { return at < size ? data[at] : 0; };
    bool defined[2][4] = {};  // [class: 0 DC, 1 AC][table]
    bool progressive = false;
    while (at < size) {
        if (data[at] != 0xFF) {  // the decoder looks past bytes between segments for the next marker
            ++at;
            continue;
        }
        while (at < size && data[at] == 0xFF) ++at;  // fill bytes
        if (at >= size) break;
        const unsigned char marker = data[at++];
        if (marker == kEndOfImage) break;
        if (marker == kStartOfImage || marker == 0x01 || IsRestart(marker)) continue;
        const size_t length = (byte(at) << 8) | byte(at + 1);
        if (length < 2) break;
        const size_t segment = at + 2;
        const size_t segmentSize = length - 2;
        if (marker == kDefineHuffmanTables) {
            // Tables follow each other while the segment has bytes left; the
            // decoder reads a whole table then, past the segment's end too.
            size_t offset = 0;
            while (offset < segmentSize) {
                const unsigned tableClass = byte(segment + offset) >> 4;
                const unsigned table = byte(segment + offset) & 15;
                if (tableClass > 1 || table > 3) return Refuse(reason, "a JPEG Huffman table of no class or number");
                size_t codes = 0;
                for (size_t i = 1; i <= 16; ++i) codes += byte(segment + offset + i);
                if (codes > kMaxCodes) return Refuse(reason, "a JPEG Huffman table of more than 256 codes");
                defined[tableClass][table] = true;
                offset += 17 + codes;
            }
        } else if (marker == kProgressiveFrame) {
            progressive = true;
        } else if (marker == kStartOfScan && segmentSize >= 1) {
            const size_t components = byte(segment);
            const unsigned spectralStart = byte(segment + 1 + 2 * components);
            const unsigned approximationHigh = byte(segment + 3 + 2 * components) >> 4;
            for (size_t i = 0; i < components && i < 4; ++i) {
                const unsigned dc = byte(segment + 2 + 2 * i) >> 4;
                const unsigned ac = byte(segment + 2 + 2 * i) & 15;
                if (dc > 3 || ac > 3) return Refuse(reason, "a JPEG scan naming a Huffman table of no number");
                // A progressive scan decodes DC or AC coefficients, and
                // refines DC ones without a table.
                const bool needsDc = progressive ? spectralStart == 0 && approximationHigh == 0 : true;
                const bool needsAc = progressive ? spectralStart != 0 : true;
                if ((needsDc && !defined[0][dc]) || (needsAc && !defined[1][ac]))
                    return Refuse(reason, "a JPEG scan using a Huffman table it never defines");
            }
            at = SkipScanData(data, size, at + length);
            continue;
        }
        if (at + length >= size) break;
        at += length;
    }
    return true;
}

}  // namespace SkinUI
