/*
 * Checks address and host texts character by character with explicit ASCII ranges, so the locale
 * has no influence and bytes above 0x7f are refused.
 */
#include "foundation/http/address_text.h"

bool IsDottedIPv4(const std::string& text) {
    int parts = 0;
    size_t at = 0;
    while (parts < 4) {
        size_t digits = 0;
        int value = 0;
        // Reading stops after four digits: enough to detect a number that is too long, while value
        // stays at 9999 or less.
        while (at + digits < text.size() && text[at + digits] >= '0' && text[at + digits] <= '9' && digits < 4) {
            value = value * 10 + (text[at + digits] - '0');
            ++digits;
        }
        if (digits == 0 || digits > 3 || value > 255) return false;
        // A single "0" passes, "01" does not.
        if (digits > 1 && text[at] == '0') return false;
        at += digits;
        ++parts;
        if (parts < 4) {
            if (at >= text.size() || text[at] != '.') return false;
            ++at;
        }
    }
    // Rejects anything after the fourth number, such as "1.2.3.4.".
    return at == text.size();
}

bool IsPlainHostName(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text) {
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != '.' && c != '-' && c != '_') return false;
    }
    return true;
}
