#include "foundation/json/json_parser.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace jsondoc {

thread_local const char* g_jsonErrorPos = nullptr;

namespace {

// Every function takes the position of its first byte and returns the position
// after what it consumed, or null after setting g_jsonErrorPos.
const char* JsonParseValue(JsonNode* item, const char* p, int depth);

const char* Fail(const char* at)
{
    g_jsonErrorPos = at;
    return nullptr;
}

// Bytes up to 0x20 are white space; the terminating NUL is not.
const char* SkipBlanks(const char* p)
{
    while (*p && static_cast<unsigned char>(*p) <= 0x20)
        ++p;
    return p;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads the four hexadecimal digits after "\u" at p, none of them at or past
// end. Returns the value, or -1 when the escape is short or malformed.
long ReadHex4(const char* p, const char* end)
{
    if (end - p < 6 || p[0] != '\\' || p[1] != 'u')
        return -1;
    long value = 0;
    for (int i = 2; i < 6; ++i) {
        int digit = HexValue(p[i]);
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

char* WriteUtf8(char* out, unsigned long codePoint)
{
    if (codePoint < 0x80) {
        *out++ = static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        *out++ = static_cast<char>(0xC0 | (codePoint >> 6));
        *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (codePoint >> 12));
        *out++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (codePoint >> 18));
        *out++ = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    return out;
}

// Decodes one \u escape (or surrogate pair) at p into out. Returns the position
// after what it consumed, or null when the escape is cut short or malformed.
const char* DecodeUnicodeEscape(const char* p, const char* end, char** out)
{
    long unit = ReadHex4(p, end);
    if (unit < 0)
        return nullptr;
    p += 6;
    if (unit == 0 || (unit >= 0xDC00 && unit <= 0xDFFF))
        return p;  // NUL and a lone low surrogate write nothing
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        long low = ReadHex4(p, end);
        if (low < 0xDC00 || low > 0xDFFF)
            return p;  // the high half alone writes nothing; what follows is read on its own
        unsigned long codePoint = 0x10000 + ((static_cast<unsigned long>(unit) & 0x3FF) << 10) +
                                  (static_cast<unsigned long>(low) & 0x3FF);
        *out = WriteUtf8(*out, codePoint);
        return p + 6;
    }
    *out = WriteUtf8(*out, static_cast<unsigned long>(unit));
    return p;
}

// A string ends at its closing quote or at the end of the text. The end is
// found first, so decoding never looks past it; no escape makes the text
// longer, so the input length bounds the output.
const char* JsonParseString(JsonNode* item, const char* p)
{
    if (*p != '"')
        return Fail(p);
    const char* begin = p + 1;
    const char* end = begin;
    while (*end && *end != '"') {
        if (*end == '\\') {
            if (!end[1])
                return Fail(end);  // the text ends inside an escape
            end += 2;
        } else {
            ++end;
        }
    }

    char* text = static_cast<char*>(malloc(static_cast<size_t>(end - begin) + 1));
    if (!text)
        return Fail(p);
    char* out = text;
    for (const char* in = begin; in < end;) {
        if (*in != '\\') {
            *out++ = *in++;
            continue;
        }
        switch (in[1]) {
        case 'b': *out++ = '\b'; in += 2; break;
        case 'f': *out++ = '\f'; in += 2; break;
        case 'n': *out++ = '\n'; in += 2; break;
        case 'r': *out++ = '\r'; in += 2; break;
        case 't': *out++ = '\t'; in += 2; break;
        case 'u': {
            const char* next = DecodeUnicodeEscape(in, end, &out);
            if (!next) {
                free(text);
                return Fail(in);
            }
            in = next;
            break;
        }
        default: *out++ = in[1]; in += 2; break;
        }
    }
    *out = 0;
    item->type = JSON_STRING;
    item->valueString = text;
    return *end == '"' ? end + 1 : end;
}

// Conversions that would be undefined for out-of-range values saturate.
int64_t TruncateToInt64(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 9223372036854775808.0)
        return INT64_MAX;
    if (value < -9223372036854775808.0)
        return INT64_MIN;
    return static_cast<int64_t>(value);
}

// n x 10^e, exact for the common short decimals (powers up to 1e22 are exact
// doubles, and dividing by one rounds correctly where multiplying by 0.1 would not).
double ScaleByPowerOfTen(double n, int64_t e)
{
    static const double kExact[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (n == 0 || e == 0)
        return n;
    if (e > 0)
        return e <= 22 ? n * kExact[e] : n * std::pow(10.0, static_cast<double>(e));
    return -e <= 22 ? n / kExact[-e] : n / std::pow(10.0, static_cast<double>(-e));
}

const char* JsonParseNumber(JsonNode* item, const char* p)
{
    int sign = 1;
    double n = 0;
    // Integer digits are also kept exactly, so 64-bit ids beyond 2^53 survive;
    // a magnitude beyond 64 bits saturates instead of overflowing.
    uint64_t magnitude = 0;
    bool tooLarge = false;
    int64_t scale = 0;
    int64_t exponent = 0;

    if (*p == '-') {
        sign = -1;
        ++p;
    }
    if (*p == '0')
        ++p;
    if (*p >= '1' && *p <= '9') {
        do {
            unsigned digit = static_cast<unsigned>(*p++ - '0');
            n = n * 10.0 + digit;
            if (magnitude > (UINT64_MAX - digit) / 10)
                tooLarge = true;
            else
                magnitude = magnitude * 10 + digit;
        } while (IsDigit(*p));
    }
    if (*p == '.' && IsDigit(p[1])) {
        ++p;
        do {
            n = n * 10.0 + (*p++ - '0');
            --scale;
        } while (IsDigit(*p));
    }
    if (*p == 'e' || *p == 'E') {
        ++p;
        int exponentSign = 1;
        if (*p == '+') {
            ++p;
        } else if (*p == '-') {
            exponentSign = -1;
            ++p;
        }
        for (; IsDigit(*p); ++p) {
            if (exponent < 1000000)  // far beyond any finite double already
                exponent = exponent * 10 + (*p - '0');
        }
        exponent *= exponentSign;
    }

    item->sign = sign;
    if (scale == 0 && exponent == 0) {
        item->type = JSON_INT;
        item->valueDouble = sign * n;
        if (sign > 0)
            item->valueInt = static_cast<int64_t>(tooLarge ? UINT64_MAX : magnitude);
        else if (tooLarge || magnitude > (static_cast<uint64_t>(1) << 63))
            item->valueInt = INT64_MIN;
        else
            item->valueInt = static_cast<int64_t>(0 - magnitude);
    } else {
        item->type = JSON_DOUBLE;
        item->valueDouble = sign * ScaleByPowerOfTen(n, scale + exponent);
        item->valueInt = TruncateToInt64(item->valueDouble);
    }
    return p;
}

const char* ParseArray(JsonNode* item, const char* p, int depth)
{
    if (depth >= kJsonMaxDepth)
        return Fail(p);
    item->type = JSON_ARRAY;
    p = SkipBlanks(p + 1);
    if (*p == ']')
        return p + 1;

    JsonNode* last = nullptr;
    for (;;) {
        JsonNode* child = JsonNewNode();
        if (!child)
            return Fail(p);
        if (last) {
            last->next = child;
            child->prev = last;
        } else {
            item->child = child;
        }
        last = child;
        p = JsonParseValue(child, SkipBlanks(p), depth + 1);
        if (!p)
            return nullptr;
        p = SkipBlanks(p);
        if (*p == ']')
            return p + 1;
        if (*p != ',')
            return Fail(p);
        ++p;
    }
}

const char* ParseObject(JsonNode* item, const char* p, int depth)
{
    if (depth >= kJsonMaxDepth)
        return Fail(p);
    item->type = JSON_OBJECT;
    p = SkipBlanks(p + 1);
    if (*p == '}')
        return p + 1;

    JsonNode* last = nullptr;
    for (;;) {
        JsonNode* child = JsonNewNode();
        if (!child)
            return Fail(p);
        if (last) {
            last->next = child;
            child->prev = last;
        } else {
            item->child = child;
        }
        last = child;
        p = JsonParseString(child, SkipBlanks(p));
        if (!p)
            return nullptr;
        child->key = child->valueString;
        child->valueString = nullptr;
        child->type = 0;
        p = SkipBlanks(p);
        if (*p != ':')
            return Fail(p);
        p = JsonParseValue(child, SkipBlanks(p + 1), depth + 1);
        if (!p)
            return nullptr;
        p = SkipBlanks(p);
        if (*p == '}')
            return p + 1;
        if (*p != ',')
            return Fail(p);
        ++p;
    }
}

const char* JsonParseValue(JsonNode* item, const char* p, int depth)
{
    if (strncmp(p, "null", 4) == 0) {
        item->type = JSON_NULL;
        return p + 4;
    }
    if (strncmp(p, "false", 5) == 0) {
        item->type = JSON_FALSE;
        return p + 5;
    }
    if (strncmp(p, "true", 4) == 0) {
        item->type = JSON_TRUE;
        item->valueInt = 1;
        return p + 4;
    }
    if (*p == '"')
        return JsonParseString(item, p);
    if (*p == '-' || IsDigit(*p))
        return JsonParseNumber(item, p);
    if (*p == '[')
        return ParseArray(item, p, depth);
    if (*p == '{')
        return ParseObject(item, p, depth);
    return Fail(p);
}

}  // namespace

JsonNode* JsonParse(const char* text)
{
    g_jsonErrorPos = nullptr;
    if (!text)
        return nullptr;
    JsonNode* root = JsonNewNode();
    if (!root)
        return nullptr;
    if (!JsonParseValue(root, SkipBlanks(text), 0)) {
        JsonDeleteNode(root);
        return nullptr;
    }
    return root;
}

}  // namespace jsondoc
