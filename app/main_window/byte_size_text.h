#pragma once
// A byte count as the space line shows it: "1.50 GB", "12.00 MB",
// "1.00 KB" or "1023 B".
#include <cstdint>
#include <string>

std::wstring FormatByteSize(uint64_t bytes);
