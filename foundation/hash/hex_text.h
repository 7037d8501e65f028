#pragma once
// Lower-case hexadecimal text of digest bytes, two digits per byte.
#include <cstddef>
#include <cstdint>
#include <string>

std::string ToLowerHexText(const uint8_t* bytes, size_t length);
