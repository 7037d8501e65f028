#pragma once
// CSkinXml: the framework's compact parser for skin files (window layouts and
// resource lists). The document is held as one wide text that the parse cuts
// up in place: element names and attribute values are terminated inside it,
// and the elements form a flat array linked by index. CSkinXmlNode is a light
// handle on one element; it splits the element's attributes on first use.
// Nodes are valid while their parser holds the document. One thread.
#include "uiframework/core/base/ui_string.h"

namespace SkinUI {

class CSkinXml;

// Text encodings of LoadFromMem and LoadFromFile.
enum SkinXmlEncoding {
    SKINXML_ENCODING_UTF8 = 0,
    SKINXML_ENCODING_UTF16 = 1,  // with a byte-order mark, little- or big-endian
    SKINXML_ENCODING_ANSI = 2,
};

class CSkinXmlNode {
public:
    enum { kMaxAttributes = 64 };  // attributes past these are not visible

    CSkinXmlNode();  // an invalid node

    bool IsValid() const { return m_pOwner != nullptr; }
    const wchar_t* GetName() const;  // null for an invalid node
    CSkinXmlNode GetChild() const;    // the first child element, or an invalid node
    CSkinXmlNode GetSibling() const;  // the next sibling, or an invalid node
    bool HasChildren() const;

    bool HasAttributes();
    int GetAttributeCount();
    // The empty text for an index outside 0..count-1; null for an invalid node.
    const wchar_t* GetAttributeName(int index);
    const wchar_t* GetAttributeValue(int index);
    // The value of the first attribute named name (ignoring case), copied with
    // at most size characters including the terminator (a longer value is
    // cut; the copy is always terminated); false when there is no such
    // attribute, the node is invalid or size is below 1.
    bool CopyAttributeValue(const wchar_t* name, wchar_t* buffer, int size);

private:
    friend class CSkinXml;
    CSkinXmlNode(CSkinXml* owner, unsigned long element);
    void ParseAttributes();

    unsigned long m_iPos;
    int m_nAttributes;  // 0 = not split yet (or none)
    bool m_bParsed;
    unsigned long m_aAttributes[kMaxAttributes * 2];  // (name, value) offsets into the text
    CSkinXml* m_pOwner;
};

class CSkinXml {
public:
    explicit CSkinXml(const wchar_t* xml = nullptr);
    ~CSkinXml();
    CSkinXml(const CSkinXml&) = delete;
    CSkinXml& operator=(const CSkinXml&) = delete;

    // Parses a copy of the text. False, nothing kept, on failure.
    bool Load(const wchar_t* xml);
    // Converts the bytes (SkinXmlEncoding) and parses them.
    bool LoadFromMem(const unsigned char* data, unsigned long size, int encoding = SKINXML_ENCODING_UTF8);
    // Reads a skin file (from the resource folder or the skin zip; at most
    // 4 MiB) and parses it.
    bool LoadFromFile(const wchar_t* name, int encoding = SKINXML_ENCODING_UTF8);
    void Release();

    // When off, runs of whitespace in text content collapse to one blank.
    void SetPreserveWhitespace(bool preserve = true) { m_bPreserveWhitespace = preserve; }

    // The last error (empty after success) and the text where it happened.
    const wchar_t* GetLastErrorMessage() const { return m_szErrorMsg; }
    const wchar_t* GetLastErrorLocation() const { return m_szErrorXML; }

    // The first element of the document, or an invalid node when it is empty.
    CSkinXmlNode GetRoot();
    unsigned long GetElementCount() const { return m_nElements > 0 ? m_nElements - 1 : 0; }

private:
    friend class CSkinXmlNode;

    // Offsets into m_pstrXML; indices into m_pElements (0 = none; element 0
    // is a placeholder and the document's first element is 1).
    struct XMLELEMENT {
        unsigned long iStart;   // name
        unsigned long iChild;   // first child
        unsigned long iNext;    // next sibling
        unsigned long iParent;
        unsigned long iData;    // content just after the start tag, or the "/" of an empty element
    };

    // Takes ownership of a terminated text from the text allocator and parses it.
    bool ParseOwnedText(wchar_t* text);
    bool Parse();
    unsigned long AddElement(unsigned long nameOffset, unsigned long parent);
    // Decodes the five entities (and, when whitespace is not preserved,
    // collapses blanks) of [begin, end) in place; returns the new end.
    wchar_t* DecodeText(wchar_t* begin, wchar_t* end);
    bool Fail(const wchar_t* message, const wchar_t* location);

    wchar_t* m_pstrXML;
    XMLELEMENT* m_pElements;
    unsigned long m_nElements;
    unsigned long m_nReservedElements;
    bool m_bPreserveWhitespace;
    wchar_t m_szErrorMsg[100];
    wchar_t m_szErrorXML[50];
};

}  // namespace SkinUI
