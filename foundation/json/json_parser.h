#pragma once
// Text to JsonNode tree. Replies come from the network, so the parser never
// reads past the terminating NUL and refuses nesting deeper than
// kJsonMaxDepth instead of running out of stack.
#include "foundation/json/json_node.h"

namespace jsondoc {

// Arrays and objects nested deeper than this fail at the bracket or brace that
// opens the level too many.
constexpr int kJsonMaxDepth = 512;

// Where the last failed JsonParse of this thread stopped; null after a success
// or when an allocation failed. Per thread, so two threads parsing at once
// never report each other's position.
extern thread_local const char* g_jsonErrorPos;

// Skips leading bytes up to 0x20, parses one value and ignores any text after
// it. Returns the new tree (free with JsonDeleteNode), or null on failure.
JsonNode* JsonParse(const char* text);

}  // namespace jsondoc
