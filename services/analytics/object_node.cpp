/*
 * Keeps typed property values in a map and turns the map into JSON. A setter wraps its argument in
 * a PropertyValue and assigns it under the key, so a later call replaces both value and type.
 * Single strings pass a size and UTF-8 check first; keys are taken as given, so the caller must
 * have checked them. For a nested object, ToJson recurses through PropertyValue::ToJson.
 */
#include "services/analytics/object_node.h"

#include <cstdio>

#include "services/analytics/property_checks.h"

namespace analytics_sdk {
namespace utils {

void ObjectNode::SetObject(const std::string& key, const ObjectNode& node) {
    m_entries[key] = PropertyValue::Object(node);
}

void ObjectNode::SetInt(const std::string& key, int value) {
    m_entries[key] = PropertyValue::Number(value);
}

void ObjectNode::SetInt64(const std::string& key, int64_t value) {
    m_entries[key] = PropertyValue::Number(value);
}

void ObjectNode::SetDouble(const std::string& key, double value) {
    m_entries[key] = PropertyValue::Double(value);
}

void ObjectNode::SetBool(const std::string& key) {
    m_entries[key] = PropertyValue::Bool(true);
}

void ObjectNode::SetDateTime(const std::string& key, int64_t seconds, int milliseconds) {
    DateTime time;
    time.seconds = seconds;
    time.milliseconds = milliseconds;
    m_entries[key] = PropertyValue::Time(time);
}

void ObjectNode::SetStringList(const std::string& key, const std::vector<std::string>& values) {
    m_entries[key] = PropertyValue::StringList(values);
}

bool ObjectNode::SetString(const std::string& key, const std::string& value) {
    // The limit counts bytes, not characters: 8192 pass, 8193 do not. Testing it first also bounds
    // the UTF-8 scan.
    if (value.size() > kMaxStringBytes) {
        fprintf(stderr, "String property '%s' is too long, value: %s\n", key.c_str(), value.c_str());
        return false;
    }
    if (!IsValidUtf8(value)) {
        fprintf(stderr, "String property '%s' is not valid UTF-8 string, value: %s\n", key.c_str(), value.c_str());
        return false;
    }
    m_entries[key] = PropertyValue::String(value);
    return true;
}

bool ObjectNode::SetCString(const std::string& key, const char* value) {
    // A null pointer must not reach the std::string constructor; it becomes "", which passes both
    // checks and is stored.
    return SetString(key, value ? std::string(value) : std::string());
}

void ObjectNode::MergeFrom(const ObjectNode& other) {
    for (const auto& entry : other.m_entries) {
        m_entries[entry.first] = entry.second;
    }
}

// The pointer leads into the map: it survives changes to other keys, but not the removal of its
// own entry.
const PropertyValue* ObjectNode::Find(const std::string& key) const {
    auto it = m_entries.find(key);
    return it == m_entries.end() ? nullptr : &it->second;
}

void ObjectNode::Remove(const std::string& key) {
    m_entries.erase(key);
}

std::string ObjectNode::ToJson() const {
    std::string out = "{";
    bool first = true;
    for (const auto& entry : m_entries) {
        if (!first) {
            out += ',';
        }
        first = false;
        // Keys are checked names and written as they are.
        out += '"';
        out += entry.first;
        out += "\":";
        out += entry.second.ToJson();
    }
    return out + "}";
}

}  // namespace utils

void PropertiesNode::SetObject(const std::string&, const utils::ObjectNode&) {}

}  // namespace analytics_sdk
