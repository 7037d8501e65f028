#pragma once
// Animated GIF fixtures made by the tests: frames of palette indexes over a
// palette of up to four colours, each frame with its own delay (in
// hundredths of a second) or without a graphic control block at all.
#include <cstdint>
#include <string>
#include <vector>

namespace skinuitest {

struct GifFrame {
    std::vector<uint8_t> indexes;  // width x height, row by row, each 0 to 3
    int delay = 0;                 // hundredths of a second
    bool withControlBlock = true;  // false: no delay is recorded for the frame
};

// Frames of one colour each: frame i filled with palette index i % 4.
std::vector<GifFrame> SolidGifFrames(int width, int height, const std::vector<int>& delays);

// palette: up to four 0xRRGGBB colours.
std::string EncodeGif(int width, int height, const std::vector<uint32_t>& palette,
                      const std::vector<GifFrame>& frames);

}  // namespace skinuitest
