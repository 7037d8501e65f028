/*
 * Copies the clipboard's text out between one open and close, then tests the keyword on that copy.
 */
#include "installer/clipboard_param.h"

#include <windows.h>

#include <cstring>

std::string GetClipboardParam(const std::string& keyword)
{
    if (keyword.empty()) return std::string();
    if (!OpenClipboard(nullptr)) return std::string();
    std::string text;
    HANDLE data = GetClipboardData(CF_TEXT);
    if (data) {
        const char* locked = static_cast<const char*>(GlobalLock(data));
        if (locked) {
            // Another program put the data there: never read past its block.
            const size_t size = GlobalSize(data);
            text.assign(locked, strnlen(locked, size));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    // A text shorter than the keyword, or the empty one left by a failed read, compares unequal,
    // so it gives "" too.
    if (text.compare(0, keyword.size(), keyword) != 0) return std::string();
    return text;
}
