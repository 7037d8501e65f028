/*
 * Converts wide text to a code page, measuring with a first call and converting with a second,
 * into either a std::string or a C heap block.
 */
#include "uiframework/core/base/text_conversion.h"

#include <windows.h>

#include <cstdlib>

namespace SkinUI {

namespace {

std::string WideToCodePage(const wchar_t* text, UINT codePage) {
    if (!text || !*text) return std::string();
    int size = WideCharToMultiByte(codePage, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return std::string();
    std::string out(static_cast<size_t>(size), '\0');
    if (WideCharToMultiByte(codePage, 0, text, -1, &out[0], size, nullptr, nullptr) <= 0) return std::string();
    // The measured size counts the terminator because the length passed is -1: "abc" measures 4
    // and is cut to 3.
    out.resize(static_cast<size_t>(size) - 1);
    return out;
}

}  // namespace

char* UIWideToMultiByte(const wchar_t* text, unsigned codePage) {
    if (!text) return nullptr;
    int size = WideCharToMultiByte(codePage, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size < 0) size = 0;
    // The zeroed extra byte leaves an empty text when the conversion fails. The block comes from
    // calloc, so it must be released with free.
    char* block = static_cast<char*>(calloc(static_cast<size_t>(size) + 1, 1));
    if (!block) return nullptr;
    if (size > 0) WideCharToMultiByte(codePage, 0, text, -1, block, size, nullptr, nullptr);
    return block;
}

std::string WideToAnsi(const wchar_t* text) {
    return WideToCodePage(text, CP_ACP);
}

std::string WideToOem(const wchar_t* text) {
    return WideToCodePage(text, CP_OEMCP);
}

}  // namespace SkinUI
