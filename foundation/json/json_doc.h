#pragma once
// The JSON document behind every web-API body and reply. A document either
// owns a tree or borrows one node of another document's tree (the wrappers
// that operator[] hands out). Member names match ignoring ASCII case, a key
// can be added only once, and every failure is a false return plus the error
// text; nothing throws. One document is used by one thread at a time.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "foundation/json/json_node.h"

namespace jsondoc {

class CJsonDoc {
public:
    CJsonDoc();
    explicit CJsonDoc(const std::string& text);   // calls Parse
    explicit CJsonDoc(JsonNode* node);            // borrows node; never frees it
    virtual ~CJsonDoc();

    CJsonDoc(const CJsonDoc&) = delete;
    CJsonDoc& operator=(const CJsonDoc&) = delete;

    // Replaces the content by the parsed text. On failure the document is
    // empty and the error text is "prase json string error at " followed by
    // the input from where parsing stopped.
    bool Parse(const std::string& text);
    // Frees the owned tree, forgets a borrowed node and drops every wrapper.
    void Clear();
    // Compact text of the document; "" when it holds nothing.
    std::string ToString() const;

    // The Gets look up a member of an object document. They return false and
    // leave the output untouched when there is no object, no such member, or
    // the member has another type.
    bool GetSubObject(const std::string& key, CJsonDoc& out) const;   // out gets a copy
    bool GetString(const std::string& key, std::string& value) const;
    // An integer member gives its low 32 bits; a double is truncated toward
    // zero (saturating at the int range).
    bool GetInt(const std::string& key, int& value) const;
    bool GetInt64(const std::string& key, int64_t& value) const;
    bool IsNull(const std::string& key) const;

    // Add a member to an object document (creating the object when the
    // document is empty). False, with the error text set and nothing changed,
    // when the document is not an object or the key is already present.
    bool AddString(const std::string& key, const std::string& value);
    bool AddInt(const std::string& key, int value);
    bool AddInt64(const std::string& key, int64_t value);
    bool AddEmptyArray(const std::string& key);
    // Appends a copy of item to an array document (creating the array when the
    // document is empty).
    bool AddArrayItem(const CJsonDoc& item);

    // The wrapper of a member, kept until Clear or destruction. A missing
    // member gives an empty document that is not linked into this one.
    CJsonDoc& operator[](const std::string& key);

    // The text of the last failure.
    const std::string& GetErrorText() const { return m_errorText; }

private:
    JsonNode* Focus() const { return m_root ? m_root : m_borrowed; }
    // The member of an object focus, or null.
    const JsonNode* FindMember(const std::string& key) const;
    // Steps 1 to 3 shared by the member-adding operations.
    bool CanAddMember(const std::string& key);
    // Keys node, appends it as the last member and confirms that the key is
    // found; false when node is null (its allocation failed).
    bool AppendMember(const std::string& key, JsonNode* node);

    JsonNode* m_root = nullptr;
    JsonNode* m_borrowed = nullptr;
    std::string m_errorText;
    std::map<unsigned, std::unique_ptr<CJsonDoc>> m_arrayChildren;
    std::map<std::string, std::unique_ptr<CJsonDoc>> m_objectChildren;
};

}  // namespace jsondoc
