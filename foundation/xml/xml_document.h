#pragma once
// An XML document held as one wide string plus an index of element
// positions over it. Used for the product configuration, the server runtime
// configuration, the run-config file and the language strings. Reading works
// on offsets into the text; AddElement inserts text in place and shifts the
// offsets behind it. One document belongs to one thread; nothing is locked.
#include <cstdint>
#include <string>

#include "foundation/xml/xml_position_tree.h"

class CXmlDocument {
public:
    CXmlDocument();
    explicit CXmlDocument(const wchar_t* text);
    ~CXmlDocument() = default;
    CXmlDocument(const CXmlDocument&) = delete;
    CXmlDocument& operator=(const CXmlDocument&) = delete;

    // Replaces the document (null = empty), clears the result text and
    // parses. Returns whether the document is well-formed.
    bool SetDocument(const wchar_t* text);
    // Parses the document string again; the result text keeps what it held
    // and gains this parse's message. Returns whether it is well-formed.
    bool ParseDocument();

    const std::wstring& GetDocument() const { return m_document; }
    // The last operation's messages, "" when all went well.
    const std::wstring& GetResult() const { return m_result; }
    int GetDocFlags() const { return m_docFlags; }
    void SetDocFlags(int flags) { m_docFlags = flags; }

    // Next sibling after the current element under the parent (the first
    // child when there is none) whose tag matches; null or "" matches any.
    bool FindElement(const wchar_t* name = nullptr);
    // Next child of the current element after the child position.
    bool FindChildElement(const wchar_t* name = nullptr);
    bool IntoElement();
    bool OutOfElement();
    // False, positions unchanged, when an index does not name a record.
    bool SetPosition(uint32_t parent, uint32_t current, uint32_t child);

    // Text of the current element: entities decoded, CDATA as it stands; ""
    // for an element with children or without content.
    std::wstring GetData() const;
    // Value of the current element's attribute, entities decoded; "" when absent.
    std::wstring GetAttribute(const wchar_t* name) const;

    // Inserts <name>text</name> (or <name/> for a null or empty text) and
    // CR LF after the current element, or after the parent's last child, and
    // makes it current. False, document unchanged, when the element cannot
    // be added (see the result text).
    bool AddElement(const wchar_t* name, const wchar_t* text = nullptr);

    // Reads a UTF-8 file into document (a byte order mark stays). result gets
    // "<n> bytes to <m> wide chars" or the C runtime's error text; on failure
    // document is left as it was. Every file is UTF-8, so flags stay as they are.
    static bool ReadTextFile(const wchar_t* path, std::wstring& document, std::wstring* result = nullptr, int* flags = nullptr);
    // Writes document to a file as UTF-8; result gets "<m> wide chars to <n> bytes".
    static bool WriteTextFile(const wchar_t* path, const std::wstring& document, std::wstring* result = nullptr, int* flags = nullptr);

    // "<", "&" and ">" as entities; quotes stay.
    static std::wstring EscapeText(const std::wstring& text);
    // The five named entities and numeric character references decoded; any
    // other "&" stays.
    static std::wstring UnescapeText(const wchar_t* text, size_t length);
    static std::wstring UnescapeText(const std::wstring& text) { return UnescapeText(text.data(), text.size()); }

private:
    void LinkLastChild(uint32_t parent, uint32_t child);
    void CloseNotEnded(uint32_t index);
    std::wstring TagName(uint32_t index) const;
    bool TagMatches(uint32_t index, const wchar_t* name) const;
    void AddMessage(const std::wstring& message);

    std::wstring m_document;
    std::wstring m_result;
    uint32_t m_parent = 0;
    uint32_t m_current = 0;
    uint32_t m_child = 0;
    int m_nodeType = 0;     // 1 while the current position is an element
    uint32_t m_nodeOffset = 0;
    uint32_t m_nodeLength = 0;
    int m_docFlags = 0;
    XmlPositionTree m_positions;
};
