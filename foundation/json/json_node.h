#pragma once
// The JSON tree under CJsonDoc: one JsonNode per value, allocated zeroed on the
// C heap and freed with free(). Integers keep a 64-bit magnitude plus a sign
// marker; the marker, not the bits, decides whether the printer writes the
// value signed or unsigned (see json_printer.h).
#include <cstdint>

namespace jsondoc {

enum JsonNodeType {
    JSON_FALSE = 0,
    JSON_TRUE = 1,
    JSON_NULL = 2,
    JSON_INT = 3,
    JSON_DOUBLE = 4,
    JSON_STRING = 5,
    JSON_ARRAY = 6,
    JSON_OBJECT = 7,
};

// Set in JsonNode::type above the type byte: the node's child chain and string
// value belong to another tree and are not freed with it.
const int JSON_IS_REFERENCE = 0x100;

struct JsonNode {
    JsonNode* next;        // next sibling in the parent's child chain
    JsonNode* prev;        // previous sibling
    JsonNode* child;       // first child of an array or object
    int type;              // JsonNodeType in the low byte, plus JSON_IS_REFERENCE
    char* valueString;     // UTF-8 text of a string value, owned
    int64_t valueInt;      // integer value; doubles truncated, true holds 1
    double valueDouble;    // floating value; integers hold the same number
    int sign;              // -1 prints signed; anything else prints unsigned
    char* key;             // member name inside an object, owned
};

inline int JsonNodeTypeOf(const JsonNode* node) { return node->type & 0xFF; }

// Compares two texts ignoring ASCII case; a null text equals only a null text.
// Returns 0 when equal.
int JsonStrCaseCmp(const char* a, const char* b);

// The first member of the object whose key equals key ignoring ASCII case, or null.
JsonNode* JsonGetObjectItem(const JsonNode* object, const char* key);
int JsonGetArraySize(const JsonNode* array);

// Append item at the end of the child chain. JsonAddItemToObject first gives
// the item a copy of key as its member name. Both do nothing when a pointer is
// null or the copy of key cannot be made.
void JsonAddItemToArray(JsonNode* array, JsonNode* item);
void JsonAddItemToObject(JsonNode* object, const char* key, JsonNode* item);

// New nodes; null when the allocation fails.
JsonNode* JsonNewNode();
JsonNode* JsonCreateInt64(int64_t value);   // JSON_INT with sign marker -1
JsonNode* JsonCreateString(const char* text);
JsonNode* JsonCreateArray();
JsonNode* JsonCreateObject();

// Frees node and every node after it in its chain, with children, string
// values and keys (a reference node's children and string value stay).
void JsonDeleteNode(JsonNode* node);

}  // namespace jsondoc
