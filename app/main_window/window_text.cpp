/*
 * Builds the installer's display texts from stateless helpers; ProductFolderText relies on
 * WithBackslash, so each part it adds already follows a separator.
 */
#include "app/main_window/window_text.h"

#include <cstdarg>
#include <vector>

#include "uiframework/core/base/wide_format.h"

std::wstring FormatPattern(size_t maxChars, const std::wstring& pattern, ...)
{
    std::vector<wchar_t> buffer(maxChars + 1, L'\0');
    va_list args;
    va_start(args, pattern);
    const int length = SkinUI::FormatWideV(buffer.data(), buffer.size(), pattern.c_str(), args);
    va_end(args);
    if (length < 0) return pattern.substr(0, maxChars);
    // Reads up to the first null, so the unused rest of the buffer is dropped.
    return std::wstring(buffer.data());
}

std::wstring WithBackslash(const std::wstring& folder)
{
    return folder.empty() || folder.back() == L'\\' ? folder : folder + L"\\";
}

std::wstring TrimBlanks(const std::wstring& text)
{
    const size_t first = text.find_first_not_of(L" \t\r\n");
    if (first == std::wstring::npos) return std::wstring();
    // A non-blank character is certain here, so the last search cannot fail: "  ab " has first 2
    // and last 3, length 2.
    return text.substr(first, text.find_last_not_of(L" \t\r\n") - first + 1);
}

std::wstring ProductFolderText(const std::wstring& base, const std::wstring& brand, const std::wstring& productName)
{
    // "C:\Apps" with brand "B" and no name gives "C:\Apps\B\".
    std::wstring display = WithBackslash(base);
    if (!brand.empty()) display += brand + L"\\";
    if (!productName.empty()) display += productName + L"\\";
    return display;
}
