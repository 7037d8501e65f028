/*
 * Creates tagged values and writes them as JSON. Each factory sets the type and the one field that
 * belongs to it, leaving the other fields at their defaults; ToJson picks the field by that type,
 * so the two must always be changed together. Lists reuse the string quoting, and nested objects
 * call back into ObjectNode::ToJson.
 */
#include "services/analytics/property_value.h"

#include <cstdio>
#include <ctime>
#include <locale>
#include <sstream>

#include "services/analytics/object_node.h"

namespace analytics_sdk {
namespace utils {

PropertyValue PropertyValue::Double(double value) {
    PropertyValue v;
    v.type = kDouble;
    v.doubleValue = value;
    return v;
}

PropertyValue PropertyValue::Number(int64_t value) {
    PropertyValue v;
    v.type = kNumber;
    v.numberValue = value;
    return v;
}

PropertyValue PropertyValue::String(const std::string& value) {
    PropertyValue v;
    v.type = kString;
    v.stringValue = value;
    return v;
}

PropertyValue PropertyValue::StringList(const std::vector<std::string>& value) {
    PropertyValue v;
    v.type = kStringList;
    v.listValue = value;
    return v;
}

PropertyValue PropertyValue::Time(const DateTime& value) {
    PropertyValue v;
    v.type = kDateTime;
    v.timeValue = value;
    return v;
}

PropertyValue PropertyValue::Bool(bool value) {
    PropertyValue v;
    v.type = kBool;
    v.boolValue = value;
    return v;
}

PropertyValue PropertyValue::Object(const ObjectNode& value) {
    PropertyValue v;
    v.type = kObject;
    // The node is copied now, so later changes to the caller's node do not show here. As a node
    // can only hold copies made earlier, nesting has no cycles and the recursion in ToJson ends.
    v.objectValue = std::make_shared<const ObjectNode>(value);
    return v;
}

std::string QuoteJsonString(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    // Going byte by byte is right for UTF-8 too: the bytes of a multi-byte character are all 0x80
    // or above and match no case.
    for (char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        default: out += c; break;
        }
    }
    out += '"';
    return out;
}

static std::string FormatDateTime(const DateTime& value) {
    __time64_t seconds = value.seconds;
    struct tm local = {};
    // The text is in the machine's local time and carries no zone. If the conversion fails, the
    // fields are zeroed so that none keeps an unusable value.
    if (_localtime64_s(&local, &seconds) != 0) {
        local = tm{};
    }
    char text[64];
    // tm counts years from 1900 and months from 0. The quotes are part of the format because
    // nothing in a date needs escaping.
    snprintf(text, sizeof(text), "\"%04d-%02d-%02d %02d:%02d:%02d.%03d\"", local.tm_year + 1900, local.tm_mon + 1,
             local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, value.milliseconds);
    return text;
}

std::string PropertyValue::ToJson() const {
    switch (type) {
    case kDouble: {
        // The stream's default: six significant digits, independent of the
        // user's locale.
        std::ostringstream stream;
        stream.imbue(std::locale::classic());
        // 0.5 gives 0.5, but 1234567 gives 1.23457e+06, so whole numbers that must stay exact
        // belong in kNumber.
        stream << doubleValue;
        return stream.str();
    }
    case kNumber:
        return std::to_string(numberValue);
    case kString:
        return QuoteJsonString(stringValue);
    case kStringList: {
        std::string out = "[";
        for (size_t i = 0; i < listValue.size(); ++i) {
            if (i > 0) {
                out += ',';
            }
            out += QuoteJsonString(listValue[i]);
        }
        return out + "]";
    }
    case kDateTime:
        return FormatDateTime(timeValue);
    case kBool:
        return boolValue ? "true" : "false";
    case kObject:
        return objectValue ? objectValue->ToJson() : "{}";
    }
    // Reached only if type holds a number outside the enum, since every enumerator returns above.
    return "null";
}

}  // namespace utils
}  // namespace analytics_sdk
