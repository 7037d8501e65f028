/*
 * Converts in two passes, the first measuring the bytes and the second filling them. The explicit
 * length leaves out the terminator; a failed measurement gives an empty string.
 */
#include "tools/fake_installer/utf8_text.h"

#include <windows.h>

std::string ToUtf8(const std::wstring& text) {
    if (text.empty()) return std::string();
    int count = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                    nullptr, nullptr);
    if (count <= 0) return std::string();
    std::string narrow(static_cast<size_t>(count), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &narrow[0], count, nullptr,
                        nullptr);
    return narrow;
}
