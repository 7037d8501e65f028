/*
 * Turns a JsonNode tree into text by appending every piece to one growing string. PrintValue picks
 * the printer for a node's type, and the array and object printers call it back for each child
 * with a depth one greater. Depth affects only the tabs of formatted objects. JsonPrintValue
 * starts the walk and copies the finished string into a malloc'd block, so no partial text reaches
 * the caller.
 */
#include "foundation/json/json_printer.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace jsondoc {

namespace {

void PrintValue(const JsonNode* node, int depth, bool formatted, std::string& out);

void PrintInt(const JsonNode* node, std::string& out)
{
    // The longest results, "-9223372036854775808" and "18446744073709551615", take 20 characters
    // plus the NUL.
    char buffer[24];
    int64_t value = node->valueInt;
    uint64_t bits = static_cast<uint64_t>(value);
    // With all 64 bits set, marker -1 prints "-1" and any other marker prints
    // "18446744073709551615".
    if (node->sign == -1) {
        if (value >= INT_MIN && value <= INT_MAX)
            snprintf(buffer, sizeof(buffer), "%d", static_cast<int>(value));
        else
            snprintf(buffer, sizeof(buffer), "%lld", static_cast<long long>(value));
    } else {
        if ((bits >> 32) == 0)
            snprintf(buffer, sizeof(buffer), "%u", static_cast<unsigned>(bits));
        else
            snprintf(buffer, sizeof(buffer), "%llu", static_cast<unsigned long long>(bits));
    }
    out += buffer;
}

// Fixed point needs about 310 digits for the largest doubles, so the text is
// measured first rather than written into a fixed buffer.
void PrintDouble(double value, std::string& out)
{
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    int length = snprintf(nullptr, 0, "%f", value);
    if (length <= 0)
        return;
    size_t start = out.size();
    // The extra byte is room for the NUL that snprintf writes; the second resize drops it. For 1.5
    // the length is 8 ("1.500000"), so the string grows by 9 and then shrinks by 1.
    out.resize(start + static_cast<size_t>(length) + 1);
    snprintf(&out[start], static_cast<size_t>(length) + 1, "%f", value);
    out.resize(start + static_cast<size_t>(length));
}

// A null text prints as nothing at all, not even quotes.
void JsonPrintString(const char* text, std::string& out)
{
    if (!text)
        return;
    out += '"';
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        switch (*p) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (*p < 0x20) {
                char escape[8];
                snprintf(escape, sizeof(escape), "\\u%04x", *p);
                out += escape;
            } else {
                out += static_cast<char>(*p);
            }
            break;
        }
    }
    out += '"';
}

// Formatted arrays stay on one line, but depth still grows so that objects inside them indent
// correctly.
void PrintArray(const JsonNode* node, int depth, bool formatted, std::string& out)
{
    out += '[';
    for (const JsonNode* item = node->child; item; item = item->next) {
        PrintValue(item, depth + 1, formatted, out);
        if (item->next)
            out += formatted ? ", " : ",";
    }
    out += ']';
}

void PrintObject(const JsonNode* node, int depth, bool formatted, std::string& out)
{
    if (!formatted) {
        out += '{';
        for (const JsonNode* member = node->child; member; member = member->next) {
            JsonPrintString(member->key, out);
            out += ':';
            PrintValue(member, depth + 1, false, out);
            if (member->next)
                out += ',';
        }
        out += '}';
        return;
    }
    // At depth 0 a member "a" holding 1 gives a brace, a line feed, one tab, "a", a colon, a tab,
    // 1, a line feed and the closing brace. An empty object still spans two lines.
    out += "{\n";
    for (const JsonNode* member = node->child; member; member = member->next) {
        out.append(static_cast<size_t>(depth) + 1, '\t');
        JsonPrintString(member->key, out);
        out += ":\t";
        PrintValue(member, depth + 1, true, out);
        if (member->next)
            out += ',';
        out += '\n';
    }
    out.append(static_cast<size_t>(depth), '\t');
    out += '}';
}

void PrintValue(const JsonNode* node, int depth, bool formatted, std::string& out)
{
    // Masking off the reference flag makes a borrowing node print like an ordinary one. An unknown
    // type adds nothing.
    switch (JsonNodeTypeOf(node)) {
    case JSON_FALSE: out += "false"; break;
    case JSON_TRUE: out += "true"; break;
    case JSON_NULL: out += "null"; break;
    case JSON_INT: PrintInt(node, out); break;
    case JSON_DOUBLE: PrintDouble(node->valueDouble, out); break;
    case JSON_STRING: JsonPrintString(node->valueString, out); break;
    case JSON_ARRAY: PrintArray(node, depth, formatted, out); break;
    case JSON_OBJECT: PrintObject(node, depth, formatted, out); break;
    default: break;
    }
}

}  // namespace

char* JsonPrintValue(const JsonNode* node, int depth, bool formatted)
{
    if (!node)
        return nullptr;
    try {
        std::string text;
        // A negative depth would become a huge tab count when cast to size_t, so it is raised to
        // 0.
        PrintValue(node, depth < 0 ? 0 : depth, formatted, text);
        char* result = static_cast<char*>(malloc(text.size() + 1));
        if (result)
            memcpy(result, text.c_str(), text.size() + 1);
        return result;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace jsondoc
