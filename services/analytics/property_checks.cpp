/*
 * Decides whether texts, ids and names may enter a record, looking only at their bytes and keeping
 * no state. The id and name checks print their own message with the caller's label, while
 * IsValidUtf8 stays silent and leaves the message to its caller. A name that passes holds no quote
 * or backslash, which lets ObjectNode::ToJson write keys unescaped.
 */
#include "services/analytics/property_checks.h"

#include <cstdio>

namespace analytics_sdk {
namespace utils {

static bool InRange(unsigned char c, unsigned char low, unsigned char high) {
    return c >= low && c <= high;
}

bool IsValidUtf8(const std::string& text) {
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        // The lead byte fixes how many bytes follow and narrows the range of the second one. E0
        // needs A0 or more and F0 needs 90 or more, else a shorter form would exist; F4 stops at
        // 8F, which is U+10FFFF.
        size_t trailing = 0;
        unsigned char low = 0x80, high = 0xBF;  // range of the second byte
        if (InRange(c, 0xC2, 0xDF)) {
            trailing = 1;
        } else if (c == 0xE0) {
            trailing = 2, low = 0xA0;
        } else if (InRange(c, 0xE1, 0xEC) || c == 0xEE || c == 0xEF) {
            trailing = 2;
        } else if (c == 0xED) {
            trailing = 2, high = 0x9F;  // D800-DFFF are surrogates
        } else if (c == 0xF0) {
            trailing = 3, low = 0x90;
        } else if (InRange(c, 0xF1, 0xF3)) {
            trailing = 3;
        } else if (c == 0xF4) {
            trailing = 3, high = 0x8F;
        } else {
            // Stray continuation bytes 80-BF, the overlong leads C0 and C1, and F5-FF end here.
            return false;
        }
        // Must come before the reads below. With E2 82 at the end of the text, one byte is left
        // where two are needed, so the text is refused.
        if (n - i - 1 < trailing) {
            return false;
        }
        if (!InRange(static_cast<unsigned char>(text[i + 1]), low, high)) {
            return false;
        }
        for (size_t k = 2; k <= trailing; ++k) {
            if (!InRange(static_cast<unsigned char>(text[i + k]), 0x80, 0xBF)) {
                return false;
            }
        }
        i += trailing + 1;
    }
    return true;
}

bool CheckIdText(const std::string& value, const char* label) {
    if (value.empty()) {
        fprintf(stderr, "The %s is empty.\n", label);
        return false;
    }
    if (value.size() >= 256) {
        fprintf(stderr, "The %s is too long, max length is 255.\n", label);
        return false;
    }
    return true;
}

// Plain comparisons keep the answer independent of the locale, and bytes from 0x80 up fail whether
// char is signed or not.
static bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool CheckVariableName(const std::string& name, const char* label) {
    if (name.empty() || name.size() > 100) {
        fprintf(stderr, "The %s is empty or too long, max length is 100\n", label);
        return false;
    }
    // The length test above guarantees that name[0] exists.
    bool valid = IsAsciiLetter(name[0]) || name[0] == '$' || name[0] == '_';
    for (size_t i = 1; valid && i < name.size(); ++i) {
        const char c = name[i];
        valid = IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '$' || c == '_';
    }
    if (!valid) {
        fprintf(stderr, "The %s need to be a valid variable name.\n", label);
        return false;
    }
    return true;
}

}  // namespace utils
}  // namespace analytics_sdk
