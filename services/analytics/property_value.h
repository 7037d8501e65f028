#pragma once
// One typed value of an analytics property, as the record's JSON text needs
// it. Values are plain data: copying a value copies it whole (a nested object
// is shared read-only between copies).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace analytics_sdk {
namespace utils {

class ObjectNode;

// A point in time: seconds since 1970 and the milliseconds within the second.
struct DateTime {
    int64_t seconds = 0;
    int milliseconds = 0;
};

class PropertyValue {
public:
    enum Type {
        kDouble = 0,
        kNumber = 1,
        kString = 2,
        kStringList = 3,
        kDateTime = 4,
        kBool = 5,
        kObject = 6,
    };

    static PropertyValue Double(double value);
    static PropertyValue Number(int64_t value);
    static PropertyValue String(const std::string& value);
    static PropertyValue StringList(const std::vector<std::string>& value);
    static PropertyValue Time(const DateTime& value);
    static PropertyValue Bool(bool value);
    static PropertyValue Object(const ObjectNode& value);

    Type type = kNumber;
    double doubleValue = 0;
    int64_t numberValue = 0;
    std::string stringValue;
    std::vector<std::string> listValue;
    DateTime timeValue;
    bool boolValue = false;
    std::shared_ptr<const ObjectNode> objectValue;

    // The value's JSON text (see ObjectNode::ToJson).
    std::string ToJson() const;
};

// A JSON string literal: the quote, the backslash and the controls 08, 09,
// 0A, 0C, 0D are escaped; every other byte is copied unchanged.
std::string QuoteJsonString(const std::string& text);

}  // namespace utils
}  // namespace analytics_sdk
