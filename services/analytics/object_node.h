#pragma once
// Property containers of the analytics SDK: an ObjectNode maps keys (ordered
// byte-wise) to typed values and writes its compact JSON text; a
// PropertiesNode is the container of an event's properties, which never holds
// nested objects.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "services/analytics/property_value.h"

namespace analytics_sdk {
namespace utils {

class ObjectNode {
public:
    virtual ~ObjectNode() = default;

    // Stores a nested object (a copy of node).
    virtual void SetObject(const std::string& key, const ObjectNode& node);

    void SetInt(const std::string& key, int value);
    void SetInt64(const std::string& key, int64_t value);
    void SetDouble(const std::string& key, double value);
    void SetBool(const std::string& key);
    void SetDateTime(const std::string& key, int64_t seconds, int milliseconds);
    void SetStringList(const std::string& key, const std::vector<std::string>& values);
    // Refused (false, a message on stderr, the key unchanged) when the value
    // is longer than 8192 bytes or not valid UTF-8.
    bool SetString(const std::string& key, const std::string& value);
    bool SetCString(const std::string& key, const char* value);

    // Copies every entry of other, overwriting equal keys.
    void MergeFrom(const ObjectNode& other);

    const PropertyValue* Find(const std::string& key) const;
    void Remove(const std::string& key);
    const std::map<std::string, PropertyValue>& Entries() const { return m_entries; }

    // "{" + "\"key\":value" entries in key order, separated by "," + "}".
    std::string ToJson() const;

protected:
    std::map<std::string, PropertyValue> m_entries;
};

// The longest string property the SDK accepts, in bytes.
const size_t kMaxStringBytes = 8192;

}  // namespace utils

class PropertiesNode : public utils::ObjectNode {
public:
    // Event properties are flat: a nested object is silently left out.
    void SetObject(const std::string& key, const utils::ObjectNode& node) override;
};

}  // namespace analytics_sdk
