#pragma once
// Whole files in and out, for the fuzzer's inputs, side files and findings.
#include <cstddef>
#include <string>

namespace skinfuzz {

// False (bytes untouched) when the file cannot be read, is empty or larger than maxSize.
bool ReadFileBytes(const std::wstring& path, size_t maxSize, std::string& bytes);
// Replaces the file; false when it cannot be written whole.
bool WriteFileBytes(const std::wstring& path, const void* data, size_t size);

}  // namespace skinfuzz
