/*
 * Writes a byte count in the largest of GB, MB and KB that it reaches, in steps of 1024, or as
 * plain bytes.
 */
#include "app/main_window/byte_size_text.h"

#include <cwchar>

std::wstring FormatByteSize(uint64_t bytes)
{
    wchar_t text[64] = {};
    const double value = static_cast<double>(bytes);
    // 1610612736 gives "1.50 GB". The unit is chosen before rounding, so 1048575 shows as "1024.00
    // KB".
    if (bytes >= (1ULL << 30)) {
        swprintf(text, 64, L"%.2f GB", value / (1ULL << 30));
    } else if (bytes >= (1ULL << 20)) {
        swprintf(text, 64, L"%.2f MB", value / (1ULL << 20));
    } else if (bytes >= 1024) {
        swprintf(text, 64, L"%.2f KB", value / 1024);
    } else {
        swprintf(text, 64, L"%llu B", static_cast<unsigned long long>(bytes));
    }
    return text;
}
