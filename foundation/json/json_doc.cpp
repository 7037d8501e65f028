/*
 * Wraps a tree of JsonNode structures in a document class that reads and adds members by key. A
 * document either owns a tree through m_root or borrows a node of another document's tree through
 * m_borrowed, and its methods work on the node that Focus gives them. Lookups go through
 * FindMember; additions go through CanAddMember, which turns an empty document into an object, and
 * then AppendMember. operator[] hands out cached wrappers, so a reference from it is valid only
 * until the parent is cleared, parsed again or destroyed.
 */
#include "foundation/json/json_doc.h"

#include <climits>
#include <cmath>
#include <cstdlib>

#include "foundation/json/json_parser.h"
#include "foundation/json/json_printer.h"

namespace jsondoc {

namespace {

struct FreeText {
    void operator()(char* text) const { free(text); }
};
using PrintedText = std::unique_ptr<char, FreeText>;

// Called right after a failed JsonParse on this thread.
std::string ParseErrorText()
{
    std::string text = "prase json string error at ";
    if (g_jsonErrorPos)
        text += g_jsonErrorPos;
    return text;
}

int TruncateToInt(double value)
{
    // NaN compares false with both limits below and would otherwise reach the cast.
    if (std::isnan(value))
        return 0;
    // Casting a value outside int's range is undefined. The limits allow for the dropped fraction:
    // 2147483647.9 still truncates to 2147483647 and -2147483648.9 to -2147483648, so saturation
    // starts one whole number further out.
    if (value >= 2147483648.0)
        return INT_MAX;
    if (value <= -2147483649.0)
        return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace

CJsonDoc::CJsonDoc() = default;

CJsonDoc::CJsonDoc(const std::string& text)
{
    Parse(text);
}

// The node stays the property of its tree: Clear deletes only m_root, and that tree must outlive
// this wrapper.
CJsonDoc::CJsonDoc(JsonNode* node) : m_borrowed(node) {}

CJsonDoc::~CJsonDoc()
{
    Clear();
}

bool CJsonDoc::Parse(const std::string& text)
{
    // The old tree goes before the new text is read, so a failed parse leaves the document empty.
    // On a borrowing wrapper this drops the borrowed node and gives the wrapper a tree of its own;
    // the parent does not change.
    Clear();
    m_root = JsonParse(text.c_str());
    if (!m_root) {
        m_errorText = ParseErrorText();
        return false;
    }
    return true;
}

void CJsonDoc::Clear()
{
    // Wrappers borrow nodes of the tree, so they go first.
    m_arrayChildren.clear();
    m_objectChildren.clear();
    JsonDeleteNode(m_root);
    m_root = nullptr;
    m_borrowed = nullptr;
}

std::string CJsonDoc::ToString() const
{
    JsonNode* focus = Focus();
    if (!focus)
        return std::string();
    PrintedText text(JsonPrintValue(focus, 0, false));
    return text ? std::string(text.get()) : std::string();
}

const JsonNode* CJsonDoc::FindMember(const std::string& key) const
{
    JsonNode* focus = Focus();
    if (!focus || JsonNodeTypeOf(focus) != JSON_OBJECT)
        return nullptr;
    return JsonGetObjectItem(focus, key.c_str());
}

bool CJsonDoc::GetSubObject(const std::string& key, CJsonDoc& out) const
{
    const JsonNode* member = FindMember(key);
    if (!member)
        return false;
    // Printing and reparsing gives out a tree independent of this one. The text is complete before
    // Parse clears out, so out may even be this document.
    PrintedText text(JsonPrintValue(member, 0, true));
    if (!text)
        return false;
    return out.Parse(text.get());
}

bool CJsonDoc::GetString(const std::string& key, std::string& value) const
{
    const JsonNode* member = FindMember(key);
    if (!member || JsonNodeTypeOf(member) != JSON_STRING || !member->valueString)
        return false;
    value = member->valueString;
    return true;
}

bool CJsonDoc::GetInt(const std::string& key, int& value) const
{
    const JsonNode* member = FindMember(key);
    if (!member)
        return false;
    switch (JsonNodeTypeOf(member)) {
    case JSON_INT:
        // Keeps the low 32 bits, so 4294967297 reads as 1, whereas the same number held as a
        // double saturates to INT_MAX.
        value = static_cast<int>(static_cast<uint32_t>(member->valueInt));
        return true;
    case JSON_DOUBLE:
        value = TruncateToInt(member->valueDouble);
        return true;
    default:
        return false;
    }
}

bool CJsonDoc::GetInt64(const std::string& key, int64_t& value) const
{
    const JsonNode* member = FindMember(key);
    if (!member)
        return false;
    int type = JsonNodeTypeOf(member);
    if (type != JSON_INT && type != JSON_DOUBLE)
        return false;
    // A double's integer value is already truncated toward zero (and saturated).
    value = member->valueInt;
    return true;
}

// A missing key gives false, so true means that the key is there and holds null.
bool CJsonDoc::IsNull(const std::string& key) const
{
    const JsonNode* member = FindMember(key);
    return member && JsonNodeTypeOf(member) == JSON_NULL;
}

bool CJsonDoc::CanAddMember(const std::string& key)
{
    if (!Focus()) {
        m_root = JsonCreateObject();
        if (!m_root) {
            m_errorText = "json data is null!";
            return false;
        }
    }
    JsonNode* focus = Focus();
    if (JsonNodeTypeOf(focus) != JSON_OBJECT) {
        m_errorText = "not a json object! json array?";
        return false;
    }
    // An existing key is refused, not overwritten, so the old value stays.
    if (JsonGetObjectItem(focus, key.c_str())) {
        m_errorText = "key exists!";
        return false;
    }
    return true;
}

// Takes over node, and accepts the null of a failed create call, so most Add methods can pass
// their new node on untested.
bool CJsonDoc::AppendMember(const std::string& key, JsonNode* node)
{
    if (!node)
        return false;
    JsonNode* focus = Focus();
    JsonAddItemToObject(focus, key.c_str(), node);
    if (!node->key) {
        // The copy of the key failed, so the node never joined the tree.
        JsonDeleteNode(node);
        return false;
    }
    return JsonGetObjectItem(focus, key.c_str()) != nullptr;
}

bool CJsonDoc::AddString(const std::string& key, const std::string& value)
{
    if (!CanAddMember(key))
        return false;
    return AppendMember(key, JsonCreateString(value.c_str()));
}

bool CJsonDoc::AddInt(const std::string& key, int value)
{
    if (!CanAddMember(key))
        return false;
    return AppendMember(key, JsonCreateInt64(static_cast<int64_t>(value)));
}

bool CJsonDoc::AddInt64(const std::string& key, int64_t value)
{
    if (!CanAddMember(key))
        return false;
    return AppendMember(key, JsonCreateInt64(value));
}

bool CJsonDoc::AddEmptyArray(const std::string& key)
{
    if (!CanAddMember(key))
        return false;
    JsonNode* array = JsonCreateArray();
    // AppendMember would refuse a null node too, but without setting m_errorText.
    if (!array) {
        m_errorText = "create sub empty array error!";
        return false;
    }
    return AppendMember(key, array);
}

bool CJsonDoc::AddArrayItem(const CJsonDoc& item)
{
    if (!Focus()) {
        m_root = JsonCreateArray();
        if (!m_root) {
            m_errorText = "json data is null!";
            return false;
        }
    }
    JsonNode* array = Focus();
    if (JsonNodeTypeOf(array) != JSON_ARRAY) {
        m_errorText = "not a json array! json object?";
        return false;
    }
    // A copy by text keeps the two trees independent.
    std::string text = item.ToString();
    JsonNode* copy = JsonParse(text.c_str());
    if (!copy) {
        m_errorText = ParseErrorText();
        return false;
    }
    int sizeBefore = JsonGetArraySize(array);
    JsonAddItemToArray(array, copy);
    int sizeAfter = JsonGetArraySize(array);
    // The size before and after tells whether the copy joined the array. If it did not, the copy
    // still belongs to this method and must be freed here.
    if (sizeAfter == sizeBefore) {
        JsonDeleteNode(copy);
        return false;
    }
    unsigned lastIndex = static_cast<unsigned>(sizeAfter - 1);
    // With sizeAfter 3 the new element has index 2. A wrapper cached under 2 or higher was made
    // before that element existed, so it is dropped; those of lower indexes are kept.
    m_arrayChildren.erase(m_arrayChildren.lower_bound(lastIndex), m_arrayChildren.end());
    return true;
}

CJsonDoc& CJsonDoc::operator[](const std::string& key)
{
    auto found = m_objectChildren.find(key);
    if (found != m_objectChildren.end())
        return *found->second;
    JsonNode* member = const_cast<JsonNode*>(FindMember(key));
    // A missing key gets an empty document that is cached but not linked to this tree: members
    // added to it do not show up in the parent.
    std::unique_ptr<CJsonDoc> wrapper(member ? new CJsonDoc(member) : new CJsonDoc());
    CJsonDoc& result = *wrapper;
    m_objectChildren[key] = std::move(wrapper);
    return result;
}

}  // namespace jsondoc
