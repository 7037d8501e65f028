#pragma once
// The scanner under CXmlDocument: reads one node at a time from a range of
// the document text and reports the first problem it meets as a message.
// It never reads outside the range it was given.
#include <cstdint>
#include <string>

enum XmlNodeKind {
    XML_NODE_NONE = -1,  // end of the range
    XML_NODE_END_TAG = 0,
    XML_NODE_ELEMENT = 1,
    XML_NODE_TEXT = 2,
    XML_NODE_WHITESPACE = 4,
    XML_NODE_CDATA = 8,
    XML_NODE_PI = 16,
    XML_NODE_COMMENT = 32,
    XML_NODE_DOCTYPE = 64,
};

// Document flag: tag and attribute names compare without case.
const int kXmlIgnoreCase = 8;

struct XmlNode {
    int kind = XML_NODE_NONE;
    uint32_t start = 0;
    uint32_t length = 0;
    uint32_t nameStart = 0;  // element and end tags: the tag name
    uint32_t nameLength = 0;
    bool emptyElement = false;  // element tag closed by "/>"
    bool error = false;         // the node is malformed; see the message
};

struct XmlAttribute {
    uint32_t nameStart = 0;
    uint32_t nameLength = 0;
    uint32_t valueStart = 0;
    uint32_t valueLength = 0;
};

bool IsXmlSpace(wchar_t c);
bool IsXmlNameEnd(wchar_t c);

// Whether a name given to the find operations selects the tag name: the given
// name starts with the whole tag name and ends there or continues with one of
// blank, "=", "/", "[" or "]". Null or "" selects every tag.
bool XmlTagMatches(const wchar_t* tag, size_t tagLength, const wchar_t* given, int docFlags);
bool XmlNamesEqual(const wchar_t* a, size_t aLength, const wchar_t* b, size_t bLength, int docFlags);

class XmlTokenPos {
public:
    // Scans text[begin, end).
    XmlTokenPos(const wchar_t* text, uint32_t begin, uint32_t end, int docFlags);

    // Reads the node at the next offset. A malformed node still advances the
    // scanner and is returned with error set; the message goes to `error`
    // when that is still empty.
    int ParseNode(XmlNode& node, std::wstring& error);

    // Attribute scanning inside the start tag text[begin, end): reads the
    // attribute at the next offset; false when there is none left.
    bool NextAttribute(XmlAttribute& attribute);

    uint32_t Next() const { return m_next; }

private:
    wchar_t At(uint32_t offset) const { return offset < m_end ? m_text[offset] : L'\0'; }
    uint32_t Find(uint32_t from, const wchar_t* pattern) const;  // m_end when absent
    uint32_t NameEnd(uint32_t from) const;
    bool ScanElementTag(XmlNode& node);
    bool ScanDoctype(XmlNode& node);

    const wchar_t* m_text;
    uint32_t m_end;
    uint32_t m_next;
    int m_docFlags;
};
