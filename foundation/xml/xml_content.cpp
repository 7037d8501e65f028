/*
 * Reads the text and the attributes of the current element straight from the document, using the
 * offsets in its position record. Both methods leave the position unchanged and decode entities
 * only in the returned copy. An empty result can mean no current element, nothing found or an
 * empty value; callers cannot tell these apart.
 */
#include "foundation/xml/xml_document.h"

#include <algorithm>
#include <cwchar>

#include "foundation/xml/xml_token.h"

std::wstring CXmlDocument::GetData() const
{
    if (!m_current)
        return std::wstring();
    const XmlElementPos& pos = m_positions[m_current];
    if (pos.firstChild || pos.EndTagLength() == 0)
        return std::wstring();
    const uint32_t begin = pos.start + pos.StartTagLength();
    const uint32_t end = pos.start + pos.length - pos.EndTagLength();
    const wchar_t* text = m_document.c_str();
    // Without any "<" the content is one run of text, so no scan for nodes is needed.
    if (std::find(text + begin, text + end, L'<') == text + end)
        return UnescapeText(text + begin, end - begin);

    std::wstring data;
    std::wstring ignored;
    XmlTokenPos scanner(text, begin, end, m_docFlags);
    XmlNode node;
    while (scanner.ParseNode(node, ignored) != XML_NODE_NONE) {
        if (node.kind == XML_NODE_TEXT) {
            // A stray "<" comes back as a malformed text node: keep it too.
            data += UnescapeText(text + node.start, node.length);
        } else if (node.kind == XML_NODE_CDATA && !node.error) {
            // For "<![CDATA[x]]>" at 100 the length is 13, so nodeEnd is 110 and inside is 109,
            // which leaves "x". The minimum keeps the length below from wrapping around.
            const uint32_t nodeEnd = node.start + node.length - 3;  // before "]]>"
            const uint32_t inside = std::min(node.start + 9, nodeEnd);  // after "<![CDATA["
            data.append(text + inside, nodeEnd - inside);
        }
    }
    return data;
}

std::wstring CXmlDocument::GetAttribute(const wchar_t* name) const
{
    if (!m_current || !name || !*name)
        return std::wstring();
    const XmlElementPos& pos = m_positions[m_current];
    const wchar_t* text = m_document.c_str();
    const uint32_t tagEnd = pos.start + pos.StartTagLength();
    // The scan for attributes has to begin behind the element's own name, or that name would be
    // read as the first attribute.
    uint32_t nameEnd = pos.start + 1;
    while (nameEnd < tagEnd && !IsXmlNameEnd(text[nameEnd]))
        ++nameEnd;
    const size_t nameLength = std::wcslen(name);
    XmlTokenPos scanner(text, nameEnd, tagEnd, m_docFlags);
    XmlAttribute attribute;
    while (scanner.NextAttribute(attribute)) {
        if (XmlNamesEqual(text + attribute.nameStart, attribute.nameLength, name, nameLength, m_docFlags))
            return UnescapeText(text + attribute.valueStart, attribute.valueLength);
    }
    return std::wstring();
}
