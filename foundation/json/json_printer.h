#pragma once
// JsonNode tree to text.
#include "foundation/json/json_node.h"

namespace jsondoc {

// The text of node and everything under it, compact or formatted (tabs and
// line feeds, indented as if node stood at the given depth). Returns malloc'd
// text for the caller to free(), or null when an allocation fails.
//
// Integers print signed only when their sign marker is -1: a value parsed from
// "4294967295" and one created as -1 hold the same low bits but print
// differently. Doubles print in fixed point with six decimals at any magnitude;
// infinities and NaN, which JSON cannot express, print as null.
char* JsonPrintValue(const JsonNode* node, int depth, bool formatted);

}  // namespace jsondoc
