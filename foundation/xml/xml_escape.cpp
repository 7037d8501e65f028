#include "foundation/xml/xml_document.h"

#include <cstring>
#include <cwchar>

namespace {

struct NamedEntity {
    const wchar_t* text;  // without the "&"
    wchar_t character;
};

const NamedEntity kNamedEntities[] = {
    {L"lt;", L'<'}, {L"amp;", L'&'}, {L"gt;", L'>'}, {L"apos;", L'\''}, {L"quot;", L'"'},
};

// Longest digit run of a numeric reference, so "&#" plus the digits and the
// semicolon stay within a short window.
const size_t kMaxReferenceDigits = 6;

int HexValue(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

// Decodes "&#ddd;" or "&#xhh;" at text[0]; returns the characters consumed,
// 0 when it is not a valid reference.
size_t DecodeReference(const wchar_t* text, size_t length, std::wstring& out)
{
    size_t i = 2;  // past "&#"
    int base = 10;
    if (i < length && (text[i] == L'x' || text[i] == L'X')) {
        base = 16;
        ++i;
    }
    const size_t digitsStart = i;
    unsigned long code = 0;
    while (i < length && i - digitsStart < kMaxReferenceDigits) {
        const int digit = base == 16 ? HexValue(text[i]) : (text[i] >= L'0' && text[i] <= L'9' ? text[i] - L'0' : -1);
        if (digit < 0)
            break;
        code = code * base + digit;
        ++i;
    }
    if (i == digitsStart || i >= length || text[i] != L';')
        return 0;
    // NUL, surrogates and values beyond Unicode are no characters: leave the text as it is.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    if (code >= 0x10000) {
        code -= 0x10000;
        out += static_cast<wchar_t>(0xD800 + (code >> 10));
        out += static_cast<wchar_t>(0xDC00 + (code & 0x3FF));
    } else {
        out += static_cast<wchar_t>(code);
    }
    return i + 1;
}

}  // namespace

std::wstring CXmlDocument::EscapeText(const std::wstring& text)
{
    std::wstring escaped;
    escaped.reserve(text.size());
    for (wchar_t c : text) {
        switch (c) {
        case L'<': escaped += L"&lt;"; break;
        case L'&': escaped += L"&amp;"; break;
        case L'>': escaped += L"&gt;"; break;
        default: escaped += c; break;
        }
    }
    return escaped;
}

std::wstring CXmlDocument::UnescapeText(const wchar_t* text, size_t length)
{
    std::wstring plain;
    plain.reserve(length);
    size_t i = 0;
    while (i < length) {
        if (text[i] != L'&') {
            plain += text[i++];
            continue;
        }
        size_t used = 0;
        if (i + 1 < length && text[i + 1] == L'#') {
            used = DecodeReference(text + i, length - i, plain);
        } else {
            for (const NamedEntity& entity : kNamedEntities) {
                const size_t entityLength = std::wcslen(entity.text);
                if (length - i - 1 >= entityLength && std::wmemcmp(text + i + 1, entity.text, entityLength) == 0) {
                    plain += entity.character;
                    used = entityLength + 1;
                    break;
                }
            }
        }
        if (used) {
            i += used;
        } else {
            plain += text[i++];  // an ampersand that starts no entity stays
        }
    }
    return plain;
}
