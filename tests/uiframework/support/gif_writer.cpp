/*
 * Builds small GIF files byte by byte in memory, so tests need no image files on disk.
 * SolidGifFrames makes simple frames; EncodeGif writes the header, palette, loop extension, frames
 * and trailer, and calls EncodePixels to turn a frame's indexes into length-prefixed LZW data. The
 * functions share no state.
 */
#include "tests/uiframework/support/gif_writer.h"

namespace skinuitest {

namespace {

// Low byte first, as GIF stores its words: 300 becomes 2C 01. Bits above the low 16 are dropped.
void PutWord(std::string& out, int value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

// LZW with 2-bit pixels at a fixed code width of 3 bits: a clear code before
// every two pixels keeps the decoder's table from growing past 7, so no
// compression is needed to stay valid.
std::string EncodePixels(const std::vector<uint8_t>& indexes) {
    const unsigned kClear = 4, kEnd = 5, kWidth = 3;
    std::string bytes;
    unsigned buffer = 0;
    unsigned bits = 0;
    auto put = [&](unsigned code) {
        // Codes are packed from the lowest bit up. Indexes 1, 2 give codes 4, 1, 2, 5 and so the
        // bytes 8C 0A, the second being the flushed remainder.
        buffer |= code << bits;
        bits += kWidth;
        while (bits >= 8) {
            bytes += static_cast<char>(buffer & 0xFF);
            buffer >>= 8;
            bits -= 8;
        }
    };
    for (size_t i = 0; i < indexes.size(); ++i) {
        if (i % 2 == 0) put(kClear);
        put(indexes[i] & 3u);
    }
    put(kEnd);
    if (bits > 0) bytes += static_cast<char>(buffer & 0xFF);
    std::string blocks;
    blocks += static_cast<char>(2);  // the minimum code size
    // A block's length is one byte, so data is cut at 255: 600 bytes become 255, 255 and 90. The
    // zero length after the loop ends the chain.
    for (size_t at = 0; at < bytes.size(); at += 255) {
        const size_t length = bytes.size() - at < 255 ? bytes.size() - at : 255;
        blocks += static_cast<char>(length);
        blocks.append(bytes, at, length);
    }
    blocks += static_cast<char>(0);
    return blocks;
}

}  // namespace

std::vector<GifFrame> SolidGifFrames(int width, int height, const std::vector<int>& delays) {
    std::vector<GifFrame> frames;
    for (size_t i = 0; i < delays.size(); ++i) {
        GifFrame frame;
        frame.indexes.assign(static_cast<size_t>(width) * height, static_cast<uint8_t>(i % 4));
        frame.delay = delays[i];
        frames.push_back(frame);
    }
    return frames;
}

std::string EncodeGif(int width, int height, const std::vector<uint32_t>& palette,
                      const std::vector<GifFrame>& frames) {
    std::string out = "GIF89a";
    PutWord(out, width);
    PutWord(out, height);
    out += static_cast<char>(0xF1);  // a global table of 4 colours
    out += static_cast<char>(0);
    out += static_cast<char>(0);
    for (size_t i = 0; i < 4; ++i) {
        // Missing palette entries become black and extra ones are ignored, because the header
        // promises exactly four.
        const uint32_t rgb = i < palette.size() ? palette[i] : 0;
        out += static_cast<char>((rgb >> 16) & 0xFF);
        out += static_cast<char>((rgb >> 8) & 0xFF);
        out += static_cast<char>(rgb & 0xFF);
    }
    // Loop for ever.
    out += std::string("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (const GifFrame& frame : frames) {
        if (frame.withControlBlock) {
            out += std::string("\x21\xF9\x04\x04", 4);  // disposal: leave in place
            PutWord(out, frame.delay);
            // The explicit length is needed: the literal starts with a zero byte, so without it
            // nothing would be appended.
            out += std::string("\x00\x00", 2);
        }
        out += static_cast<char>(0x2C);
        PutWord(out, 0);
        PutWord(out, 0);
        PutWord(out, width);
        PutWord(out, height);
        out += static_cast<char>(0);
        out += EncodePixels(frame.indexes);
    }
    out += static_cast<char>(0x3B);
    return out;
}

}  // namespace skinuitest
