#pragma once
// The SDK's checks on names and texts. A failed check prints one message
// ("The <label>...") to stderr; the caller refuses the operation.
#include <string>

namespace analytics_sdk {
namespace utils {

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(const std::string& text);

// A distinct id or original id: 1 to 255 bytes.
bool CheckIdText(const std::string& value, const char* label);

// An event name or property key: 1 to 100 bytes, a letter, "$" or "_" first,
// then letters, digits, "$" or "_".
bool CheckVariableName(const std::string& name, const char* label);

}  // namespace utils
}  // namespace analytics_sdk
