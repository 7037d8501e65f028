#pragma once
// PNG bytes of an image held in memory, ready for a file.
#include <cstdint>
#include <string>

namespace windowkit {

// width x height pixels, 4 bytes each in the order red, green, blue, alpha,
// row by row from the top; empty when the size is not positive.
std::string EncodeRgbaPng(int width, int height, const uint8_t* rgba);

}  // namespace windowkit
