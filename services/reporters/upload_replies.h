#pragma once
// The `data` objects of kept upload replies, as the final requests of both
// reporters list them.
#include <string>
#include <vector>

#include "foundation/json/json_doc.h"

// Adds key as an array of the replies' `data` objects, in upload order; a reply
// without an object `data` adds nothing. False when the member cannot be added.
bool AddUploadedDataArray(jsondoc::CJsonDoc& body, const std::string& key, const std::vector<std::string>& replies);
