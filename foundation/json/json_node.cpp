/*
 * Builds, searches and frees the linked tree that holds a JSON document. Siblings form a chain
 * through next and prev, and a parent points only at the first of them, so lookup, counting and
 * appending all walk that chain from the start. Nodes start zeroed, which leaves a new one
 * unlinked and typed JSON_FALSE until a creator sets its type. Everything comes from malloc or
 * calloc, because JsonDeleteNode releases it with free().
 */
#include "foundation/json/json_node.h"

#include <cstdlib>
#include <cstring>

namespace jsondoc {

namespace {

// ASCII only: member names are compared the same way under every locale.
unsigned char LowerAscii(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

char* CopyText(const char* text)
{
    size_t length = strlen(text) + 1;
    char* copy = static_cast<char*>(malloc(length));
    if (copy)
        memcpy(copy, text, length);
    return copy;
}

JsonNode* NewNodeOfType(int type)
{
    JsonNode* node = JsonNewNode();
    if (node)
        node->type = type;
    return node;
}

}  // namespace

int JsonStrCaseCmp(const char* a, const char* b)
{
    if (!a)
        return b ? 1 : 0;
    if (!b)
        return 1;
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    // A shorter text stops the loop at its NUL, which differs from the other's byte, so neither
    // pointer runs past its end.
    for (; LowerAscii(*x) == LowerAscii(*y); ++x, ++y) {
        if (*x == 0)
            return 0;
    }
    return LowerAscii(*x) - LowerAscii(*y);
}

JsonNode* JsonGetObjectItem(const JsonNode* object, const char* key)
{
    if (!object)
        return nullptr;
    JsonNode* member = object->child;
    while (member && JsonStrCaseCmp(member->key, key) != 0)
        member = member->next;
    return member;
}

int JsonGetArraySize(const JsonNode* array)
{
    if (!array)
        return 0;
    int size = 0;
    for (const JsonNode* item = array->child; item; item = item->next)
        ++size;
    return size;
}

void JsonAddItemToArray(JsonNode* array, JsonNode* item)
{
    if (!array || !item)
        return;
    JsonNode* last = array->child;
    if (!last) {
        array->child = item;
        return;
    }
    while (last->next)
        last = last->next;
    last->next = item;
    item->prev = last;
}

void JsonAddItemToObject(JsonNode* object, const char* key, JsonNode* item)
{
    if (!object || !item || !key)
        return;
    char* copy = CopyText(key);
    if (!copy)
        return;
    // The copy is made before the old key is freed, so a failed allocation leaves item unchanged
    // and unlinked, still the caller's to free.
    free(item->key);
    item->key = copy;
    JsonAddItemToArray(object, item);
}

JsonNode* JsonNewNode()
{
    return static_cast<JsonNode*>(calloc(1, sizeof(JsonNode)));
}

JsonNode* JsonCreateInt64(int64_t value)
{
    JsonNode* node = NewNodeOfType(JSON_INT);
    if (node) {
        node->valueInt = value;
        // Beyond 2^53 the double may be rounded; valueInt stays exact.
        node->valueDouble = static_cast<double>(value);
        node->sign = -1;
    }
    return node;
}

JsonNode* JsonCreateString(const char* text)
{
    JsonNode* node = NewNodeOfType(JSON_STRING);
    if (!node)
        return nullptr;
    node->valueString = CopyText(text ? text : "");
    if (!node->valueString) {
        JsonDeleteNode(node);
        return nullptr;
    }
    return node;
}

JsonNode* JsonCreateArray()
{
    return NewNodeOfType(JSON_ARRAY);
}

JsonNode* JsonCreateObject()
{
    return NewNodeOfType(JSON_OBJECT);
}

void JsonDeleteNode(JsonNode* node)
{
    while (node) {
        // Siblings are freed in a loop and only children recurse, so stack use grows with nesting
        // depth, not chain length. next is read before its node is freed.
        JsonNode* next = node->next;
        bool borrowed = (node->type & JSON_IS_REFERENCE) != 0;
        if (!borrowed) {
            JsonDeleteNode(node->child);
            free(node->valueString);
        }
        free(node->key);
        free(node);
        node = next;
    }
}

}  // namespace jsondoc
